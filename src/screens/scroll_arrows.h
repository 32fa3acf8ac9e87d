// A pair of up and down arrows beside a list that shows only some of its rows, in the game's
// style: the gallery's golden arrow turned upright. The list moves with the arrows (a click),
// the mouse wheel, or both; an arrow that has nowhere to go is drawn faded.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/video/graphics.h"

class TScrollArrows {
 public:
  float x = 0.0f;      // centre of both arrows
  float upY = 0.0f;    // centre of the up arrow
  float downY = 0.0f;  // centre of the down arrow
  float scale = 1.0f;  // of the arrow picture
  int32_t lastWheel = 0;

  // The arrows centred on x, at the two heights; the wheel counts from where it stands now.
  static std::shared_ptr<TScrollArrows> Create(float x, float upY, float downY, float scale);
  // The first row shown after this frame's input: the left button's presses `hits` at (mx, my)
  // on an arrow move it by one row, each wheel notch by one row; held to 0 .. count - shown.
  int32_t Scroll(int32_t first, int32_t count, int32_t shown, int32_t hits, int32_t mx, int32_t my);
  // True when (mx, my) lies on one of the arrows.
  bool Over(int32_t mx, int32_t my) const;
  // Both arrows; one that cannot move the list is faded. Leaves white, alpha 1, no transform.
  void Draw(int32_t first, int32_t count, int32_t shown, float alpha = 1.0f) const;

 private:
  ImagePtr arrow_;  // pointing right, as the gallery draws it
  bool OnArrow(float centreY, int32_t mx, int32_t my) const;
};
using ScrollArrowsPtr = std::shared_ptr<TScrollArrows>;

// The first row that keeps row `keep` in view when `shown` of `count` rows stand from `first`.
int32_t FirstRowKeeping(int32_t first, int32_t keep, int32_t count, int32_t shown);
