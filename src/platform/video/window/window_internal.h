// What the window room's sources (the window, the display, the screen, the X window) share, and
// nothing outside the room includes: the screen's state, the window fitted on the displays, the
// X window asked and resized, and the picture shared with the X server. What the room offers
// others is in game_window.h and screen_target.h.
#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/video/graphics.h"
#include "platform/video/window/game_window.h"
#include "platform/video/window/screen_target.h"
#include "platform/video/window/x11_shared_picture.h"

namespace platform_internal {

// display.cpp
void EnsureVideo();  // SDL video initialised (dummy driver in headless runs)
// x11_window.cpp: the X window SDL made for `window`; 0 when it is not on X11.
unsigned long X11WindowId(SDL_Window* window);
// x11_window.cpp: asks X to make `window` `width` x `height`, and to put it at (`x`, `y`) of
// its parent when `move`, and waits until it has (SDL learns the new size from X's answer, with
// the next events taken); false when it is not on X11.
bool ResizeX11Window(SDL_Window* window, int x, int y, int width, int height, bool move);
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
// x11_window.cpp: the descriptor of the connection to the X server `window` is on (-1: not on
// X11).
int X11Connection(SDL_Window* window);
// x11_window.cpp: asks the X server to take `window` off the screen (unmapped, and withdrawn
// from a window manager) and sends the request at once, waiting for no answer; false when not on
// X11.
bool UnmapX11Window(SDL_Window* window);

}  // namespace platform_internal

// The screen's state and the helpers its pieces share: the screen itself (screen.cpp), the renderer
// chosen (renderer_choice.cpp), the back buffer shown (back_buffer.cpp), its window (window.cpp)
// and the display (display.cpp). Each is defined in the one named.
namespace screen_state {

// The screen, kept in one place (screen.cpp): the window, its renderer and the back buffer drawn
// into, null while no screen is open. The back buffer is the renderer's texture `backBuffer`, or
// where the software renderer draws into pixels the game owns (shown from memory shared with the
// X server), those pixels' `backSurface`, which the renderer draws into as its own target
// (`backBuffer` null then).
struct Screen {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* backBuffer = nullptr;
  SDL_Surface* backSurface = nullptr;
  int generation = 0;
  // The renderer draws on the processor with SDL's own blitters: runs of light are summed.
  bool softwareRenderer = false;
  GraphicsPtr graphics;
  // The X window of the game's window (0: none, or not on X11), and whether another program has
  // destroyed it. Read by the X error handler (display.cpp), on whichever thread met the error.
  std::atomic<unsigned long> windowId{0};
  std::atomic<bool> windowGone{false};
  // The descriptor of the connection to the X server (-1: none known), kept from the first window
  // on for the ending, which may shut it from any thread (game_window::CloseDisplayForTheEnd);
  // whether the ending took the window off the screen, and whether it shut the connection.
  std::atomic<int> xConnection{-1};
  std::atomic<bool> offScreen{false};
  std::atomic<bool> closedForTheEnd{false};
  // The window's frame fitted on the usable area once the window manager has put it round the
  // window (FitFramedWindow, true once done), checked at each Flip until then for a few seconds
  // at most: the usable area the window was opened on, and the frames the check still runs for
  // (0: done).
  SDL_Rect fitUsable{};
  int fitFramesLeft = 0;
  // Flips shown so far.
  uint64_t flips = 0;
};
Screen& TheScreen();
// screen.cpp: lays what the drawing left waiting (the hook's settle, screen_target.h) before the
// back buffer is shown, read or clipped anew.
void SettleDrawing();

// renderer_choice.cpp: the renderer for a new window of `width` x `height`: SDL's first choice, or
// its software renderer where that draws the game better, into pixels shared with the X server
// where it can (Screen::backSurface, set then).
SDL_Renderer* MakeRenderer(SDL_Window* window, int width, int height);
// renderer_choice.cpp: with the environment variable MIRETHORN_SCREEN_FILE set, the screen just
// opened is added to that file (the renderer, its size, and why the game chose it).
void ReportScreen(SDL_Renderer* renderer, int width, int height);

// back_buffer.cpp: where the back buffer lands in the window's output: scaled to fit, centred,
// bars around.
SDL_FRect Letterbox(int outW, int outH);

// window.cpp: the part of the first display that windows may use (without panels); false when
// unknown.
bool UsableArea(SDL_Rect& area);
// A size made smaller, its shape kept, until it fits in room x roomHigh (as it is if it fits).
void FitInto(int& wide, int& high, int room, int roomHigh);
// The window's frame fitted on `usable` once the window manager has put it round the window; true
// once done. Tried at each Flip for kFitFrameFrames frames at most (Screen::fitFramesLeft).
constexpr int kFitFrameFrames = 180;
bool FitFramedWindow(SDL_Window* window, const SDL_Rect& usable);
// The size made no larger than the largest display, and placed on one; true when it had to be.
bool FitWithinDisplays(int& x, int& y, int& w, int& h);

}  // namespace screen_state

namespace gfx {

// Stretches the picture `pixels` (width x height, ARGB, `pitch` bytes a row) into `to` of
// `surface` with linear filtering as SDL's software renderer does, with `stretch` (made ready
// for the sizes here), and fills the rest of the surface black. False, with nothing drawn, where
// `to` does not lie within the surface or its pixels are not 32-bit.
class LinearStretch;
bool StretchInto(SDL_Surface* surface, const SDL_Rect& to, const uint32_t* pixels, int pitch,
                 int width, int height, LinearStretch& stretch);

}  // namespace gfx
