// The X11 window that SDL made for the game's window. Apart from every other source (and from
// the unity build), so that Xlib's macros (None, Bool, Status...) meet no other code.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

// Declared in platform/internal.h, which this file cannot include after Xlib's macros.
namespace platform_internal {
unsigned long X11WindowId(SDL_Window* window);
bool ResizeX11Window(SDL_Window* window, int width, int height);
bool X11WindowSize(SDL_Window* window, int& width, int& height);
using SizeFitter = bool (*)(int& width, int& height);
bool TakeOverX11Resizes(SDL_Window* window, SizeFitter fit);
void LookAgainForAWindowManager();
}

namespace platform_internal {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The Xlib functions used here, from the libX11 that SDL has loaded (the game does not link it),
// looked up once: the size is asked twice a frame, and SDL keeps the library loaded.
struct Xlib {
  decltype(&XResizeWindow) resize = nullptr;
  decltype(&XSync) sync = nullptr;
  decltype(&XGetGeometry) geometry = nullptr;
  decltype(&XGetWindowAttributes) attributes = nullptr;
  decltype(&XSelectInput) select = nullptr;
  decltype(&XFlush) flush = nullptr;
};

const Xlib& LoadedXlib() {
  static const Xlib xlib = [] {
    Xlib x;
    if (void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
      x.resize = reinterpret_cast<decltype(x.resize)>(dlsym(library, "XResizeWindow"));
      x.sync = reinterpret_cast<decltype(x.sync)>(dlsym(library, "XSync"));
      x.geometry = reinterpret_cast<decltype(x.geometry)>(dlsym(library, "XGetGeometry"));
      x.attributes =
          reinterpret_cast<decltype(x.attributes)>(dlsym(library, "XGetWindowAttributes"));
      x.select = reinterpret_cast<decltype(x.select)>(dlsym(library, "XSelectInput"));
      x.flush = reinterpret_cast<decltype(x.flush)>(dlsym(library, "XFlush"));
      // The library stays loaded for SDL; this handle is only a second count on it.
      dlclose(library);
    }
    return x;
  }();
  return xlib;
}

// The X connection and window of an SDL window on X11; false when it is not on X11.
bool X11Of(SDL_Window* window, Display*& display, Window& id) {
  if (!window) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return false;
  display = info.info.x11.display;
  id = info.info.x11.window;
  return true;
}

}  // namespace

unsigned long X11WindowId(SDL_Window* window) {
  Display* display = nullptr;
  Window id = 0;
  return X11Of(window, display, id) ? static_cast<unsigned long>(id) : 0;
}

bool ResizeX11Window(SDL_Window* window, int width, int height) {
  Display* display = nullptr;
  Window id = 0;
  const Xlib& x = LoadedXlib();
  if (width <= 0 || height <= 0 || !X11Of(window, display, id) || !x.resize || !x.sync)
    return false;
  x.resize(display, id, static_cast<unsigned>(width), static_cast<unsigned>(height));
  x.sync(display, 0);
  return true;
}

bool X11WindowSize(SDL_Window* window, int& width, int& height) {
  Display* display = nullptr;
  Window id = 0, root = 0;
  int left = 0, top = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  const Xlib& x = LoadedXlib();
  if (!X11Of(window, display, id) || !x.geometry ||
      x.geometry(display, id, &root, &left, &top, &w, &h, &border, &depth) == 0)
    return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// ---- Resizes asked by other programs ----

namespace {

// The window whose resizes the game takes over, and what makes a size asked fit.
Display* g_resizedDisplay = nullptr;
Window g_resizedWindow = 0;
SizeFitter g_fit = nullptr;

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
  if (x.type == ReparentNotify && x.xreparent.window == g_resizedWindow) {
    TakeResizesWhileNoManager();
    return 0;
  }
  if (x.type != ResizeRequest || x.xresizerequest.window != g_resizedWindow) return 0;
  int width = x.xresizerequest.width, height = x.xresizerequest.height;
  g_fit(width, height);
  // A manager that has just started asks through the redirection: it gets the window back and
  // the size asked (made to fit) as the window's own request.
  TakeResizesWhileNoManager();
  const Xlib& xlib = LoadedXlib();
  if (width > 0 && height > 0) {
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
// before the game gives it, made to fit by `fit`. False when the window is not on X11. A null
// `window` lets go of the window before it is destroyed.
bool TakeOverX11Resizes(SDL_Window* window, SizeFitter fit) {
  g_resizedDisplay = nullptr;
  g_resizedWindow = 0;
  g_fit = nullptr;
  Display* display = nullptr;
  Window id = 0;
  const Xlib& x = LoadedXlib();
  if (!fit || !X11Of(window, display, id) || !x.attributes || !x.select || !x.flush || !x.resize)
    return false;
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

#else
// Not on X11: there is no X window to ask or to resize.
unsigned long X11WindowId(SDL_Window*) { return 0; }
bool ResizeX11Window(SDL_Window*, int, int) { return false; }
bool X11WindowSize(SDL_Window*, int&, int&) { return false; }
bool TakeOverX11Resizes(SDL_Window*, SizeFitter) { return false; }
void LookAgainForAWindowManager() {}
#endif

}  // namespace platform_internal
