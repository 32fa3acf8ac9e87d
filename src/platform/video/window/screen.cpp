// The screen: its window, renderer and back buffer, display modes, and the frame shown and paced.
#include "platform/video/graphics.h"

#include <SDL.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/clock/run_mode.h"
#include "platform/common/app_identity.h"
#include "platform/common/program_ending.h"
#include "platform/video/drawing/draw_recorder.h"
#include "platform/video/drawing/draw_state.h"
#include "platform/video/drawing/light_run.h"
#include "platform/video/window/game_window.h"
#include "platform/video/window/headless_screen.h"
#include "platform/video/window/linear_stretch.h"
#include "platform/video/window/renderer_question.h"
#include "platform/video/window/window_internal.h"

using namespace screen_state;

// ---- The screen's state ------------------------------------------------------------------------

namespace screen_state {

namespace {
Screen g_screen;
}  // namespace

Screen& TheScreen() { return g_screen; }

}  // namespace screen_state

namespace gfx {

int Generation() { return g_screen.generation; }
bool SoftwareRenderer() { return g_screen.softwareRenderer; }

}  // namespace gfx

namespace {

GraphicsDriverPtr g_driver;
int g_driverFlags = 0;
int g_driverSelections = 0;
int g_graphicsCalls = 0;
int g_failGraphics = 0;

bool g_customModes = false;
std::vector<GraphicsMode> g_modes;

double g_nextFrameMs = 0.0;  // real-time pacing of Flip

const std::vector<GraphicsMode>& DefaultHeadlessModes() {
  static const std::vector<GraphicsMode> modes = {
      {640, 480, 32, 60}, {800, 600, 32, 60}, {1024, 768, 32, 60}, {1280, 720, 32, 60}};
  return modes;
}

// The modes of the display: every full-screen mode SDL lists, plus 800 x 600 x 32, which desktop
// full screen can always show by scaling the picture.
std::vector<GraphicsMode> DisplayModes() {
  if (headless::Enabled()) return g_customModes ? g_modes : DefaultHeadlessModes();
  std::vector<GraphicsMode> modes;
  platform_internal::EnsureVideo();
  if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetNumVideoDisplays() < 1) return modes;
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode dm;
    if (SDL_GetDisplayMode(0, i, &dm) != 0) continue;
    int depth = SDL_BYTESPERPIXEL(dm.format) == 4 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(dm.format));
    GraphicsMode m{dm.w, dm.h, depth, dm.refresh_rate};
    bool seen = std::any_of(modes.begin(), modes.end(), [&](const GraphicsMode& o) {
      return o.width == m.width && o.height == m.height && o.depth == m.depth && o.hertz == m.hertz;
    });
    if (!seen) modes.push_back(m);
  }
  bool has800 = std::any_of(modes.begin(), modes.end(), [](const GraphicsMode& o) {
    return o.width == 800 && o.height == 600 && o.depth == 32;
  });
  if (!has800) modes.push_back({800, 600, 32, 60});
  return modes;
}

}  // namespace

namespace screen_state {

int ScreenW() { return g_screen.graphics ? g_screen.graphics->width : 0; }
int ScreenH() { return g_screen.graphics ? g_screen.graphics->height : 0; }
bool BackBufferMade() {
  return g_screen.renderer && (g_screen.backBuffer || g_screen.backSurface);
}

// The viewport as a rectangle inside the screen (may be empty).
SDL_Rect ViewRect() {
  const gfx::DrawState& state = gfx::State();
  int sw = ScreenW(), sh = ScreenH();
  if (state.fullViewport) return SDL_Rect{0, 0, sw, sh};
  int x0 = std::max(state.viewX, 0), y0 = std::max(state.viewY, 0);
  int x1 = std::min(state.viewX + std::max(state.viewW, 0), sw);
  int y1 = std::min(state.viewY + std::max(state.viewH, 0), sh);
  return SDL_Rect{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// Where the back buffer lands in the window's output: scaled to fit, centred, bars around.
SDL_FRect Letterbox(int outW, int outH) {
  int sw = std::max(ScreenW(), 1), sh = std::max(ScreenH(), 1);
  float scale = std::min(static_cast<float>(outW) / sw, static_cast<float>(outH) / sh);
  float w = sw * scale, h = sh * scale;
  return SDL_FRect{(outW - w) / 2.0f, (outH - h) / 2.0f, w, h};
}

void ApplyClip() {
  if (!g_screen.renderer) return;
  // The run was summed inside the old clip, and is laid through it.
  gfx::EndLightRun();
  SDL_Rect view = ViewRect();
  if (view.x == 0 && view.y == 0 && view.w == ScreenW() && view.h == ScreenH()) {
    SDL_RenderSetClipRect(g_screen.renderer, nullptr);
  } else if (view.w > 0 && view.h > 0) {
    SDL_RenderSetClipRect(g_screen.renderer, &view);
  }
}

}  // namespace screen_state

namespace {

void DestroyScreen() {
  if (g_screen.windowId != 0) platform_internal::TakeOverX11Resizes(nullptr, nullptr);
  // A clear left waiting goes with the back buffer it was for.
  gfx::ForgetClear();
  gfx::TheLightRun().Drop(g_screen.renderer != nullptr);
  gfx::TheQuadBlender().Drop(g_screen.renderer != nullptr);
  g_screen.softwareRenderer = false;
  if (g_screen.backBuffer) SDL_DestroyTexture(g_screen.backBuffer);
  if (g_screen.renderer) SDL_DestroyRenderer(g_screen.renderer);
  // The pixels the renderer drew into go after it, and the X server's hold on them before the
  // window.
  if (g_screen.backSurface) SDL_FreeSurface(g_screen.backSurface);
  platform_internal::DropSharedPicture();
  if (g_screen.window) SDL_DestroyWindow(g_screen.window);
  g_screen.backBuffer = nullptr;
  g_screen.backSurface = nullptr;
  g_screen.renderer = nullptr;
  g_screen.window = nullptr;
  g_screen.windowId = 0;
  // Textures of the old renderer are gone with it.
  ++g_screen.generation;
}

// ---- The renderer ------------------------------------------------------------------------------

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
  g_screen.backSurface =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = g_screen.backSurface ? SDL_CreateSoftwareRenderer(g_screen.backSurface) : nullptr;
  if (!renderer) {
    if (g_screen.backSurface) SDL_FreeSurface(g_screen.backSurface);
    g_screen.backSurface = nullptr;
    platform_internal::DropSharedPicture();
  }
  return renderer;
}

SDL_Renderer* MakeRenderer(SDL_Window* window, int width, int height) {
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
void ReportScreen(SDL_Renderer* renderer, int width, int height) {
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

void PaceFrame() {
  int hz = (g_screen.graphics && g_screen.graphics->hertz > 0) ? g_screen.graphics->hertz : 60;
  double period = 1000.0 / hz;
  double now = static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 /
               static_cast<double>(SDL_GetPerformanceFrequency());
  if (g_nextFrameMs <= 0.0 || now > g_nextFrameMs + 4 * period) g_nextFrameMs = now;
  if (g_nextFrameMs > now) SDL_Delay(static_cast<Uint32>(g_nextFrameMs - now));
  g_nextFrameMs += period;
}

}  // namespace

// ---- The back buffer shown ---------------------------------------------------------------------

namespace gfx {

bool StretchInto(SDL_Surface* surface, const SDL_Rect& to, const uint32_t* pixels, int pitch,
                 int width, int height, LinearStretch& stretch) {
  if (!surface || !surface->pixels || surface->format->BytesPerPixel != 4 || to.w <= 0 ||
      to.h <= 0 || to.x < 0 || to.y < 0 || to.x + to.w > surface->w || to.y + to.h > surface->h ||
      width <= 0 || height <= 0 || SDL_MUSTLOCK(surface))
    return false;
  if (!stretch.PreparedFor(width, height, to.w, to.h)) stretch.Prepare(width, height, to.w, to.h);
  auto* corner = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(to.y) * surface->pitch +
                 static_cast<size_t>(to.x) * 4;
  stretch.Stretch(pixels, pitch, reinterpret_cast<uint32_t*>(corner), surface->pitch);
  // The bars around it, black as SDL's clear makes them.
  const Uint32 black = SDL_MapRGBA(surface->format, 0, 0, 0, 255);
  const SDL_Rect bars[] = {{0, 0, surface->w, to.y},
                           {0, to.y + to.h, surface->w, surface->h - to.y - to.h},
                           {0, to.y, to.x, to.h},
                           {to.x + to.w, to.y, surface->w - to.x - to.w, to.h}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
  return true;
}

namespace {

// The back buffer's pixels read back for the stretch, and the stretch made for the window's size.
struct Stretched {
  std::vector<uint32_t> pixels;
  LinearStretch stretch;
};
Stretched& TheStretched() {
  static Stretched stretched;
  return stretched;
}

// The window's own pixels where the software renderer shows the back buffer, when they are 32-bit
// ARGB or X11's XRGB (the same layout, the byte of alpha not shown); null where they are not.
SDL_Surface* WindowPixels(SDL_Window* window) {
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface || surface->format->BytesPerPixel != 4) return nullptr;
  const SDL_PixelFormatEnum format = static_cast<SDL_PixelFormatEnum>(surface->format->format);
  return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888 ? surface : nullptr;
}
// The same for the window of `renderer`, with the size of its back buffer `backBuffer`.
SDL_Surface* WindowPixels(SDL_Renderer* renderer, SDL_Texture* backBuffer, int& width, int& height) {
  if (SDL_QueryTexture(backBuffer, nullptr, nullptr, &width, &height) != 0) return nullptr;
  return WindowPixels(SDL_RenderGetWindow(renderer));
}

// The back buffer's pixels read into `into` (ARGB, `pitch` bytes a row), the window's the target
// again afterwards.
bool ReadBackBuffer(SDL_Renderer* renderer, SDL_Texture* backBuffer, void* into, int pitch) {
  SDL_SetRenderTarget(renderer, backBuffer);
  const bool read =
      SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, into, pitch) == 0;
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_RenderFlush(renderer);
  return read;
}

// The software renderer's stretch of the back buffer to `box` of the window, made here instead
// of by SDL: the same pixels (linear_stretch.h) for a third less time, and where the window's
// pixels are stored otherwise than the back buffer's (X11's XRGB) without SDL's two conversions
// through surfaces of its own. The bars are cleared alone, not the window under the picture
// too. False, with nothing shown, where it cannot be done so (SDL draws it then).
bool ShowStretched(SDL_Renderer* renderer, SDL_Texture* backBuffer, const SDL_FRect& box) {
  int width = 0, height = 0;
  SDL_Surface* surface = WindowPixels(renderer, backBuffer, width, height);
  if (!surface) return false;
  Stretched& s = TheStretched();
  s.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  const int pitch = width * 4;
  return ReadBackBuffer(renderer, backBuffer, s.pixels.data(), pitch) &&
         StretchInto(surface, SoftwareCopyRect(box), s.pixels.data(), pitch, width, height,
                     s.stretch);
}

// A window of the back buffer's own size where the software renderer draws: the back buffer's
// rows read straight into the window's pixels (WindowPixels), instead of SDL's copy, which
// converts each pixel. False, with nothing shown, where it cannot be done so (SDL copies it then).
bool ShowWhole(SDL_Renderer* renderer, SDL_Texture* backBuffer) {
  int width = 0, height = 0;
  SDL_Surface* surface = WindowPixels(renderer, backBuffer, width, height);
  return surface && surface->pixels && surface->w == width && surface->h == height &&
         !SDL_MUSTLOCK(surface) && ReadBackBuffer(renderer, backBuffer, surface->pixels, surface->pitch);
}

// Whether the picture at `box` covers all of a window of `ow` x `oh` pixels.
bool CoversTheWindow(const SDL_FRect& box, int ow, int oh) {
  return box.x == 0.0f && box.y == 0.0f && box.w == static_cast<float>(ow) &&
         box.h == static_cast<float>(oh);
}

// The back buffer of the game's own (g_screen.backSurface, made only over the picture shared with the X
// server) shown in the window, at `at` or letterboxed: shown from the shared memory where it
// covers a window of the screen's size, otherwise stretched into the window's pixels as
// ShowStretched stretches it, read where it lies.
SDL_FRect ShowBackSurface(const SDL_FRect* at) {
  SDL_RenderFlush(g_screen.renderer);
  int ow = 0, oh = 0;
  SDL_GetWindowSize(g_screen.window, &ow, &oh);
  const SDL_FRect box = at ? *at : Letterbox(ow, oh);
  if (CoversTheWindow(box, ow, oh) && ow == ScreenW() && oh == ScreenH()) {
    platform_internal::ShowSharedPicture();
    return box;
  }
  const SDL_Surface& back = *g_screen.backSurface;
  if (StretchInto(WindowPixels(g_screen.window), SoftwareCopyRect(box),
                  static_cast<const uint32_t*>(back.pixels), back.pitch, back.w, back.h,
                  TheStretched().stretch))
    SDL_UpdateWindowSurface(g_screen.window);
  return box;
}

}  // namespace

SDL_FRect ShowBackBuffer(SDL_Renderer* renderer, SDL_Texture* backBuffer, const SDL_FRect* at) {
  if (g_screen.backSurface && renderer == g_screen.renderer) return ShowBackSurface(at);
  // The back buffer as the target on the way in: the software renderer's stretch reads it.
  const bool fromBackBuffer = SDL_GetRenderTarget(renderer) == backBuffer;
  // The window's size, not the back buffer's: while a target is set, SDL answers its size.
  SDL_SetRenderTarget(renderer, nullptr);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  const SDL_FRect box = at ? *at : Letterbox(ow, oh);
  // The dummy display of a headless run shows its window to no one: the copy into it and the
  // present would be a pass over every pixel for nothing (the back buffer is what is captured).
  if (headless::DummyVideo()) return box;
  // A window of the screen's own size shows the back buffer pixel for pixel: all of the window
  // is copied over, and each pixel is its texel, so neither the clear nor filtering is needed.
  // Both cost a pass over every pixel where an OpenGL driver draws on the CPU. The software
  // renderer also copies over every pixel of a window of the screen's shape (1024 x 768), where
  // there are no bars to clear.
  const bool covered = CoversTheWindow(box, ow, oh);
  const bool whole = covered && ow == ScreenW() && oh == ScreenH();
  if (g_screen.softwareRenderer && fromBackBuffer &&
      (whole ? ShowWhole(renderer, backBuffer) : ShowStretched(renderer, backBuffer, box))) {
    SDL_RenderPresent(renderer);
    return box;
  }
  if (!whole && !(covered && g_screen.softwareRenderer)) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
  }
  const SDL_ScaleMode scale = whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
  SDL_ScaleMode current = SDL_ScaleModeLinear;
  if (SDL_GetTextureScaleMode(backBuffer, &current) != 0 || current != scale)
    SDL_SetTextureScaleMode(backBuffer, scale);
  SDL_RenderCopyF(renderer, backBuffer, nullptr, &box);
  SDL_RenderPresent(renderer);
  return box;
}

}  // namespace gfx

// ---- Drivers and modes ---------------------------------------------------------------------------

GraphicsDriverPtr GLDriver2D() {
  static const GraphicsDriverPtr driver = std::make_shared<TGraphicsDriver>();
  return driver;
}

void SetGraphicsDriver(const GraphicsDriverPtr& driver, int defaultFlags) {
  ++g_driverSelections;
  g_driver = driver;
  g_driverFlags = defaultFlags;
}

GraphicsDriverPtr GetGraphicsDriver() {
  if (!g_driver) g_driver = GLDriver2D();
  return g_driver;
}

int CountGraphicsModes() { return static_cast<int>(DisplayModes().size()); }

void GetGraphicsMode(int index, int& width, int& height, int& depth, int& hertz) {
  std::vector<GraphicsMode> modes = DisplayModes();
  if (index < 0 || index >= static_cast<int>(modes.size())) {
    width = height = depth = hertz = 0;
    return;
  }
  const GraphicsMode& m = modes[static_cast<size_t>(index)];
  width = m.width;
  height = m.height;
  depth = m.depth;
  hertz = m.hertz;
}

// ---- The screen --------------------------------------------------------------------------------

GraphicsPtr Graphics(int width, int height, int depth, int hertz, int flags) {
  ++g_graphicsCalls;
  EndGraphics();
  if (g_failGraphics > 0) {
    --g_failGraphics;
    return nullptr;
  }
  if (width <= 0 || height <= 0) return nullptr;
  platform_internal::EnsureVideo();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;

  Uint32 windowFlags = SDL_WINDOW_SHOWN;
  SDL_Rect place{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
                 width, height};
  SDL_Rect usable{};
  if (depth == 0 && UsableArea(usable)) {
    // A window larger than the desktop's usable area is made smaller to fit on it with room for
    // a window manager's frame (a title bar above, thin borders). The place asked for is the
    // frame's corner (as window managers take it, the frame known only once the window shows),
    // the frame centred on the area. A window that fits as it is stays as it was: on a desktop
    // of the game's own size without a window manager it fills the screen.
    constexpr int kFrameTop = 32, kFrameSide = 4;
    const int roomW = usable.w - 2 * kFrameSide, roomH = usable.h - kFrameTop - kFrameSide;
    if ((width > usable.w || height > usable.h) && roomW > 0 && roomH > 0) {
      FitInto(place.w, place.h, roomW, roomH);
      place.x = usable.x + (roomW - place.w) / 2;
      place.y = usable.y + (roomH - place.h) / 2;
    }
  }
  if (depth != 0) {
    windowFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The full-screen window is made where and as large as the desktop itself. Asked for at the
    // screen's size, it would cover the desktop only once a window manager enlarged it: with
    // none, the window stays 800 x 600 while SDL takes it for the desktop's size, so the
    // letterboxed picture came out cropped and zoomed and the pointer off by the bars' width.
    SDL_Rect desktop;
    if (SDL_GetDisplayBounds(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) place = desktop;
  }
  std::string title = ToUtf8(AppTitle);
  g_screen.window = SDL_CreateWindow(title.c_str(), place.x, place.y, place.w, place.h, windowFlags);
  if (!g_screen.window) return nullptr;
  g_screen.fitFramesLeft = 0;
  if (depth == 0 && usable.w > 0 && !FitFramedWindow(g_screen.window, usable)) {
    g_screen.fitUsable = usable;
    g_screen.fitFramesLeft = kFitFrameFrames;
  }
  g_screen.renderer = MakeRenderer(g_screen.window, width, height);
  // Taken after the renderer: an OpenGL renderer makes the X window anew.
  g_screen.windowId = platform_internal::X11WindowId(g_screen.window);
  if (g_screen.windowId != 0) platform_internal::TakeOverX11Resizes(g_screen.window, FitWithinDisplays);
  if (g_screen.renderer && !g_screen.backSurface) {
    g_screen.backBuffer = SDL_CreateTexture(g_screen.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     width, height);
  }
  if (!BackBufferMade()) {
    DestroyScreen();
    return nullptr;
  }
  ++g_screen.generation;
  SDL_RendererInfo info{};
  g_screen.softwareRenderer =
      SDL_GetRendererInfo(g_screen.renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (g_screen.backBuffer) {
    SDL_SetTextureScaleMode(g_screen.backBuffer, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(g_screen.backBuffer, SDL_BLENDMODE_NONE);
  }

  auto graphics = std::make_shared<TGraphics>();
  graphics->width = width;
  graphics->height = height;
  graphics->depth = depth;
  graphics->hertz = hertz;
  graphics->flags = flags | g_driverFlags;
  g_screen.graphics = graphics;
  g_nextFrameMs = 0.0;

  SDL_SetRenderTarget(g_screen.renderer, g_screen.backBuffer);
  SDL_SetRenderDrawBlendMode(g_screen.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(g_screen.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_screen.renderer);
  ApplyClip();
  ReportScreen(g_screen.renderer, width, height);
  return graphics;
}

void EndGraphics() {
  if (!g_screen.window && !g_screen.renderer && !g_screen.graphics) return;
  DestroyScreen();
  g_screen.graphics = nullptr;
}

GraphicsPtr CurrentGraphics() { return g_screen.graphics; }
int GraphicsWidth() { return ScreenW(); }
int GraphicsHeight() { return ScreenH(); }

void Cls() {
  SDL_Renderer* r = gfx::BeginDraw();
  if (!r) return;
  const gfx::DrawState& state = gfx::State();
  const SDL_Color colour{gfx::Clamp255(state.clsR), gfx::Clamp255(state.clsG),
                         gfx::Clamp255(state.clsB), 255};
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, colour.r, colour.g, colour.b, 255);
  SDL_Rect view = ViewRect();
  if (view.w == ScreenW() && view.h == ScreenH()) {
    if (drawrec::hooks::recording) drawrec::hooks::Clear(r, nullptr);
    // Most screens then copy a background over all of it.
    gfx::ClearLater(colour);
  } else {
    // Only the viewport is cleared.
    if (drawrec::hooks::recording) drawrec::hooks::Clear(r, &view);
    SDL_RenderFillRect(r, &view);
  }
}

void SetClsColor(int r, int g, int b) {
  gfx::DrawState& state = gfx::State();
  state.clsR = std::clamp(r, 0, 255);
  state.clsG = std::clamp(g, 0, 255);
  state.clsB = std::clamp(b, 0, 255);
}

void Flip(int sync) {
  gfx::EndLightRun();
  if (BackBufferMade() && !headless::SkippingPixels()) {
    OutsideTheGame waiting;
    game_window::KeepWindowWithinDisplays();
    const SDL_FRect box = gfx::ShowBackBuffer(g_screen.renderer, g_screen.backBuffer, nullptr);
    drawrec::hooks::Present(box);
    SDL_SetRenderTarget(g_screen.renderer, g_screen.backBuffer);
    ApplyClip();
  }
  if (g_screen.fitFramesLeft > 0 && g_screen.window) {
    if (FitFramedWindow(g_screen.window, g_screen.fitUsable)) g_screen.fitFramesLeft = 0;
    else --g_screen.fitFramesLeft;
  }
  if (sync != 0 && !headless::Enabled()) PaceFrame();
  ++g_screen.flips;
  CountFrameShown();
}

// ---- Headless services -------------------------------------------------------------------------

namespace headless {

PixmapPtr CaptureBackBuffer() {
  if (!BackBufferMade()) return nullptr;
  return GrabPixmap(0, 0, ScreenW(), ScreenH());
}

bool CaptureBackBufferPNG(const std::string& path) {
  PixmapPtr pixmap = CaptureBackBuffer();
  return pixmap && SavePixmapPNG(pixmap, path);
}

void SetModeList(const std::vector<GraphicsMode>& modes) {
  g_customModes = true;
  g_modes = modes;
}

void ResetModeList() {
  g_customModes = false;
  g_modes.clear();
}

void FailGraphics(int count) { g_failGraphics = std::max(count, 0); }
int GraphicsCalls() { return g_graphicsCalls; }
int DriverSelections() { return g_driverSelections; }

}  // namespace headless

namespace game_window {

void RestartScreen() {
  EndGraphics();
  gfx::State() = gfx::DrawState{};
  g_driver = nullptr;
  g_driverFlags = 0;
  g_driverSelections = 0;
  g_graphicsCalls = 0;
  g_failGraphics = 0;
  headless::ResetModeList();
}

}  // namespace game_window
