// What the drawing room offers the screen: the drawing state (colours, blend, turn, viewport and
// the clear colour), the renderer made ready to draw, and the clear and run of light it may leave
// waiting, which the screen settles before it shows or drops the back buffer.
#pragma once
#include <SDL.h>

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
// The drawing state, kept by the drawing room (drawing.cpp).
DrawState& State();
// A colour component cut to 0..255.
Uint8 Clamp255(int v);

// The renderer, with the back buffer as its target and the viewport's clip applied, or null when
// no screen is open or the viewport is empty (nothing can be drawn).
SDL_Renderer* BeginDraw();
// The whole back buffer cleared to `colour`, left waiting until the next drawing, read, change of
// the clip or shown frame: a picture that then covers every pixel of the screen as it stands
// (a background) makes it needless, and it is never done (a pass over every pixel a frame).
void ClearLater(SDL_Color colour);
// The clear left waiting forgotten: its back buffer is going.
void ForgetClear();
// Lays the clear left waiting and the open run of light onto the back buffer, if any: before
// anything else is drawn, the back buffer is read, the clip changes or the frame is shown.
void EndLightRun();

}  // namespace gfx
