// What the window room offers the rest of the platform: the game's window and its renderer, the
// window's pixels turned into the screen's, whether the display and the window are still there
// and may be asked, and the window kept on the displays.
#pragma once
#include <SDL.h>

namespace game_window {

// The game's window and its renderer; null while no screen is open.
SDL_Window* Window();
SDL_Renderer* Renderer();
// Window pixels -> 800 x 600 screen coordinates (letterboxing undone).
void WindowToScreen(int wx, int wy, int& sx, int& sy);
// True once the X server has gone: nothing may ask it anything any more.
bool DisplayLost();
// True once the display has gone, and while another thread ends the program (the main thread may
// be stuck inside a call to it): nothing asks the display anything then.
bool DisplayOffLimits();
// True once DisplayProblem found the display open but with no screen switched on: a message box
// shown on it would wait for its bound, unseen.
bool DisplayDark();
// True once another program destroyed the window (the X server told of it through an error):
// a close request, as a closed window is, latched again on every poll.
bool WindowGone();
// Takes in the window's events, and makes a window that another program made larger than the
// largest display no larger than it, and places it on a display, before the driver sizes its
// buffers by it: called wherever events are taken in while the game may draw next.
void KeepWindowWithinDisplays();
// The screen closed, the drawing state, the graphics driver, the mode list, the injected failures
// and the counts of Graphics and of driver selections as in a process just started
// (headless::Restart).
void RestartScreen();

}  // namespace game_window
