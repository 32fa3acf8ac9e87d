// What the sources that include Xlib share: the Xlib functions the game calls, and the X
// connection and window of an SDL window. Only for sources compiled apart from every other (and
// from the unity build), so that Xlib's macros (None, Bool, Status...) meet no other code.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform_internal {

#if defined(SDL_VIDEO_DRIVER_X11)

// The Xlib functions used, from the libX11 that SDL has loaded (the game does not link it),
// looked up once: the size may be asked every frame, and SDL keeps the library loaded. A null
// one is missing from it.
struct Xlib {
  decltype(&XResizeWindow) resize = nullptr;
  decltype(&XMoveResizeWindow) moveResize = nullptr;
  decltype(&XQueryTree) tree = nullptr;
  decltype(&XFree) free = nullptr;
  decltype(&XSync) sync = nullptr;
  decltype(&XGetGeometry) geometry = nullptr;
  decltype(&XGetWindowAttributes) attributes = nullptr;
  decltype(&XSelectInput) select = nullptr;
  decltype(&XFlush) flush = nullptr;
  decltype(&XCreateGC) createGC = nullptr;
  decltype(&XFreeGC) freeGC = nullptr;
  decltype(&XSetErrorHandler) errorHandler = nullptr;
};
const Xlib& LoadedXlib();

// The X connection and window of an SDL window on X11; false when it is not on X11.
bool X11Of(SDL_Window* window, Display*& display, Window& id);

#endif

}  // namespace platform_internal
