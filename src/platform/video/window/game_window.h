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
// The ending's beginning, on the main thread: the window leaves the screen at once (on X11 it is
// unmapped and the request sent, no answer waited for), before anything waits on the disk.
// Nothing drawn after it is seen. Nothing happens in headless runs or without a window; where
// the display may not be asked (DisplayOffLimits, WindowGone) the window only counts as taken.
void TakeOffScreen();
// True once the ending took the window off the screen, or shut the connection to the display.
bool OffScreen();
// Any thread, at any moment of an ending: the connection to the X server is shut (the descriptor
// kept, so that no file of the game's may take its number), and the server takes the window away
// with it, whatever the game's threads are doing; a thread that the kernel holds in a flush keeps
// the process, and every descriptor it has, after its exit. The main thread's next call to the
// display then finds it gone, as a display lost (ClosedForTheEnd tells the two apart). No X call
// is made, nothing is waited for.
void CloseDisplayForTheEnd();
// True once the ending shut the connection to the display (CloseDisplayForTheEnd).
bool ClosedForTheEnd();
// Takes in the window's events, and makes a window that another program made larger than the
// largest display no larger than it, and places it on a display, before the driver sizes its
// buffers by it: called wherever events are taken in while the game may draw next.
void KeepWindowWithinDisplays();
// The screen closed, the drawing state, the graphics driver, the mode list, the injected failures
// and the counts of Graphics and of driver selections as in a process just started
// (headless::Restart).
void RestartScreen();

}  // namespace game_window
