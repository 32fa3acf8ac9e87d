/*
 * Holds and draws one story page's lines: setLine fills slots, Clear empties them, Copy takes
 * another page's count and lines for its fade-out, and Draw renders the first count lines downward
 * in the current image font.
 */
#include "screens/story/draw_story_text.h"

#include <algorithm>

#include "platform/video/graphics.h"
#include "platform/video/drawing/image_font.h"

namespace {

constexpr float kLinesX = 105.0f;
constexpr int32_t kLinesY = 440;
// A long text (five or six lines) starts this much higher.
constexpr int32_t kLongTextLift = -15;
constexpr int32_t kShortTextLines = 4;
constexpr float kTextAlpha = 0.8f;

// The slots a count may draw: never more than there are.
int32_t DrawnSlots(int32_t count) { return std::clamp(count, 0, kStoryTextSlots); }

}  // namespace

void TDrawStoryText::setLine(int32_t index, const String& text) {
  if (index < 0 || index >= kStoryTextSlots) return;
  lines[static_cast<size_t>(index)] = text;
}

void TDrawStoryText::Draw(float factor) {
  // Five or more lines start 15 higher, at y 425; each line then sits one text height below the
  // last.
  int32_t offset = count > kShortTextLines ? kLongTextLift : 0;
  SetColor(0, 0, 0);
  SetAlpha(kTextAlpha * factor);
  SetScale(1.0f, 1.0f);
  // A count set directly outside 0..6 is held to the slots: 9 draws six lines, a negative count
  // none.
  for (int32_t i = 0; i < DrawnSlots(count); ++i) {
    const String& line = lines[static_cast<size_t>(i)];
    DrawText(line, kLinesX, static_cast<float>(kLinesY + offset));
    offset += TextHeight(line);
  }
}

void TDrawStoryText::Clear() {
  lines.fill(String());
  count = 0;
}

void TDrawStoryText::Copy(const TDrawStoryText& source) {
  count = source.count;
  // Slots past the source's count keep their old text; Draw only reads up to count.
  for (int32_t i = 0; i < DrawnSlots(count); ++i)
    lines[static_cast<size_t>(i)] = source.lines[static_cast<size_t>(i)];
}
