// A message box kept in sight on an X11 desktop. SDL shows the box as a plain dialog with no
// parent when the game has no window (a second copy's "already running"), and a window manager
// stacks it as any other window: the next click on another window (the first copy's, where the
// player goes on playing) brings that window over the box, which then waits unseen. The window
// manager is asked to keep the box above the other windows and to give it the focus, as a task
// bar asks for a window the player picked.
//
// Apart from every other source (and from the unity build), so that Xlib's macros (None, Bool,
// Status...) meet no other code. The game does not link libX11: its functions are taken from the
// copy that SDL's X11 driver has loaded.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

// Declared in platform/process/process_internal.h, which this file cannot include after Xlib's
// macros.
namespace platform_internal {
void KeepMessageBoxInSight(const std::string& title, long boxProcess,
                           const std::function<bool()>& boxGone);
}

namespace {

// How long the box's window is looked for once its process runs, and how often.
constexpr int kLookForMs = 30000;
constexpr int kLookEveryMs = 50;
// Where a request to the window manager comes from (EWMH's source indication): the player, through
// a pager or a task bar. A request from an application is one the window manager may refuse, to
// keep the focus where the player works.
constexpr long kAskedByThePlayer = 2;
constexpr long kAddState = 1;  // _NET_WM_STATE_ADD

// The few Xlib functions used, from the loaded libX11.
struct Xlib {
  decltype(&XOpenDisplay) openDisplay = nullptr;
  decltype(&XCloseDisplay) closeDisplay = nullptr;
  decltype(&XDefaultRootWindow) rootWindow = nullptr;
  decltype(&XInternAtom) internAtom = nullptr;
  decltype(&XGetWindowProperty) getProperty = nullptr;
  decltype(&XFree) free = nullptr;
  decltype(&XSendEvent) sendEvent = nullptr;
  decltype(&XFlush) flush = nullptr;

  // False when SDL has not loaded libX11 (another video driver) or a function is missing.
  bool Load() {
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return false;
    const auto take = [library](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      return function != nullptr;
    };
    const bool all = take(openDisplay, "XOpenDisplay") && take(closeDisplay, "XCloseDisplay") &&
                     take(rootWindow, "XDefaultRootWindow") && take(internAtom, "XInternAtom") &&
                     take(getProperty, "XGetWindowProperty") && take(free, "XFree") &&
                     take(sendEvent, "XSendEvent") && take(flush, "XFlush");
    // The library stays loaded for SDL; this handle is only a second count on it.
    dlclose(library);
    return all;
  }
};

// A property of a window: its bytes (8-bit items) or its 32-bit items, as Xlib returns them.
struct Property {
  std::string bytes;
  std::vector<unsigned long> items;
};

Property ReadProperty(const Xlib& x, Display* display, Window window, Atom name) {
  Property property;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (x.getProperty(display, window, name, 0, 4096, False, AnyPropertyType, &type, &format,
                    &count, &after, &data) == Success &&
      data) {
    if (format == 8) property.bytes.assign(reinterpret_cast<const char*>(data), count);
    if (format == 32) {
      const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
      property.items.assign(values, values + count);
    }
  }
  if (data) x.free(data);
  return property;
}

bool Holds(const std::vector<unsigned long>& items, unsigned long item) {
  for (unsigned long each : items)
    if (each == item) return true;
  return false;
}

// A message to the window manager about `window`, sent as EWMH has them sent: to the root.
void AskWindowManager(const Xlib& x, Display* display, Window window, Atom message, long a,
                      long b, long c, long d) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = message;
  event.xclient.format = 32;
  event.xclient.data.l[0] = a;
  event.xclient.data.l[1] = b;
  event.xclient.data.l[2] = c;
  event.xclient.data.l[3] = d;
  x.sendEvent(display, x.rootWindow(display), False,
              SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// Xlib's handler of a lost X server is the process's, and the game's ends the program with its
// game saved: right for the game's own display, wrong on this thread, which holds no part of the
// game and would run the end hooks beside the main thread, without the game's lock. A display
// of this thread's that is lost stops this thread for good, and ends nothing: the game's own
// display, on the same server, tells the main thread. Any other display goes to the handler
// that was there before.
using IOErrorHandler = int (*)(Display*);
std::atomic<IOErrorHandler> g_gameIOErrorHandler{nullptr};
thread_local Display* t_boxDisplay = nullptr;

int BoxDisplayLost(Display* display) {
  if (display == t_boxDisplay)
    for (;;) pause();
  const IOErrorHandler game = g_gameIOErrorHandler.load();
  return game ? game(display) : 0;
}

// Puts BoxDisplayLost in front of the handler in place; false when it cannot be.
bool TakeDisplayLossOnThisThread() {
  void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return false;
  using SetHandler = IOErrorHandler (*)(IOErrorHandler);
  auto set = reinterpret_cast<SetHandler>(dlsym(library, "XSetIOErrorHandler"));
  dlclose(library);
  if (!set) return false;
  const IOErrorHandler before = set(BoxDisplayLost);
  if (before != BoxDisplayLost) g_gameIOErrorHandler = before;
  return true;
}

void Sleep(int ms) {
  struct timespec rest {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  nanosleep(&rest, nullptr);
}

}  // namespace

namespace platform_internal {

// Looks for the box among the windows the window manager keeps: a dialog titled `title`, shown by
// `boxProcess` where the window says which process it is (SDL's box does not say). Only a box
// is a dialog of that title (the game's own window is a normal one); of several, the box of
// another copy of the game among them, the one managed last, which the list names last.
void KeepMessageBoxInSight(const std::string& title, long boxProcess,
                           const std::function<bool()>& boxGone) {
  Xlib x;
  if (!x.Load() || !TakeDisplayLossOnThisThread()) return;
  Display* display = x.openDisplay(nullptr);
  if (!display) return;
  t_boxDisplay = display;
  const Window root = x.rootWindow(display);
  const auto atom = [&](const char* name) { return x.internAtom(display, name, False); };
  const Atom managerCheck = atom("_NET_SUPPORTING_WM_CHECK");
  const Atom clients = atom("_NET_CLIENT_LIST");
  const Atom type = atom("_NET_WM_WINDOW_TYPE"), dialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
  const Atom netName = atom("_NET_WM_NAME");
  const Atom pid = atom("_NET_WM_PID");
  const Atom state = atom("_NET_WM_STATE"), above = atom("_NET_WM_STATE_ABOVE");
  const Atom activeWindow = atom("_NET_ACTIVE_WINDOW");
  // Without a window manager the box is mapped above every window, and stays there.
  const bool managed = !ReadProperty(x, display, root, managerCheck).items.empty();
  for (int waited = 0; managed && waited < kLookForMs && !boxGone(); waited += kLookEveryMs) {
    Window box = 0;
    for (unsigned long window : ReadProperty(x, display, root, clients).items) {
      const Property shownBy = ReadProperty(x, display, window, pid);
      if (!shownBy.items.empty() && static_cast<long>(shownBy.items[0]) != boxProcess) continue;
      if (!Holds(ReadProperty(x, display, window, type).items, dialog)) continue;
      std::string name = ReadProperty(x, display, window, netName).bytes;
      if (name.empty()) name = ReadProperty(x, display, window, XA_WM_NAME).bytes;
      if (name == title) box = window;
    }
    if (box != 0) {
      AskWindowManager(x, display, box, state, kAddState, static_cast<long>(above), 0,
                       kAskedByThePlayer);
      AskWindowManager(x, display, box, activeWindow, kAskedByThePlayer, CurrentTime, 0, 0);
      x.flush(display);
      break;
    }
    Sleep(kLookEveryMs);
  }
  x.closeDisplay(display);
  t_boxDisplay = nullptr;
}

}  // namespace platform_internal
