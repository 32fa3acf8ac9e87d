// The game's window on the desktop: fitted to a small desktop, and kept within the displays.
#include "platform/video/graphics.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "platform/clock/run_mode.h"
#include "platform/video/pictures/pixmap.h"
#include "platform/video/window/window_internal.h"

using namespace screen_state;

// ---- A window on a small desktop ----

namespace screen_state {

// The part of the first display that windows may use (without panels); false when unknown.
bool UsableArea(SDL_Rect& area) {
  if (headless::DummyVideo()) return false;
  if (SDL_GetDisplayUsableBounds(0, &area) == 0 && area.w > 0 && area.h > 0) return true;
  return SDL_GetDisplayBounds(0, &area) == 0 && area.w > 0 && area.h > 0;
}

// A size made smaller, its shape kept, until it fits in room x roomHigh (as it is if it fits).
void FitInto(int& wide, int& high, int room, int roomHigh) {
  if (wide <= room && high <= roomHigh) return;
  const double scale = std::min(static_cast<double>(std::max(room, 1)) / wide,
                                static_cast<double>(std::max(roomHigh, 1)) / high);
  wide = std::max(1, static_cast<int>(wide * scale));
  high = std::max(1, static_cast<int>(high * scale));
}

// The frame is known only once the window manager has put it round the window, some frames
// after the window shows: the check runs at each Flip until then, for a few seconds at most.
// (The usable area the window was opened on, and the frames the check still runs for, are the
// screen's: TheScreen().fitUsable and fitFramesLeft.)

// Once the window manager has framed the window, the frame (title bar and borders) must fit on
// the usable area too: on a desktop of the game's own size the window fits but its title bar
// does not. The window is then made smaller and placed again, frame and all, on the area.
// True once done: the frame was known (and the window fitted to it where it did not fit).
bool FitFramedWindow(SDL_Window* window, const SDL_Rect& usable) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return false;
  if (top + left + bottom + right == 0) return false;  // no frame yet, or no window manager
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  if (x - left >= usable.x && y - top >= usable.y && x + w + right <= usable.x + usable.w &&
      y + h + bottom <= usable.y + usable.h)
    return true;
  const int roomW = usable.w - left - right, roomH = usable.h - top - bottom;
  if (roomW <= 0 || roomH <= 0) return true;
  FitInto(w, h, roomW, roomH);
  SDL_SetWindowSize(window, w, h);
  SDL_SetWindowPosition(window, usable.x + left + (roomW - w) / 2, usable.y + top + (roomH - h) / 2);
  return true;
}

}  // namespace screen_state

// ---- A window no larger than the displays ----

// Another program may make the window any size X allows, up to 32767 x 32767: a desktop without
// a window manager, or with one that ignores the window's fixed size, takes a tool's or a
// script's resize as asked. The driver's buffers follow the window (at 16000 x 16000 Mesa's held
// over 2 GB; the software renderer's window surface grows the same), while the picture gains
// nothing from a window larger than any display. The driver sizes its buffers by the X server's
// word whenever it next draws, whatever the game draws into, so a window shrunk back after it was
// drawn once at such a size is too late. On X11 without a window manager the game therefore takes
// the window's resizes over (see TakeOverX11Resizes): another program's resize reaches it as a
// request, and the window takes the size asked only once the game gives it, made no larger than
// the largest display. A window manager keeps the window's fixed size itself. Where one ignores
// it, another program holds the resizes, or the window is not on X11, wherever the game takes in
// the window's events, and again before a frame is shown, the window's size is asked of the X
// server itself (the events read may be behind it), and a window larger than the largest display
// is made no larger than it, side by side, and asked again, before anything is drawn. Either way
// the picture is letterboxed in the window as in any other size, and the window's own size comes
// back with the next window the game opens (a change of the screen mode).
namespace {

constexpr int kLargestSideUnknown = 8192;  // when no display tells its size
// A program that resizes the window again and again meets as many tries a frame.
constexpr int kFitTries = 4;
// How often the game looks whether a window manager has started or ended.
constexpr int32_t kManagerLookMs = 250;
uint32_t g_managerLooked = 0;  // SDL's ticks at the last look

}  // namespace

namespace screen_state {

// The Flip (of the screen's flips) at which the X server was last asked the window's size: it
// is asked once a frame at most (each ask is a round trip, a network's delay on a remote
// display), whether the events are taken in by the poll, by Flip or by both.
uint64_t g_sizeAskedAt = UINT64_MAX;

// The size `w` x `h` made no larger than the largest display; a full-screen window that is larger
// gets the display's own size and place (SDL leaves a full-screen window's size to the window
// manager). A window made smaller is also placed (`x`, `y`, on the desktop) wholly on the display
// it was over, or the first one: kept where it was, it could run off the screen, with the
// buttons near its edges out of reach. True when it had to be made smaller.
bool FitWithinDisplays(int& x, int& y, int& w, int& h) {
  int mostW = 0, mostH = 0;
  const int displays = SDL_GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    mostW = std::max(mostW, bounds.w);
    mostH = std::max(mostH, bounds.h);
  }
  if (mostW <= 0 || mostH <= 0) mostW = mostH = kLargestSideUnknown;
  if (w <= mostW && h <= mostH) return false;
  SDL_Rect display;
  SDL_Window* window = TheScreen().window;
  if (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 &&
      SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &display) == 0) {
    w = std::min(display.w, mostW);
    h = std::min(display.h, mostH);
    x = display.x;
    y = display.y;
    return true;
  }
  w = std::min(w, mostW);
  h = std::min(h, mostH);
  // The display under the window's old centre.
  const SDL_Point centre{x + w / 2, y + h / 2};
  SDL_Rect on{0, 0, 0, 0};
  for (int i = 0; i < displays; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    if (on.w == 0 || SDL_PointInRect(&centre, &bounds)) on = bounds;
  }
  if (on.w > 0 && on.h > 0) {
    x = std::clamp(x, on.x, std::max(on.x, on.x + on.w - w));
    y = std::clamp(y, on.y, std::max(on.y, on.y + on.h - h));
  }
  return true;
}

// A large picture's decoding takes the window's events in now and then, so that the desktop sees
// the game answering.
static void TakeInWindowEvents() {
  if (headless::Enabled() || !SDL_WasInit(SDL_INIT_VIDEO) || game_window::DisplayLost() ||
      !game_window::Window())
    return;
  game_window::KeepWindowWithinDisplays();
}
[[maybe_unused]] const DecodeHeartbeat kHeartbeatSet =
    (SetDecodeHeartbeat(TakeInWindowEvents), nullptr);

}  // namespace screen_state

namespace game_window {

void KeepWindowWithinDisplays() {
  Screen& screen = TheScreen();
  if (!screen.window || headless::DummyVideo() || game_window::WindowGone()) return;
  SDL_PumpEvents();
  const uint32_t now = SDL_GetTicks();
  if (static_cast<int32_t>(now - g_managerLooked) >= kManagerLookMs) {
    g_managerLooked = now;
    platform_internal::LookAgainForAWindowManager();
  }
  // A window manager that has come frames the window: the frame must fit on the desktop too.
  if (platform_internal::TakeWindowManagerArrival() && screen.graphics &&
      screen.graphics->depth == 0 &&
      UsableArea(screen.fitUsable))
    screen.fitFramesLeft = kFitFrameFrames;
  for (int tries = 0; tries < kFitTries; ++tries) {
    int x = 0, y = 0, w = 0, h = 0;
    bool placed = false;
    // After a resize of its own the game asks again: a program that resizes the window again
    // and again meets as many tries a frame.
    const bool mayAsk = g_sizeAskedAt != screen.flips || tries > 0;
    if (platform_internal::ReadX11WindowPlace(screen.window, mayAsk, x, y, w, h, placed)) {
      if (mayAsk) g_sizeAskedAt = screen.flips;
    } else {
      SDL_GetWindowSize(screen.window, &w, &h);
    }
    if (!FitWithinDisplays(x, y, w, h)) return;
    // Through X where the window is on X11, which has done it once this returns; SDL takes the
    // new size in with the events that follow, before the frame is drawn.
    if (screen.windowId == 0 ||
        !platform_internal::ResizeX11Window(screen.window, x, y, w, h, placed)) {
      SDL_SetWindowSize(screen.window, w, h);
      return;
    }
    SDL_PumpEvents();
  }
}

}  // namespace game_window

// ---- Internal services -------------------------------------------------------------------------

namespace game_window {

SDL_Window* Window() { return TheScreen().window; }
SDL_Renderer* Renderer() { return TheScreen().renderer; }

void WindowToScreen(int wx, int wy, int& sx, int& sy) {
  const Screen& screen = TheScreen();
  if (!screen.window || !screen.graphics) {
    sx = wx;
    sy = wy;
    return;
  }
  int ww = 0, wh = 0;
  SDL_GetWindowSize(screen.window, &ww, &wh);
  SDL_FRect box = Letterbox(ww, wh);
  float scale = box.w / std::max(ScreenW(), 1);
  if (scale <= 0.0f) scale = 1.0f;
  sx = static_cast<int>((wx - box.x) / scale);
  sy = static_cast<int>((wy - box.y) / scale);
}

}  // namespace game_window
