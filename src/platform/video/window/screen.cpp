// The screen: its state, the display modes and graphics drivers, the screen opened and closed,
// the frame shown and paced, and what headless runs ask of it. (The renderer chosen for its
// window: renderer_choice.cpp; the back buffer shown and read: back_buffer.cpp.)
#include "platform/video/graphics.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/clock/run_mode.h"
#include "platform/common/app_identity.h"
#include "platform/common/program_ending.h"
#include "platform/video/draw_state.h"
#include "platform/video/window/game_window.h"
#include "platform/video/window/headless_screen.h"
#include "platform/video/window/window_internal.h"

using namespace screen_state;

namespace {

Screen g_screen;
// What the drawing does at the back buffer's moments (SetDrawingHooks).
DrawingHooks g_drawing;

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

void DestroyScreen() {
  if (g_screen.windowId != 0) platform_internal::TakeOverX11Resizes(nullptr, nullptr);
  // What the drawing left waiting goes with the back buffer it was for.
  if (g_drawing.drop) g_drawing.drop(g_screen.renderer != nullptr);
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

// ---- The screen's state ------------------------------------------------------------------------

namespace screen_state {

Screen& TheScreen() { return g_screen; }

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

void ApplyClip() {
  if (!g_screen.renderer) return;
  // The run was summed inside the old clip, and is laid through it.
  SettleDrawing();
  SDL_Rect view = ViewRect();
  if (view.x == 0 && view.y == 0 && view.w == ScreenW() && view.h == ScreenH()) {
    SDL_RenderSetClipRect(g_screen.renderer, nullptr);
  } else if (view.w > 0 && view.h > 0) {
    SDL_RenderSetClipRect(g_screen.renderer, &view);
  }
}

void SetDrawingHooks(const DrawingHooks& hooks) { g_drawing = hooks; }

void SettleDrawing() {
  if (g_drawing.settle) g_drawing.settle();
}

}  // namespace screen_state

namespace gfx {

int Generation() { return g_screen.generation; }
bool SoftwareRenderer() { return g_screen.softwareRenderer; }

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
  if (g_screen.windowId != 0) g_screen.xConnection = platform_internal::X11Connection(g_screen.window);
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

void Flip(int sync) {
  SettleDrawing();
  if (BackBufferMade() && !headless::SkippingPixels()) {
    OutsideTheGame waiting;
    game_window::KeepWindowWithinDisplays();
    const SDL_FRect box = gfx::ShowBackBuffer(g_screen.renderer, g_screen.backBuffer, nullptr);
    if (g_drawing.frameShown) g_drawing.frameShown(box);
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
  g_nextFrameMs = 0.0;
  g_screen.xConnection = -1;
  g_screen.offScreen = false;
  g_screen.closedForTheEnd = false;
  headless::ResetModeList();
}

}  // namespace game_window
