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

bool ResizeX11Window(SDL_Window* window, int width, int height) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!window || width <= 0 || height <= 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return false;
  // Through the libX11 that SDL has loaded: the game does not link it.
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return false;
  using Resize = int (*)(Display*, Window, unsigned, unsigned);
  using Sync = int (*)(Display*, int);
  const auto resize = reinterpret_cast<Resize>(dlsym(x11, "XResizeWindow"));
  const auto sync = reinterpret_cast<Sync>(dlsym(x11, "XSync"));
  if (resize && sync) {
    resize(info.info.x11.display, info.info.x11.window, static_cast<unsigned>(width),
           static_cast<unsigned>(height));
    sync(info.info.x11.display, 0);
  }
  dlclose(x11);
  return resize && sync;
#else
  (void)window;
  (void)width;
  (void)height;
  return false;
#endif
}

bool X11WindowSize(SDL_Window* window, int& width, int& height) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!window) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return false;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return false;
  using Geometry = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*,
                              unsigned*, unsigned*);
  const auto geometry = reinterpret_cast<Geometry>(dlsym(x11, "XGetGeometry"));
  Window root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  const bool known = geometry && geometry(info.info.x11.display, info.info.x11.window, &root, &x,
                                          &y, &w, &h, &border, &depth) != 0;
  dlclose(x11);
  if (!known) return false;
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
