// The X server's end, the start of SDL's video, and why it does not start.
#include "platform/video/graphics.h"

#include <SDL.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock/run_mode.h"
#include "platform/common/errors.h"
#include "platform/common/memory.h"
#include "platform/common/program_ending.h"
#include "platform/common/words_out.h"
#include "platform/video/window/window_internal.h"

using namespace screen_state;

namespace {

bool g_displayLost = false;
// The X server opened but had no screen switched on (a shut lid, an unplugged monitor): nothing
// shown on it can be seen.
bool g_displayDark = false;

}  // namespace

namespace {

// ---- The X server's end ----

// Xlib calls this when the connection to the X server breaks (the server ended, the session
// closed), inside whatever X call met it: on the main thread, while events are polled or a frame
// is shown, so the game's state is whole. Xlib ends the program when it returns, and would lose
// the game in progress: the end hooks save it first, and the last words say which files reached
// the disk. Nothing asks the display anything after this; a second loss met by an end hook ends
// the program at once.
// The connection the ending shut itself (game_window::CloseDisplayForTheEnd) is met here too, by
// the main thread's next call to the display: the ending goes on as it was told to (null words).
int DisplayGone(void* /*display*/) {
  if (g_displayLost) _exit(kFailureStatus);
  g_displayLost = true;
  program_ending::EndAtOnce(TheScreen().closedForTheEnd.load() ? nullptr : "lost its display.");
}

// Xlib's report of a request the X server refused (XErrorEvent, whose layout is Xlib's ABI).
struct RefusedRequest {
  int type;
  void* display;
  unsigned long resourceid;
  unsigned long serial;
  unsigned char error_code;
  unsigned char request_code;
  unsigned char minor_code;
};
// The X protocol's codes of a window, or a drawable, that does not exist.
constexpr unsigned char kBadWindow = 3;
constexpr unsigned char kBadDrawable = 9;
// At most this many refusals of other kinds are told on standard error.
constexpr int kRefusalsTold = 8;

// Xlib calls this when the X server refuses a request; its default would print the refusal and
// end the program with status 1, losing the game in progress. A refusal because the game's own
// window no longer exists means that another program destroyed it (a window manager's or a
// session tool's close): that is a close request, answered as a closed window is, with the
// options and the game in progress saved. Any other refusal is told and the game goes on. No X
// call may be made here, and nothing that may wait: the words go out by the writer that never
// holds the thread that says them.
int RequestRefused(void* /*display*/, RefusedRequest* refused) {
  if (!refused) return 0;
  const unsigned long window = TheScreen().windowId.load();
  if (window != 0 && refused->resourceid == window &&
      (refused->error_code == kBadWindow || refused->error_code == kBadDrawable)) {
    static const char kGone[] =
        "Mirethorn's window was destroyed by another program, which ends the game as a close "
        "does.\n";
    if (!TheScreen().windowGone.exchange(true))
      words_out::Say(words_out::kError, kGone, sizeof kGone - 1);
    return 0;
  }
  static int told = 0;
  if (told < kRefusalsTold) {
    ++told;
    char words[200];
    const int size = std::snprintf(words, sizeof words,
                                   "Mirethorn: the X server refused a request (error %d, request "
                                   "%d.%d, resource 0x%lx); the game goes on.\n",
                                   refused->error_code, refused->request_code,
                                   refused->minor_code, refused->resourceid);
    if (size > 0)
      words_out::Say(words_out::kError, words,
                     std::min(static_cast<size_t>(size), sizeof words - 1));
  }
  return 0;
}

// Installed once SDL's X11 driver has opened its display (after anything SDL itself sets),
// through the libX11 that SDL has loaded: the game does not link it.
void CatchDisplayLoss() {
  static bool done = false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (done || !driver || std::strcmp(driver, "x11") != 0) return;
  done = true;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return;
  using IOErrorHandler = int (*)(void*);
  using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
  auto setIO = reinterpret_cast<SetIOErrorHandler>(dlsym(x11, "XSetIOErrorHandler"));
  if (setIO) setIO(DisplayGone);
  using ErrorHandler = int (*)(void*, RefusedRequest*);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  auto set = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler"));
  if (set) set(RequestRefused);
  // The library stays loaded for SDL; this handle is only a second count on it.
}

// Video drivers that show nothing: SDL falls back to them when no display can be opened.
bool ShowsNothing(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

// ---- Internal services -------------------------------------------------------------------------

namespace platform_internal {

void EnsureVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return;
  memory_pages::PoolSdlMemory();
  if (headless::DummyVideo()) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) CatchDisplayLoss();
}

}  // namespace platform_internal

bool game_window::DisplayLost() { return g_displayLost; }

bool game_window::DisplayDark() { return g_displayDark; }

bool game_window::DisplayOffLimits() {
  return g_displayLost || program_ending::EndedElsewhere();
}

bool game_window::WindowGone() { return TheScreen().windowGone.load(); }

// ---- The window taken away as the game ends ----

void game_window::TakeOffScreen() {
  Screen& screen = TheScreen();
  if (headless::Enabled() || headless::DummyVideo() || !screen.window || screen.offScreen.load())
    return;
  screen.offScreen = true;
  // A display that has gone, or a window another program destroyed, has nothing left to take.
  if (DisplayOffLimits() || WindowGone()) return;
  if (!platform_internal::UnmapX11Window(screen.window)) SDL_HideWindow(screen.window);
}

bool game_window::OffScreen() { return TheScreen().offScreen.load(); }

void game_window::CloseDisplayForTheEnd() {
  Screen& screen = TheScreen();
  const int connection = screen.xConnection.load();
  if (connection < 0 || screen.closedForTheEnd.exchange(true)) return;
  screen.offScreen = true;
  // Shut, not closed: the descriptor's number stays taken, so that no file opened afterwards
  // gets it and meets the X calls meant for the server.
  shutdown(connection, SHUT_RDWR);
}

bool game_window::ClosedForTheEnd() { return TheScreen().closedForTheEnd.load(); }

// ---- Why the video does not start --------------------------------------------------------------

std::string DisplayProblem() {
  if (headless::Enabled() || headless::DummyVideo()) return {};
  const char* asked = getenv("SDL_VIDEODRIVER");
  if (asked && *asked) return {};
  platform_internal::EnsureVideo();
  if (SDL_WasInit(SDL_INIT_VIDEO) && !ShowsNothing(SDL_GetCurrentVideoDriver())) return {};
  // Why SDL could not start on it: an X server that opens but has every screen switched off (a
  // shut lid, an unplugged monitor) has "No available displays".
  const std::string reason = SDL_WasInit(SDL_INIT_VIDEO) ? std::string() : SDL_GetError();
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  const char* x = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  if ((!x || !*x) && (!wayland || !*wayland))
    return "There is no display to show the game on: DISPLAY and WAYLAND_DISPLAY are not set.";
  std::string names;
  if (x && *x) names = std::string("DISPLAY=") + x;
  if (wayland && *wayland) names += (names.empty() ? "" : ", ") + std::string("WAYLAND_DISPLAY=") + wayland;
  g_displayDark = reason == "No available displays";
  if (g_displayDark)
    return "The display to show the game on (" + names +
           ") opens, but has no screen switched on: " + reason + ".";
  if (!reason.empty() && reason != "No available video device")
    return "The display to show the game on cannot be used (" + names + "): " + reason + ".";
  return "The display to show the game on cannot be opened (" + names + ").";
}

std::string NamedDriverProblem() {
  if (headless::Enabled() || headless::DummyVideo()) return {};
  const char* asked = getenv("SDL_VIDEODRIVER");
  if (!asked || !*asked) return {};
  platform_internal::EnsureVideo();
  if (SDL_WasInit(SDL_INIT_VIDEO)) return {};
  std::string text = std::string("The video driver ") + asked + " (SDL_VIDEODRIVER) cannot start";
  const char* x = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  if (x && *x) text += std::string(" on the display DISPLAY=") + x;
  else if (wayland && *wayland) text += std::string(" on the display WAYLAND_DISPLAY=") + wayland;
  const char* why = SDL_GetError();
  return text + (why && *why ? std::string(": ") + why : std::string()) + ".";
}

std::string TakeVideoError() {
  const char* said = SDL_GetError();
  std::string text = said ? said : "";
  SDL_ClearError();
  return text;
}
