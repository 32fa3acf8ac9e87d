// The back buffer in memory the X server shares with the game (MIT-SHM), shown in the game's X
// window from there: the software renderer draws into it, and showing a frame copies no pixel on
// the game's side. Apart from every other source (and from the unity build), for Xlib's macros.
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>

// Before x11_internal.h: nothing of Xlib is declared yet.
#include "platform/video/window/x11_shared_picture.h"
#include "platform/video/window/x11_internal.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#endif

namespace platform_internal {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The MIT-SHM functions, from the libXext that SDL loads for its own shared pictures; all null
// where it has not loaded one.
struct Xext {
  decltype(&XShmQueryExtension) query = nullptr;
  decltype(&XShmCreateImage) create = nullptr;
  decltype(&XShmAttach) attach = nullptr;
  decltype(&XShmDetach) detach = nullptr;
  decltype(&XShmPutImage) put = nullptr;
};

const Xext& LoadedXext() {
  static const Xext xext = [] {
    Xext x;
    if (void* library = dlopen("libXext.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
      x.query = reinterpret_cast<decltype(x.query)>(dlsym(library, "XShmQueryExtension"));
      x.create = reinterpret_cast<decltype(x.create)>(dlsym(library, "XShmCreateImage"));
      x.attach = reinterpret_cast<decltype(x.attach)>(dlsym(library, "XShmAttach"));
      x.detach = reinterpret_cast<decltype(x.detach)>(dlsym(library, "XShmDetach"));
      x.put = reinterpret_cast<decltype(x.put)>(dlsym(library, "XShmPutImage"));
      if (!x.query || !x.create || !x.attach || !x.detach || !x.put) x = Xext{};
      dlclose(library);
    }
    return x;
  }();
  return xext;
}

// The picture shown: its X image over the shared memory, the window it goes to and how.
struct Shared {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  int width = 0, height = 0;
};
Shared g_shared;

// Set by the error handler while the X server is asked to attach the memory: a display on
// another machine refuses it.
bool g_refused = false;
int RefuseAttach(Display*, XErrorEvent*) {
  g_refused = true;
  return 0;
}

// Lets the memory go: the X server's hold first, then the game's.
void Release(Shared& s) {
  const Xlib& x = LoadedXlib();
  if (s.image) {
    if (s.segment.shmaddr) {
      LoadedXext().detach(s.display, &s.segment);
      x.sync(s.display, False);
    }
    // The pixels are the segment's, not Xlib's to free.
    s.image->data = nullptr;
    XDestroyImage(s.image);
  }
  if (s.segment.shmaddr) shmdt(s.segment.shmaddr);
  if (s.gc) x.freeGC(s.display, s.gc);
  s = Shared{};
}

}  // namespace

uint32_t* MakeSharedPicture(SDL_Window* window, int width, int height, int& pitch) {
  DropSharedPicture();
  const Xlib& x = LoadedXlib();
  const Xext& ext = LoadedXext();
  // Made in place: the X image keeps the address of its segment's description.
  Shared& s = g_shared;
  if (!ext.query || !x.sync || !x.attributes || !x.createGC || !x.freeGC || !x.errorHandler ||
      width <= 0 || height <= 0 || !X11Of(window, s.display, s.window) || !ext.query(s.display)) {
    s = Shared{};
    return nullptr;
  }
  // Only where each pixel is laid as the back buffer holds it, as in the window's pixels that SDL
  // shows otherwise: 32 bits, red, green and blue in the bytes the back buffer keeps them in, the
  // fourth byte not shown (a window of depth 32 would show the back buffer's alpha).
  XWindowAttributes attributes{};
  if (x.attributes(s.display, s.window, &attributes) == 0 || attributes.depth != 24 ||
      !attributes.visual ||
      (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor) ||
      attributes.visual->red_mask != 0xFF0000ul || attributes.visual->green_mask != 0xFF00ul ||
      attributes.visual->blue_mask != 0xFFul) {
    s = Shared{};
    return nullptr;
  }
  s.image = ext.create(s.display, attributes.visual, 24, ZPixmap, nullptr, &s.segment,
                       static_cast<unsigned>(width), static_cast<unsigned>(height));
  const bool littleEndian = SDL_BYTEORDER == SDL_LIL_ENDIAN;
  if (!s.image || s.image->bits_per_pixel != 32 ||
      s.image->byte_order != (littleEndian ? LSBFirst : MSBFirst) ||
      s.image->bytes_per_line < width * 4) {
    Release(s);
    return nullptr;
  }
  s.segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(s.image->bytes_per_line) * height,
                           IPC_CREAT | 0600);
  if (s.segment.shmid < 0) {
    Release(s);
    return nullptr;
  }
  void* memory = shmat(s.segment.shmid, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(s.segment.shmid, IPC_RMID, nullptr);
    Release(s);
    return nullptr;
  }
  s.segment.shmaddr = s.image->data = static_cast<char*>(memory);
  s.segment.readOnly = True;
  g_refused = false;
  const auto before = x.errorHandler(RefuseAttach);
  const bool attached = ext.attach(s.display, &s.segment) != 0;
  x.sync(s.display, False);
  x.errorHandler(before);
  // Marked for removal at once: it goes when both the game and the X server have let it go,
  // however the game ends.
  shmctl(s.segment.shmid, IPC_RMID, nullptr);
  if (!attached || g_refused) {
    s.image->data = nullptr;
    XDestroyImage(s.image);
    s.image = nullptr;
    Release(s);
    return nullptr;
  }
  s.gc = x.createGC(s.display, s.window, 0, nullptr);
  if (!s.gc) {
    Release(s);
    return nullptr;
  }
  s.width = width;
  s.height = height;
  pitch = s.image->bytes_per_line;
  return reinterpret_cast<uint32_t*>(memory);
}

bool ShowSharedPicture() {
  Shared& s = g_shared;
  if (!s.image) return false;
  LoadedXext().put(s.display, s.window, s.gc, s.image, 0, 0, 0, 0, static_cast<unsigned>(s.width),
                   static_cast<unsigned>(s.height), False);
  // The X server has read the picture before the next frame draws over it.
  LoadedXlib().sync(s.display, False);
  return true;
}

void DropSharedPicture() {
  if (g_shared.image) Release(g_shared);
}

#else
// Not on X11: the picture is shown through SDL.
uint32_t* MakeSharedPicture(SDL_Window*, int, int, int&) { return nullptr; }
bool ShowSharedPicture() { return false; }
void DropSharedPicture() {}
#endif

}  // namespace platform_internal
