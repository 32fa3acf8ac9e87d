// The X11 window that SDL made for the game's window. Apart from every other source (and from
// the unity build), so that Xlib's macros (None, Bool, Status...) meet no other code.
#include <dlfcn.h>

#include <cstdint>
#include <string>

#include "platform/video/window/x11_internal.h"
// Only after x11_internal.h: from here on, inside platform_internal, the name Window is the
// function that answers the game's SDL window, which hides X's window type there.
#include "platform/video/window/window_internal.h"

#if defined(SDL_VIDEO_DRIVER_X11)
// X's window type, under a name the function above does not hide.
using XWindow = ::Window;
#endif

namespace platform_internal {

#if defined(SDL_VIDEO_DRIVER_X11)

const Xlib& LoadedXlib() {
  static const Xlib xlib = [] {
    Xlib x;
    if (void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
      x.resize = reinterpret_cast<decltype(x.resize)>(dlsym(library, "XResizeWindow"));
      x.moveResize =
          reinterpret_cast<decltype(x.moveResize)>(dlsym(library, "XMoveResizeWindow"));
      x.tree = reinterpret_cast<decltype(x.tree)>(dlsym(library, "XQueryTree"));
      x.free = reinterpret_cast<decltype(x.free)>(dlsym(library, "XFree"));
      x.sync = reinterpret_cast<decltype(x.sync)>(dlsym(library, "XSync"));
      x.geometry = reinterpret_cast<decltype(x.geometry)>(dlsym(library, "XGetGeometry"));
      x.attributes =
          reinterpret_cast<decltype(x.attributes)>(dlsym(library, "XGetWindowAttributes"));
      x.select = reinterpret_cast<decltype(x.select)>(dlsym(library, "XSelectInput"));
      x.flush = reinterpret_cast<decltype(x.flush)>(dlsym(library, "XFlush"));
      x.createGC = reinterpret_cast<decltype(x.createGC)>(dlsym(library, "XCreateGC"));
      x.freeGC = reinterpret_cast<decltype(x.freeGC)>(dlsym(library, "XFreeGC"));
      x.errorHandler =
          reinterpret_cast<decltype(x.errorHandler)>(dlsym(library, "XSetErrorHandler"));
      // The library stays loaded for SDL; this handle is only a second count on it.
      dlclose(library);
    }
    return x;
  }();
  return xlib;
}

bool X11Of(SDL_Window* window, Display*& display, XWindow& id) {
  if (!window) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return false;
  display = info.info.x11.display;
  id = info.info.x11.window;
  return true;
}

unsigned long X11WindowId(SDL_Window* window) {
  Display* display = nullptr;
  XWindow id = 0;
  return X11Of(window, display, id) ? static_cast<unsigned long>(id) : 0;
}

// ---- Resizes asked by other programs ----

namespace {

// The window whose resizes the game takes over, and what makes a size asked fit.
Display* g_resizedDisplay = nullptr;
XWindow g_resizedWindow = 0;
PlaceFitter g_fit = nullptr;
// Whether the game holds the window's resizes now (ResizeRedirect selected by it): the window
// then takes no size the game has not given, and its size needs no asking.
bool g_holding = false;
// The window's place and size as the X server last told them (ConfigureNotify, ReparentNotify),
// its place relative to its parent; `onRoot` while that parent is the root (no window manager
// frames it), when the place is the desktop's too.
struct KnownPlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool onRoot = false;
};
KnownPlace g_known;
XWindow g_root = 0;  // the root of the window's screen
// Whether a window manager ran at the last look, and whether one has come since the game took
// the window's resizes over (until TakeWindowManagerArrival is asked).
bool g_managerSeen = true;
bool g_managerArrived = false;
// Notices of the window's size or place taken in so far, the count at the last ask of its size,
// and SDL's ticks then: a followed window's size is asked again only after a notice, or now and
// then in case one is still on its way (each ask is a round trip, most frames' only one).
uint64_t g_notices = 0;
uint64_t g_noticesAsked = UINT64_MAX;
uint32_t g_askedTicks = 0;
constexpr int32_t kAskAgainMs = 250;

// The resizes are taken over (ResizeRedirect) only while no window manager runs, one holding the
// root's redirection: under one, the window's own resizes go to it as requests, and with the
// resizes held by the game the manager could never give them (nor the game, whose answer would go
// to the manager again); the manager keeps the window's fixed size itself. The events SDL asked
// for stay asked for. Nothing is taken while another program holds the window's resizes.
void TakeResizesWhileNoManager() {
  const Xlib& x = LoadedXlib();
  XWindowAttributes now{}, root{};
  if (x.attributes(g_resizedDisplay, g_resizedWindow, &now) == 0) return;
  const bool manager = !now.root || x.attributes(g_resizedDisplay, now.root, &root) == 0 ||
                       (root.all_event_masks & SubstructureRedirectMask) != 0;
  const bool mine = (now.your_event_mask & ResizeRedirectMask) != 0;
  const bool on = !manager && (mine || (now.all_event_masks & ResizeRedirectMask) == 0);
  if (manager && !g_managerSeen) g_managerArrived = true;
  g_managerSeen = manager;
  g_holding = on;
  if (on == mine) return;
  x.select(g_resizedDisplay, g_resizedWindow,
           on ? now.your_event_mask | ResizeRedirectMask
              : now.your_event_mask & ~ResizeRedirectMask);
  x.flush(g_resizedDisplay);
}

// SDL passes every X event it takes in to the watchers (SDL_SYSWMEVENT) before it is queued: a
// size another program asks of the window is given at once, made to fit. A window manager that
// starts or ends reparents the window, or asks for its size: the resizes are then taken over or
// left to it again.
int AnswerResizeRequests(void* /*unused*/, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT || !event->syswm.msg ||
      event->syswm.msg->subsystem != SDL_SYSWM_X11 || !g_fit)
    return 0;
  const XEvent& x = event->syswm.msg->msg.x11.event;
  if (x.xany.display != g_resizedDisplay) return 0;
  if (x.type == ConfigureNotify && x.xconfigure.window == g_resizedWindow) {
    ++g_notices;
    g_known.width = x.xconfigure.width;
    g_known.height = x.xconfigure.height;
    // A window manager's own notice gives the place on the root, whatever the parent.
    if (!x.xconfigure.send_event) {
      g_known.x = x.xconfigure.x;
      g_known.y = x.xconfigure.y;
    }
    return 0;
  }
  if (x.type == ReparentNotify && x.xreparent.window == g_resizedWindow) {
    ++g_notices;
    g_known.onRoot = x.xreparent.parent == g_root;
    g_known.x = x.xreparent.x;
    g_known.y = x.xreparent.y;
    TakeResizesWhileNoManager();
    return 0;
  }
  if (x.type != ResizeRequest || x.xresizerequest.window != g_resizedWindow) return 0;
  int left = g_known.x, top = g_known.y;
  int width = x.xresizerequest.width, height = x.xresizerequest.height;
  // A size made to fit is placed on the display too, where the place is the desktop's.
  // The request comes to the game because it holds the resizes, which it does only while no
  // window manager frames the window: the place is the desktop's.
  const bool move = g_fit(left, top, width, height);
  // A manager that has just started asks through the redirection: it gets the window back and
  // the size asked (made to fit) as the window's own request.
  TakeResizesWhileNoManager();
  const Xlib& xlib = LoadedXlib();
  if (width > 0 && height > 0) {
    if (move)
      xlib.moveResize(g_resizedDisplay, g_resizedWindow, left, top, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    else
      xlib.resize(g_resizedDisplay, g_resizedWindow, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    xlib.flush(g_resizedDisplay);
  }
  return 0;
}

}  // namespace

// Another program may make the window any size X allows, up to 32767 x 32767, and the driver
// sizes its buffers by the X server's word whenever it next draws: a window the game shrinks back
// afterwards may still be drawn at its huge size once. So where no window manager keeps the
// window's size, the game asks the X server for the window's resizes (ResizeRedirect): any other
// program's resize then comes to the game as a request, and the window never takes the size
// before the game gives it, made to fit by `fit` (and placed by it where the window's place is
// the desktop's). False when the window is not on X11. A null `window` lets go of the window
// before it is destroyed. The window's place and size are then followed from the X server's
// notices of them, looked at once here.
bool TakeOverX11Resizes(SDL_Window* window, PlaceFitter fit) {
  g_resizedDisplay = nullptr;
  g_resizedWindow = 0;
  g_fit = nullptr;
  g_holding = false;
  g_known = KnownPlace{};
  g_managerSeen = true;
  g_managerArrived = false;
  g_noticesAsked = UINT64_MAX;
  Display* display = nullptr;
  XWindow id = 0;
  const Xlib& x = LoadedXlib();
  if (!fit || !X11Of(window, display, id) || !x.attributes || !x.select || !x.flush ||
      !x.resize || !x.moveResize || !x.geometry || !x.tree || !x.free)
    return false;
  XWindow root = 0, parent = 0, *children = nullptr;
  unsigned count = 0, w = 0, h = 0, border = 0, depth = 0;
  if (x.geometry(display, id, &root, &g_known.x, &g_known.y, &w, &h, &border, &depth) == 0)
    return false;
  g_known.width = static_cast<int>(w);
  g_known.height = static_cast<int>(h);
  g_root = root;
  if (x.tree(display, id, &root, &parent, &children, &count) != 0) {
    g_known.onRoot = parent == root;
    if (children) x.free(children);
  }
  g_resizedDisplay = display;
  g_resizedWindow = id;
  g_fit = fit;
  static const bool watching = [] {
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_AddEventWatch(AnswerResizeRequests, nullptr);
    return true;
  }();
  (void)watching;
  TakeResizesWhileNoManager();
  return true;
}

// A window manager that ends as it should gives the window back to the root while it still runs,
// and tells nothing once it has gone: whether one runs is looked at again now and then.
void LookAgainForAWindowManager() {
  if (g_resizedWindow != 0 && g_fit) TakeResizesWhileNoManager();
}

bool TakeWindowManagerArrival() {
  const bool arrived = g_managerArrived;
  g_managerArrived = false;
  return arrived;
}

bool ResizeX11Window(SDL_Window* window, int x, int y, int width, int height, bool move) {
  Display* display = nullptr;
  XWindow id = 0;
  const Xlib& xlib = LoadedXlib();
  if (width <= 0 || height <= 0 || !X11Of(window, display, id) || !xlib.resize ||
      !xlib.moveResize || !xlib.sync)
    return false;
  if (move)
    xlib.moveResize(display, id, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  else
    xlib.resize(display, id, static_cast<unsigned>(width), static_cast<unsigned>(height));
  xlib.sync(display, 0);
  return true;
}

bool ReadX11WindowPlace(SDL_Window* window, bool mayAsk, int& x, int& y, int& width,
                        int& height, bool& placed) {
  Display* display = nullptr;
  XWindow id = 0;
  placed = false;
  if (!X11Of(window, display, id)) return false;
  const bool followed = id == g_resizedWindow && display == g_resizedDisplay;
  // While the game holds the resizes, the window has the size the X server last told: any other
  // would have been asked of the game first. No window manager frames it then.
  if (followed && g_holding) {
    x = g_known.x;
    y = g_known.y;
    width = g_known.width;
    height = g_known.height;
    placed = true;
    return true;
  }
  // A followed window that has had no notice since the last ask, asked within the last
  // quarter second, has the size SDL took in with those notices.
  const uint32_t now = SDL_GetTicks();
  if (followed && g_notices == g_noticesAsked &&
      static_cast<int32_t>(now - g_askedTicks) < kAskAgainMs)
    mayAsk = false;
  const Xlib& xlib = LoadedXlib();
  XWindow root = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (!mayAsk || !xlib.geometry ||
      xlib.geometry(display, id, &root, &x, &y, &w, &h, &border, &depth) == 0)
    return false;
  if (followed) {
    g_noticesAsked = g_notices;
    g_askedTicks = now;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  placed = followed && g_known.onRoot;
  return true;
}

// ---- The display's name ----

std::string X11DisplayName(SDL_Window* window) {
  Display* display = nullptr;
  XWindow id = 0;
  if (!X11Of(window, display, id)) return "";
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return "";
  using DisplayName = char* (*)(Display*);
  auto displayName = reinterpret_cast<DisplayName>(dlsym(xlib, "XDisplayString"));
  dlclose(xlib);
  const char* name = displayName ? displayName(display) : nullptr;
  return name ? name : "";
}

// ---- The window taken away as the game ends ----

int X11Connection(SDL_Window* window) {
  Display* display = nullptr;
  XWindow id = 0;
  if (!X11Of(window, display, id)) return -1;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return -1;
  using ConnectionNumber = int (*)(Display*);
  auto connection = reinterpret_cast<ConnectionNumber>(dlsym(xlib, "XConnectionNumber"));
  dlclose(xlib);
  return connection ? connection(display) : -1;
}

bool UnmapX11Window(SDL_Window* window) {
  Display* display = nullptr;
  XWindow id = 0;
  if (!X11Of(window, display, id)) return false;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return false;
  using Withdraw = int (*)(Display*, XWindow, int);
  using Unmap = int (*)(Display*, XWindow);
  using Flush = int (*)(Display*);
  using ScreenOf = int (*)(Display*);
  auto withdraw = reinterpret_cast<Withdraw>(dlsym(xlib, "XWithdrawWindow"));
  auto unmap = reinterpret_cast<Unmap>(dlsym(xlib, "XUnmapWindow"));
  auto flush = reinterpret_cast<Flush>(dlsym(xlib, "XFlush"));
  auto screen = reinterpret_cast<ScreenOf>(dlsym(xlib, "XDefaultScreen"));
  dlclose(xlib);
  if (!flush || (!withdraw && !unmap)) return false;
  // Withdrawn, a window manager lets go of it as well (ICCCM): it leaves the screen, the
  // taskbar and the window list at once.
  if (withdraw && screen)
    withdraw(display, id, screen(display));
  else
    unmap(display, id);
  flush(display);
  return true;
}

#else
// Not on X11: there is no X window to ask or to resize.
unsigned long X11WindowId(SDL_Window*) { return 0; }
bool ResizeX11Window(SDL_Window*, int, int, int, int, bool) { return false; }
bool ReadX11WindowPlace(SDL_Window*, bool, int&, int&, int&, int&, bool& placed) {
  placed = false;
  return false;
}
bool TakeOverX11Resizes(SDL_Window*, PlaceFitter) { return false; }
void LookAgainForAWindowManager() {}
bool TakeWindowManagerArrival() { return false; }
std::string X11DisplayName(SDL_Window*) { return ""; }
int X11Connection(SDL_Window*) { return -1; }
bool UnmapX11Window(SDL_Window*) { return false; }
#endif

}  // namespace platform_internal
