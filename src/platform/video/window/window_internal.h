// What the window's sources (the window, the display, the screen, the X window) offer the rest of
// the platform: the window and renderer, the X server's state, the window kept on the displays.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

namespace platform_internal {

// window.cpp
SDL_Window* Window();
SDL_Renderer* Renderer();
// Window pixels -> 800 x 600 screen coordinates (letterboxing undone).
void WindowToScreen(int wx, int wy, int& sx, int& sy);
// display.cpp
void EnsureVideo();  // SDL video initialised (dummy driver in headless runs)
// True once the X server has gone: nothing may ask it anything any more.
bool DisplayLost();
// True once DisplayProblem found the display open but with no screen switched on: a message box
// shown on it would wait for its bound, unseen.
bool DisplayDark();
// True once another program destroyed the window (the X server told of it through an error):
// a close request, as a closed window is, latched again on every poll.
bool WindowGone();
// x11_window.cpp: the X window SDL made for `window`; 0 when it is not on X11.
unsigned long X11WindowId(SDL_Window* window);
// x11_window.cpp: asks X to make `window` `width` x `height`, and to put it at (`x`, `y`) of
// its parent when `move`, and waits until it has (SDL learns the new size from X's answer, with
// the next events taken); false when it is not on X11.
bool ResizeX11Window(SDL_Window* window, int x, int y, int width, int height, bool move);
// window.cpp: takes in the window's events, and makes a window that another program made larger
// than the largest display no larger than it, and places it on a display, before the driver sizes
// its buffers by it: called wherever events are taken in while the game may draw next.
void KeepWindowWithinDisplays();
// x11_window.cpp: the size the X server gives `window` now. While the game holds the window's
// resizes that is the size it last told, without asking; otherwise it is asked of it (a round
// trip: another program may have resized it after the last event the game has read) when
// `mayAsk`, and false is returned when not. A window whose notices the game follows is asked
// only after a notice of its size or place came, or a quarter second after the last ask.
// `placed` is true when (`x`, `y`) is the window's place on the desktop (no window manager
// frames it). False when not on X11.
bool ReadX11WindowPlace(SDL_Window* window, bool mayAsk, int& x, int& y, int& width,
                        int& height, bool& placed);
// x11_window.cpp: from now on, while no window manager runs, a resize of `window` that another
// program asks is given by the game, made to fit (and placed) by `fit`; the window never takes
// another size first. False when not on X11. A null `window` lets go of the window before it is
// destroyed.
using PlaceFitter = bool (*)(int& x, int& y, int& width, int& height);
bool TakeOverX11Resizes(SDL_Window* window, PlaceFitter fit);
// x11_window.cpp: takes the resizes over, or leaves them to a window manager, as one runs now.
void LookAgainForAWindowManager();
// x11_window.cpp: true once after a window manager has come to the display where none ran
// since the game took the window's resizes over: it is to frame the window.
bool TakeWindowManagerArrival();
// x11_window.cpp: the name of the X display `window` is on ("" when not on X11).
std::string X11DisplayName(SDL_Window* window);
// x11_shared_picture.cpp: a picture of `width` x `height` pixels (the back buffer's layout, ARGB,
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
