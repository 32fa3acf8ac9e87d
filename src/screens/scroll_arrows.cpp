#include "screens/scroll_arrows.h"

#include <algorithm>
#include <cmath>

#include "services/data_folders.h"
#include "platform/input/input.h"

namespace {

// The gallery's "next" arrow; turned by -90 degrees it points up, by 90 degrees down.
const char kArrowPicture[] = "gfx/gui/galeria_03.png";
constexpr float kUpTurn = -90.0f;
constexpr float kDownTurn = 90.0f;
// The arrow picture's size where it did not load, so that the arrows can still be clicked.
constexpr float kArrowSide = 40.0f;
constexpr float kFadedAlpha = 0.3f;

int32_t Clamped(int32_t first, int32_t count, int32_t shown) {
  return std::clamp(first, 0, std::max(0, count - shown));
}

}  // namespace

std::shared_ptr<TScrollArrows> TScrollArrows::Create(float x, float upY, float downY, float scale) {
  auto arrows = std::make_shared<TScrollArrows>();
  arrows->x = x;
  arrows->upY = upY;
  arrows->downY = downY;
  arrows->scale = scale;
  arrows->arrow_ = LoadImage(bundleDir + kArrowPicture, DEFAULT_IMAGE_FLAGS);
  if (arrows->arrow_) MidHandleImage(arrows->arrow_);
  arrows->lastWheel = MouseZ();
  return arrows;
}

bool TScrollArrows::OnArrow(float centreY, int32_t mx, int32_t my) const {
  // Upright, the picture's height lies across and its width along.
  const float across = (arrow_ ? static_cast<float>(ImageHeight(arrow_)) : kArrowSide) * scale;
  const float along = (arrow_ ? static_cast<float>(ImageWidth(arrow_)) : kArrowSide) * scale;
  return std::abs(static_cast<float>(mx) - x) <= across / 2.0f &&
         std::abs(static_cast<float>(my) - centreY) <= along / 2.0f;
}

bool TScrollArrows::Over(int32_t mx, int32_t my) const {
  return OnArrow(upY, mx, my) || OnArrow(downY, mx, my);
}

int32_t TScrollArrows::Scroll(int32_t first, int32_t count, int32_t shown, int32_t hits,
                              int32_t mx, int32_t my) {
  const int32_t wheel = MouseZ();
  // Up the wheel shows the rows above. The position is a count: its change is a wrapped
  // difference, as any counter's.
  const int32_t notches = static_cast<int32_t>(static_cast<uint32_t>(wheel) -
                                               static_cast<uint32_t>(lastWheel));
  lastWheel = wheel;
  int64_t moved = static_cast<int64_t>(first) - notches;
  if (hits > 0 && OnArrow(upY, mx, my)) moved -= hits;
  if (hits > 0 && OnArrow(downY, mx, my)) moved += hits;
  moved = std::clamp<int64_t>(moved, 0, std::max(0, count - shown));
  return static_cast<int32_t>(moved);
}

void TScrollArrows::Draw(int32_t first, int32_t count, int32_t shown, float alpha) const {
  if (!arrow_ || count <= shown) return;
  first = Clamped(first, count, shown);
  SetColor(255, 255, 255);
  SetAlpha(alpha * (first > 0 ? 1.0f : kFadedAlpha));
  SetTransform(kUpTurn, scale, scale);
  DrawImage(arrow_, x, upY, 0);
  SetAlpha(alpha * (first + shown < count ? 1.0f : kFadedAlpha));
  SetTransform(kDownTurn, scale, scale);
  DrawImage(arrow_, x, downY, 0);
  SetTransform(0.0f, 1.0f, 1.0f);
  SetAlpha(1.0f);
}

int32_t FirstRowKeeping(int32_t first, int32_t keep, int32_t count, int32_t shown) {
  if (keep < first) first = keep;
  if (keep >= first + shown) first = keep - shown + 1;
  return Clamped(first, count, shown);
}
