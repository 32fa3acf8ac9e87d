// The renderer chosen for a new window: SDL's own first choice, or its software renderer where
// that draws the game better, drawing into pixels shared with the X server where it can; and the
// choice reported for the test of the game in a desktop's window.
#include <SDL.h>
#include <malloc.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/clock/run_mode.h"
#include "platform/common/app_identity.h"
#include "platform/video/window/renderer_question.h"
#include "platform/video/window/window_internal.h"

using namespace screen_state;

namespace {

// An OpenGL driver that draws on the CPU (Mesa's llvmpipe: what a desktop without a graphics
// driver has) takes and frees tens of megabytes in 64 KB blocks every frame of a busy scene.
// glibc's malloc gives the top of the heap back to the system whenever that much lies free there,
// and the next frame faults every page of it in again: in the busiest scene that cost three times
// the drawing itself (160 ms a frame against 55). So the heap keeps what it has taken (its peak
// is the same either way), and blocks up to 32 MB come from it, as glibc's own adjustment would
// have them (setting a threshold turns that adjustment off).
void KeepHeapForTheDriver() {
  static bool done = false;
  if (done) return;
  done = true;
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

// Why the game chose the renderer it did, where it chose against SDL's own first choice; empty
// otherwise. For the screen report.
std::string g_rendererWhy;

// SDL takes its first accelerated renderer, OpenGL on X11, and calls it accelerated even where
// Mesa draws it on the processor (llvmpipe: virtual machines, remote desktops, a laptop whose
// graphics driver is missing). There the software renderer draws every scene in about a quarter
// of the processor time, and opens the first frame in half the time and a fifth of the memory:
// it is taken instead, and so it is where the machine has no graphics device at all (nothing is
// asked then), and where the question got no answer in time (a libGL that hangs): software always
// opens, and draws the game within its frames. A player's SDL_RENDER_DRIVER (or SDL's hint of it)
// names the renderer and always wins. The question is asked once: the answer is the machine's.
// MIRETHORN_DEVICES names another folder than /dev to look for graphics devices in; only the
// tests set it.
bool SoftwareDrawsBetter(SDL_Window* window) {
  using platform_internal::RendererAnswer;
  static bool asked = false;
  static RendererAnswer answer = RendererAnswer::kOnADevice;
  static std::string device;
  if (!asked) {
    const char* devices = getenv("MIRETHORN_DEVICES");
    const std::string folder =
        AppFile.empty() ? "." : std::filesystem::path(AppFile).parent_path().string();
    answer = platform_internal::AskRenderer(
        platform_internal::X11DisplayName(window),
        folder + "/" + platform_internal::kRendererQuestionHelper,
        devices && *devices ? devices : "/dev", device);
    // A question a signal cut short is asked again should the program go on.
    asked = answer != RendererAnswer::kEnding;
  }
  switch (answer) {
    case RendererAnswer::kOnTheProcessor:
      g_rendererWhy = "OpenGL draws on the processor here: " + device;
      return true;
    case RendererAnswer::kNoDevice:
      g_rendererWhy = "no graphics device here";
      return true;
    case RendererAnswer::kNoAnswer:
      g_rendererWhy = "OpenGL's renderer did not answer in time";
      return true;
    case RendererAnswer::kEnding:
      return true;
    case RendererAnswer::kOnADevice:
      break;
  }
  return false;
}

// SDL's software renderer drawing into a back buffer of the game's own in memory the X server
// shares with the game, and shows from there: a frame shown in a window of the screen's size
// copies no pixel on the game's side (SDL's renderer of the window would draw into a texture of
// its own, which the show then copies whole into the window's pixels, a pass over the screen
// every frame). Null, with nothing made, where the X server shares no memory with the game or
// shows its pixels otherwise (SDL's renderer of the window draws there).
SDL_Renderer* SharedPictureRenderer(SDL_Window* window, int width, int height) {
  int pitch = 0;
  uint32_t* pixels = platform_internal::MakeSharedPicture(window, width, height, pitch);
  if (!pixels) return nullptr;
  SDL_Surface*& back = TheScreen().backSurface;
  back = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch,
                                            SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = back ? SDL_CreateSoftwareRenderer(back) : nullptr;
  if (!renderer) {
    if (back) SDL_FreeSurface(back);
    back = nullptr;
    platform_internal::DropSharedPicture();
  }
  return renderer;
}

}  // namespace

SDL_Renderer* screen_state::MakeRenderer(SDL_Window* window, int width, int height) {
  SDL_Renderer* renderer = nullptr;
  g_rendererWhy.clear();
  // The software renderer draws into the window's own surface, or into the game's shared pixels
  // (SharedPictureRenderer), which are stretched into it for a window of another size than the
  // screen's. Unless told otherwise, SDL on X11 shows that surface through an OpenGL renderer as a
  // texture of its own, and the picture is drawn twice: once by SDL's blitters and once more by
  // the OpenGL driver (on a machine without a graphics card, on the CPU), with the driver's
  // libraries loaded for it. The surface goes to the window straight. A player's own setting of
  // the hint in the environment still wins; an accelerated renderer never uses the window's
  // surface.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool named = asked && *asked;
  // SDL's software renderer asked by its name draws into the game's shared pixels too.
  const bool software = named && SDL_strcasecmp(asked, "software") == 0;
  if (!headless::DummyVideo() && !software && (named || !SoftwareDrawsBetter(window))) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer) {
      SDL_RendererInfo info{};
      if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED))
        KeepHeapForTheDriver();
    }
  }
  if (!renderer && (!named || software) && !headless::DummyVideo())
    renderer = SharedPictureRenderer(window, width, height);
  if (!renderer) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  return renderer;
}

// With the environment variable MIRETHORN_SCREEN_FILE set, every screen opened adds a line to
// that file: the SDL renderer's name, "accelerated" or "software", and the size, then in
// brackets why the game chose the software renderer where it did so over SDL's own choice. The
// test of the game in a desktop's window reads it; a player never sets it.
void screen_state::ReportScreen(SDL_Renderer* renderer, int width, int height) {
  const char* path = getenv("MIRETHORN_SCREEN_FILE");
  if (!path || !*path) return;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s %s %d x %d%s%s%s\n", info.name ? info.name : "?",
                 info.flags & SDL_RENDERER_ACCELERATED ? "accelerated" : "software", width, height,
                 g_rendererWhy.empty() ? "" : " (", g_rendererWhy.c_str(),
                 g_rendererWhy.empty() ? "" : ")");
    std::fclose(f);
  }
}
