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
}

namespace platform_internal {

unsigned long X11WindowId(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!window) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
  return static_cast<unsigned long>(info.info.x11.window);
#else
  (void)window;
  return 0;
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The Xlib functions used here, from the libX11 that SDL has loaded (the game does not link it),
// looked up once: the size is asked twice a frame, and SDL keeps the library loaded.
struct Xlib {
  decltype(&XResizeWindow) resize = nullptr;
  decltype(&XSync) sync = nullptr;
  decltype(&XGetGeometry) geometry = nullptr;
};

const Xlib& LoadedXlib() {
  static const Xlib xlib = [] {
    Xlib x;
    if (void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
      x.resize = reinterpret_cast<decltype(x.resize)>(dlsym(library, "XResizeWindow"));
      x.sync = reinterpret_cast<decltype(x.sync)>(dlsym(library, "XSync"));
      x.geometry = reinterpret_cast<decltype(x.geometry)>(dlsym(library, "XGetGeometry"));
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
#endif

bool ResizeX11Window(SDL_Window* window, int width, int height) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window id = 0;
  const Xlib& x = LoadedXlib();
  if (width <= 0 || height <= 0 || !X11Of(window, display, id) || !x.resize || !x.sync)
    return false;
  x.resize(display, id, static_cast<unsigned>(width), static_cast<unsigned>(height));
  x.sync(display, 0);
  return true;
#else
  (void)window;
  (void)width;
  (void)height;
  return false;
#endif
}

bool X11WindowSize(SDL_Window* window, int& width, int& height) {
#if defined(SDL_VIDEO_DRIVER_X11)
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
#else
  (void)window;
  (void)width;
  (void)height;
  return false;
#endif
}

}  // namespace platform_internal
