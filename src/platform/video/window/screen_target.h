// What the screen offers the drawing room: the back buffer it draws into, through the window's
// renderer (game_window.h's Renderer), the screen's size and the viewport's place on it, which
// renderer draws, and the back buffer shown.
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
