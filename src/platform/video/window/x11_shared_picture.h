// The back buffer in memory the X server shares with the game, for the screen (screen.cpp). Apart
// from window_internal.h (which includes it) so that x11_shared_picture.cpp can take it before
// Xlib's macros, with nothing else of the window room.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace platform_internal {

// A picture of `width` x `height` pixels (the back buffer's layout, ARGB,
// `pitch` bytes a row) in memory the X server shares with the game, shown in `window`'s top left
// corner by ShowSharedPicture; null where the window is not on X11, the X server cannot share
// memory with the game (a display on another machine), or would not show the pixels as they are
// laid. One at a time: making one drops the last. The memory is the game's until it is dropped.
uint32_t* MakeSharedPicture(SDL_Window* window, int width, int height, int& pitch);
// Shows the shared picture and waits until the X server has read it; false where there is none.
bool ShowSharedPicture();
// Lets the shared picture go (before the window it is shown in).
void DropSharedPicture();

}  // namespace platform_internal
