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

// The X connection and window of an SDL window on X11, with the libX11 that SDL has loaded (the
// game does not link it), held while the object lives; `x11` is null when there is none.
struct X11Of {
  explicit X11Of(SDL_Window* window) {
    if (!window) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    display = info.info.x11.display;
    id = info.info.x11.window;
    x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  }
  ~X11Of() {
    if (x11) dlclose(x11);
  }
  X11Of(const X11Of&) = delete;
  X11Of& operator=(const X11Of&) = delete;
  template <typename F>
  F Function(const char* name) const {
    return x11 ? reinterpret_cast<F>(dlsym(x11, name)) : nullptr;
  }

  void* x11 = nullptr;
  Display* display = nullptr;
  Window id = 0;
};

}  // namespace
#endif

bool ResizeX11Window(SDL_Window* window, int width, int height) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (width <= 0 || height <= 0) return false;
  const X11Of x(window);
  const auto resize = x.Function<int (*)(Display*, Window, unsigned, unsigned)>("XResizeWindow");
  const auto sync = x.Function<int (*)(Display*, int)>("XSync");
  if (!resize || !sync) return false;
  resize(x.display, x.id, static_cast<unsigned>(width), static_cast<unsigned>(height));
  sync(x.display, 0);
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
  const X11Of x(window);
  const auto geometry = x.Function<Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*,
                                              unsigned*, unsigned*, unsigned*)>("XGetGeometry");
  Window root = 0;
  int left = 0, top = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (!geometry || geometry(x.display, x.id, &root, &left, &top, &w, &h, &border, &depth) == 0)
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
