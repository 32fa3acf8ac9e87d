// The drawing state: the colour, alpha, blend, turn, scale, origin and handle the drawing room
// draws with, the mask colour, the clear colour, and the viewport, which the screen makes the
// renderer's clip. Kept here, below both, for the drawing room, which sets it and draws by it,
// and the window room, which clips to its viewport and puts it back as a new process has it.
#pragma once

#include "platform/video/graphics.h"

namespace gfx {

struct DrawState {
  int r = 255, g = 255, b = 255;
  float alpha = 1.0f;
  int blend = MASKBLEND;
  float scaleX = 1.0f, scaleY = 1.0f;
  float rotation = 0.0f;
  float originX = 0.0f, originY = 0.0f;
  float handleX = 0.0f, handleY = 0.0f;
  int maskR = 0, maskG = 0, maskB = 0;
  int clsR = 0, clsG = 0, clsB = 0;
  bool fullViewport = true;  // the viewport follows the screen's size
  int viewX = 0, viewY = 0, viewW = 0, viewH = 0;
};

// The drawing state, one for the program.
inline DrawState& State() {
  static DrawState state;
  return state;
}

}  // namespace gfx
