// The X11 window that SDL made for the game's window. Apart from every other source (and from
// the unity build), so that Xlib's macros (None, Bool, Status...) meet no other code.
#include <SDL.h>
#include <SDL_syswm.h>

// Declared in platform/internal.h, which this file cannot include after Xlib's macros.
namespace platform_internal {
unsigned long X11WindowId(SDL_Window* window);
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

}  // namespace platform_internal
