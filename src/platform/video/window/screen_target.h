// What the screen offers the drawing room: the back buffer it draws into, through the window's
// renderer (game_window.h's Renderer), the screen's size and the viewport's place on it, which
// renderer draws, the back buffer shown, and the hooks by which the screen has the drawing settle
// what it left waiting.
#pragma once
#include <SDL.h>

namespace screen_state {

// Whether there is a back buffer to draw into.
bool BackBufferMade();
// The screen's size (0 x 0 while no screen is open).
int ScreenW();
int ScreenH();
// The viewport as a rectangle inside the screen (may be empty).
SDL_Rect ViewRect();
// The viewport made the renderer's clip (the open run of light laid through the old one first).
void ApplyClip();

// What the drawing does at the back buffer's moments, as the screen asks it: `settle` lays what
// the drawing left waiting (a clear, a run of light) before the back buffer is shown, read, or
// clipped anew; `drop` forgets it, and what the drawing made for the renderer, as the back buffer
// goes (`rendererAlive`: the renderer is still there to free it with); `frameShown` ends the
// frame once the back buffer has been shown at `box` (the draw recorder's frame). The drawing
// room sets them as the program starts (drawing.cpp); until then nothing was drawn, and each does
// nothing.
struct DrawingHooks {
  void (*settle)() = nullptr;
  void (*drop)(bool rendererAlive) = nullptr;
  void (*frameShown)(const SDL_FRect& box) = nullptr;
};
void SetDrawingHooks(const DrawingHooks& hooks);

}  // namespace screen_state

namespace gfx {

// The current renderer's number; every new renderer gets a new one.
int Generation();
// Whether SDL's software renderer draws (with its own blitters and triangles, which the game
// reproduces where it sums additive copies into runs of light or blends turned copies).
bool SoftwareRenderer();
// The whole pixels at which SDL's software renderer places a copy into the float box `box`.
SDL_Rect SoftwareCopyRect(const SDL_FRect& box);
// Shows the back buffer in the window at `at`, or letterboxed to the window's size when `at` is
// null (black bars around), and presents; returns the box it showed it at. The render target is
// the window's afterwards. A headless run's dummy display is shown nothing.
SDL_FRect ShowBackBuffer(SDL_Renderer* renderer, SDL_Texture* backBuffer, const SDL_FRect* at);

}  // namespace gfx
