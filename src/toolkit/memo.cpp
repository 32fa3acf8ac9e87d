/*
 * Draws a memo one character at a time from the top-left of its rectangle, and builds memos. An
 * image font draws through the global text state, which Draw sets and then resets to alpha 1 and
 * scale 1. A bitmap font gives each letter the memo's alpha, scale and pen position and lets the
 * letter draw itself. The pen is kept in whole pixels, so fractional advances are dropped.
 */
#include "toolkit/memo.h"

#include "platform/video/graphics.h"
#include "platform/video/drawing/image_font.h"

void TMemo::Draw() {
  if (visible == 0 || !dim) return;
  if (font.IsImage()) {
    SetAlpha(alpha);
    SetImageFont(font.image);
    SetScale(dim->scaleX, dim->scaleY);
    int x = static_cast<int>(dim->Left());
    int y = static_cast<int>(dim->Top());
    for (char16_t c : text) {
      const String one(1, c);
      const int w = TextWidth(one);
      if (wrap == 1 && static_cast<float>(x + w) > dim->Right()) {
        x = static_cast<int>(dim->Left());
        // The line step is the image font's height for the whole text, not for this one character.
        y += TextHeight(text);
      }
      DrawText(one, static_cast<float>(x), static_cast<float>(y));
      x += w;
    }
    SetAlpha(1.0f);
    SetScale(1.0f, 1.0f);
    return;
  }
  if (!font.IsBitmap()) return;
  int x = static_cast<int>(dim->Left());
  int y = static_cast<int>(dim->Top());
  for (char16_t c : text) {
    LetterPtr letter = font.bitmap->GetLetter(String(1, c));
    if (!letter || !letter->dim) continue;
    if (wrap == 1 && static_cast<float>(x) + letter->dim->width > dim->Right()) {
      x = static_cast<int>(dim->Left());
      y = static_cast<int>(static_cast<float>(y) + letter->dim->height);
    }
    // These values are written into the letter the font returns and are not reset afterwards.
    letter->alpha = alpha;
    letter->dim->scaleX = dim->scaleX;
    letter->dim->scaleY = dim->scaleY;
    letter->dim->x = static_cast<float>(x);
    letter->dim->y = static_cast<float>(y);
    letter->Draw();
    x = static_cast<int>(static_cast<float>(x) + letter->dim->width);
  }
}

MemoPtr CreateMemo(const TextFont& font, const String& text, const DimPtr& dim, int wrap,
                   float alpha) {
  auto m = std::make_shared<TMemo>();
  m->font = font;
  m->text = text;
  m->dim = dim;
  m->wrap = wrap;
  m->alpha = alpha;
  return m;
}
