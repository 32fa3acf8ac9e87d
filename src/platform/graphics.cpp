// The screen (one SDL window and renderer drawing into an off-screen back buffer), display
// modes, the global drawing state, shapes, and reading the back buffer.
#include "platform/graphics.h"

#include <SDL.h>
#include <dlfcn.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/errors.h"
#include "platform/draw_recorder.h"
#include "platform/graphics_internal.h"
#include "platform/headless.h"
#include "platform/internal.h"
#include "platform/light_run.h"
#include "platform/linear_stretch.h"
#include "platform/renderer_question.h"
#include "platform/system.h"

namespace {

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_backBuffer = nullptr;
int g_generation = 0;
// The renderer draws on the processor with SDL's own blitters: runs of light are summed.
bool g_softwareRenderer = false;
GraphicsPtr g_graphics;

GraphicsDriverPtr g_driver;
int g_driverFlags = 0;
int g_driverSelections = 0;
int g_graphicsCalls = 0;
int g_failGraphics = 0;

bool g_customModes = false;
std::vector<GraphicsMode> g_modes;

double g_nextFrameMs = 0.0;  // real-time pacing of Flip

bool g_displayLost = false;
// The X server opened but had no screen switched on (a shut lid, an unplugged monitor): nothing
// shown on it can be seen.
bool g_displayDark = false;
// The X window of the game's window (0: none, or not on X11), and whether another program has
// destroyed it. Read by the X error handler, on whichever thread met the error.
std::atomic<unsigned long> g_windowId{0};
std::atomic<bool> g_windowGone{false};

gfx::DrawState g_state;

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

int ScreenW() { return g_graphics ? g_graphics->width : 0; }
int ScreenH() { return g_graphics ? g_graphics->height : 0; }

// The viewport as a rectangle inside the screen (may be empty).
SDL_Rect ViewRect() {
  int sw = ScreenW(), sh = ScreenH();
  if (g_state.fullViewport) return SDL_Rect{0, 0, sw, sh};
  int x0 = std::max(g_state.viewX, 0), y0 = std::max(g_state.viewY, 0);
  int x1 = std::min(g_state.viewX + std::max(g_state.viewW, 0), sw);
  int y1 = std::min(g_state.viewY + std::max(g_state.viewH, 0), sh);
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
  if (!g_renderer) return;
  // The run was summed inside the old clip, and is laid through it.
  gfx::EndLightRun();
  SDL_Rect view = ViewRect();
  if (view.x == 0 && view.y == 0 && view.w == ScreenW() && view.h == ScreenH()) {
    SDL_RenderSetClipRect(g_renderer, nullptr);
  } else if (view.w > 0 && view.h > 0) {
    SDL_RenderSetClipRect(g_renderer, &view);
  }
}

void DestroyScreen() {
  if (g_windowId != 0) platform_internal::TakeOverX11Resizes(nullptr, nullptr);
  gfx::TheLightRun().Drop(g_renderer != nullptr);
  gfx::TheQuadBlender().Drop(g_renderer != nullptr);
  g_softwareRenderer = false;
  if (g_backBuffer) SDL_DestroyTexture(g_backBuffer);
  if (g_renderer) SDL_DestroyRenderer(g_renderer);
  if (g_window) SDL_DestroyWindow(g_window);
  g_backBuffer = nullptr;
  g_renderer = nullptr;
  g_window = nullptr;
  g_windowId = 0;
  // Textures of the old renderer are gone with it.
  ++g_generation;
}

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

SDL_Renderer* MakeRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = nullptr;
  g_rendererWhy.clear();
  // The software renderer draws into the window's own surface. Unless told otherwise, SDL on X11
  // shows that surface through an OpenGL renderer as a texture of its own, and the picture is
  // drawn twice: once by SDL's blitters and once more by the OpenGL driver (on a machine without
  // a graphics card, on the CPU), with the driver's libraries loaded for it. The surface goes to
  // the window straight. A player's own setting of the hint in the environment still wins; an
  // accelerated renderer never uses the window's surface.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool named = asked && *asked;
  if (!headless::DummyVideo() && (named || !SoftwareDrawsBetter(window))) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer) {
      SDL_RendererInfo info{};
      if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED))
        KeepHeapForTheDriver();
    }
  }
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
  int hz = (g_graphics && g_graphics->hertz > 0) ? g_graphics->hertz : 60;
  double period = 1000.0 / hz;
  double now = static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 /
               static_cast<double>(SDL_GetPerformanceFrequency());
  if (g_nextFrameMs <= 0.0 || now > g_nextFrameMs + 4 * period) g_nextFrameMs = now;
  if (g_nextFrameMs > now) SDL_Delay(static_cast<Uint32>(g_nextFrameMs - now));
  g_nextFrameMs += period;
}

Uint8 Clamp255(int v) { return static_cast<Uint8>(std::clamp(v, 0, 255)); }

// A shape in the drawing state's colour: the renderer ready with colour and blend, or null.
SDL_Renderer* BeginShape() {
  SDL_Renderer* r = gfx::BeginDraw();
  if (!r) return nullptr;
  gfx::BlendSetup b = gfx::CurrentBlend(false);
  if (b.skip) return nullptr;
  SDL_SetRenderDrawBlendMode(r, b.mode);
  SDL_SetRenderDrawColor(r, b.color.r, b.color.g, b.color.b, b.color.a);
  return r;
}

// The most points of a filled shape (an oval's): its triangles are made on the stack.
constexpr int kMostFanPoints = 180;

// A filled shape given by points relative to the drawing position (handle already subtracted),
// drawn as a triangle fan after rotation, scale and origin.
void FillFan(const float* lx, const float* ly, int count, float x, float y) {
  SDL_Renderer* r = gfx::BeginDraw();
  if (!r || count < 3 || count > kMostFanPoints) return;
  gfx::BlendSetup b = gfx::CurrentBlend(false);
  if (b.skip) return;
  SDL_SetRenderDrawBlendMode(r, b.mode);
  SDL_Vertex verts[kMostFanPoints];
  for (int i = 0; i < count; ++i) {
    float tx, ty;
    gfx::Transform(lx[i], ly[i], tx, ty);
    verts[i].position = SDL_FPoint{x + g_state.originX + tx, y + g_state.originY + ty};
    verts[i].color = b.color;
    verts[i].tex_coord = SDL_FPoint{0, 0};
  }
  int indices[3 * (kMostFanPoints - 2)];
  int used = 0;
  for (int i = 1; i + 1 < count; ++i) {
    indices[used++] = 0;
    indices[used++] = i;
    indices[used++] = i + 1;
  }
  gfx::RenderTriangles(r, nullptr, nullptr, 0, -1, b.mode, verts, count, indices, used);
}

// Sutherland-Hodgman: the part of a convex polygon on the inner side of one edge of the view.
// `axis` 0 cuts on x, 1 on y; `keepBelow` keeps the side below `limit`.
std::vector<SDL_Vertex> CutPolygon(const std::vector<SDL_Vertex>& polygon, int axis, float limit,
                                   bool keepBelow) {
  auto coord = [axis](const SDL_Vertex& v) { return axis == 0 ? v.position.x : v.position.y; };
  auto inside = [&](const SDL_Vertex& v) { return keepBelow ? coord(v) <= limit : coord(v) >= limit; };
  auto lerp8 = [](Uint8 a, Uint8 b, float t) {
    return static_cast<Uint8>(std::lround(a + (static_cast<float>(b) - a) * t));
  };
  std::vector<SDL_Vertex> out;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const SDL_Vertex& p = polygon[i];
    const SDL_Vertex& q = polygon[(i + 1) % polygon.size()];
    const bool pIn = inside(p), qIn = inside(q);
    if (pIn) out.push_back(p);
    if (pIn == qIn) continue;
    // The point where the edge p-q crosses the limit; it lies on the limit exactly.
    const float t = (limit - coord(p)) / (coord(q) - coord(p));
    SDL_Vertex v;
    v.position.x = axis == 0 ? limit : p.position.x + (q.position.x - p.position.x) * t;
    v.position.y = axis == 1 ? limit : p.position.y + (q.position.y - p.position.y) * t;
    v.tex_coord.x = p.tex_coord.x + (q.tex_coord.x - p.tex_coord.x) * t;
    v.tex_coord.y = p.tex_coord.y + (q.tex_coord.y - p.tex_coord.y) * t;
    v.color = SDL_Color{lerp8(p.color.r, q.color.r, t), lerp8(p.color.g, q.color.g, t),
                        lerp8(p.color.b, q.color.b, t), lerp8(p.color.a, q.color.a, t)};
    out.push_back(v);
  }
  return out;
}

// ---- The X server's end ----

// Xlib calls this when the connection to the X server breaks (the server ended, the session
// closed), inside whatever X call met it: on the main thread, while events are polled or a frame
// is shown, so the game's state is whole. Xlib ends the program when it returns, and would lose
// the game in progress: the end hooks save it first. Nothing asks the display anything after
// this; a second loss met by an end hook ends the program at once.
int DisplayGone(void* /*display*/) {
  if (g_displayLost) _exit(kFailureStatus);
  g_displayLost = true;
  std::fflush(stdout);
  std::fprintf(stderr, "Mirethorn lost its display; the game in progress is saved.\n");
  RunEndHooks();
  std::fflush(stdout);
  std::fflush(stderr);
  // Not exit(): the objects it would destroy would talk to the display again.
  _exit(kFailureStatus);
}

// Xlib's report of a request the X server refused (XErrorEvent, whose layout is Xlib's ABI).
struct RefusedRequest {
  int type;
  void* display;
  unsigned long resourceid;
  unsigned long serial;
  unsigned char error_code;
  unsigned char request_code;
  unsigned char minor_code;
};
// The X protocol's codes of a window, or a drawable, that does not exist.
constexpr unsigned char kBadWindow = 3;
constexpr unsigned char kBadDrawable = 9;
// At most this many refusals of other kinds are told on standard error.
constexpr int kRefusalsTold = 8;

// Xlib calls this when the X server refuses a request; its default would print the refusal and
// end the program with status 1, losing the game in progress. A refusal because the game's own
// window no longer exists means that another program destroyed it (a window manager's or a
// session tool's close): that is a close request, answered as a closed window is, with the
// options and the game in progress saved. Any other refusal is told and the game goes on. No X
// call may be made here.
int RequestRefused(void* /*display*/, RefusedRequest* refused) {
  if (!refused) return 0;
  const unsigned long window = g_windowId.load();
  if (window != 0 && refused->resourceid == window &&
      (refused->error_code == kBadWindow || refused->error_code == kBadDrawable)) {
    if (!g_windowGone.exchange(true))
      std::fprintf(stderr,
                   "Mirethorn's window was destroyed by another program; the game in progress "
                   "is saved and the game ends.\n");
    return 0;
  }
  static int told = 0;
  if (told < kRefusalsTold) {
    ++told;
    std::fprintf(stderr,
                 "Mirethorn: the X server refused a request (error %d, request %d.%d, resource "
                 "0x%lx); the game goes on.\n",
                 refused->error_code, refused->request_code, refused->minor_code,
                 refused->resourceid);
  }
  return 0;
}

// Installed once SDL's X11 driver has opened its display (after anything SDL itself sets),
// through the libX11 that SDL has loaded: the game does not link it.
void CatchDisplayLoss() {
  static bool done = false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (done || !driver || std::strcmp(driver, "x11") != 0) return;
  done = true;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return;
  using IOErrorHandler = int (*)(void*);
  using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
  auto setIO = reinterpret_cast<SetIOErrorHandler>(dlsym(x11, "XSetIOErrorHandler"));
  if (setIO) setIO(DisplayGone);
  using ErrorHandler = int (*)(void*, RefusedRequest*);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  auto set = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler"));
  if (set) set(RequestRefused);
  // The library stays loaded for SDL; this handle is only a second count on it.
}

// Video drivers that show nothing: SDL falls back to them when no display can be opened.
bool ShowsNothing(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// ---- A window on a small desktop ----

// The part of the first display that windows may use (without panels); false when unknown.
bool UsableArea(SDL_Rect& area) {
  if (headless::DummyVideo()) return false;
  if (SDL_GetDisplayUsableBounds(0, &area) == 0 && area.w > 0 && area.h > 0) return true;
  return SDL_GetDisplayBounds(0, &area) == 0 && area.w > 0 && area.h > 0;
}

// A size made smaller, its shape kept, until it fits in room x roomHigh (as it is if it fits).
void FitInto(int& wide, int& high, int room, int roomHigh) {
  if (wide <= room && high <= roomHigh) return;
  const double scale = std::min(static_cast<double>(std::max(room, 1)) / wide,
                                static_cast<double>(std::max(roomHigh, 1)) / high);
  wide = std::max(1, static_cast<int>(wide * scale));
  high = std::max(1, static_cast<int>(high * scale));
}

// The frame is known only once the window manager has put it round the window, some frames
// after the window shows: the check runs at each Flip until then, for a few seconds at most.
SDL_Rect g_fitUsable{};  // the usable area the window was opened on
int g_fitFramesLeft = 0;  // frames the check still runs for (0: done)
constexpr int kFitFrameFrames = 180;

// Once the window manager has framed the window, the frame (title bar and borders) must fit on
// the usable area too: on a desktop of the game's own size the window fits but its title bar
// does not. The window is then made smaller and placed again, frame and all, on the area.
// True once done: the frame was known (and the window fitted to it where it did not fit).
bool FitFramedWindow(SDL_Window* window, const SDL_Rect& usable) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return false;
  if (top + left + bottom + right == 0) return false;  // no frame yet, or no window manager
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  if (x - left >= usable.x && y - top >= usable.y && x + w + right <= usable.x + usable.w &&
      y + h + bottom <= usable.y + usable.h)
    return true;
  const int roomW = usable.w - left - right, roomH = usable.h - top - bottom;
  if (roomW <= 0 || roomH <= 0) return true;
  FitInto(w, h, roomW, roomH);
  SDL_SetWindowSize(window, w, h);
  SDL_SetWindowPosition(window, usable.x + left + (roomW - w) / 2, usable.y + top + (roomH - h) / 2);
  return true;
}

}  // namespace

// ---- A window no larger than the displays ----

// Another program may make the window any size X allows, up to 32767 x 32767: a desktop without
// a window manager, or with one that ignores the window's fixed size, takes a tool's or a
// script's resize as asked. The driver's buffers follow the window (at 16000 x 16000 Mesa's held
// over 2 GB; the software renderer's window surface grows the same), while the picture gains
// nothing from a window larger than any display. The driver sizes its buffers by the X server's
// word whenever it next draws, whatever the game draws into, so a window shrunk back after it was
// drawn once at such a size is too late. On X11 without a window manager the game therefore takes
// the window's resizes over (see TakeOverX11Resizes): another program's resize reaches it as a
// request, and the window takes the size asked only once the game gives it, made no larger than
// the largest display. A window manager keeps the window's fixed size itself. Where one ignores
// it, another program holds the resizes, or the window is not on X11, wherever the game takes in
// the window's events, and again before a frame is shown, the window's size is asked of the X
// server itself (the events read may be behind it), and a window larger than the largest display
// is made no larger than it, side by side, and asked again, before anything is drawn. Either way
// the picture is letterboxed in the window as in any other size, and the window's own size comes
// back with the next window the game opens (a change of the screen mode).
namespace {

constexpr int kLargestSideUnknown = 8192;  // when no display tells its size
// A program that resizes the window again and again meets as many tries a frame.
constexpr int kFitTries = 4;
// How often the game looks whether a window manager has started or ended.
constexpr int32_t kManagerLookMs = 250;
uint32_t g_managerLooked = 0;  // SDL's ticks at the last look

// Flips shown so far, and the Flip at which the X server was last asked the window's size: it
// is asked once a frame at most (each ask is a round trip, a network's delay on a remote
// display), whether the events are taken in by the poll, by Flip or by both.
uint64_t g_flips = 0;
uint64_t g_sizeAskedAt = UINT64_MAX;

// The size `w` x `h` made no larger than the largest display; a full-screen window that is larger
// gets the display's own size and place (SDL leaves a full-screen window's size to the window
// manager). A window made smaller is also placed (`x`, `y`, on the desktop) wholly on the display
// it was over, or the first one: kept where it was, it could run off the screen, with the
// buttons near its edges out of reach. True when it had to be made smaller.
bool FitWithinDisplays(int& x, int& y, int& w, int& h) {
  int mostW = 0, mostH = 0;
  const int displays = SDL_GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    mostW = std::max(mostW, bounds.w);
    mostH = std::max(mostH, bounds.h);
  }
  if (mostW <= 0 || mostH <= 0) mostW = mostH = kLargestSideUnknown;
  if (w <= mostW && h <= mostH) return false;
  SDL_Rect display;
  if (g_window && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 &&
      SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(g_window), 0), &display) == 0) {
    w = std::min(display.w, mostW);
    h = std::min(display.h, mostH);
    x = display.x;
    y = display.y;
    return true;
  }
  w = std::min(w, mostW);
  h = std::min(h, mostH);
  // The display under the window's old centre.
  const SDL_Point centre{x + w / 2, y + h / 2};
  SDL_Rect on{0, 0, 0, 0};
  for (int i = 0; i < displays; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    if (on.w == 0 || SDL_PointInRect(&centre, &bounds)) on = bounds;
  }
  if (on.w > 0 && on.h > 0) {
    x = std::clamp(x, on.x, std::max(on.x, on.x + on.w - w));
    y = std::clamp(y, on.y, std::max(on.y, on.y + on.h - h));
  }
  return true;
}

}  // namespace

namespace platform_internal {

void KeepWindowWithinDisplays() {
  if (!g_window || headless::DummyVideo() || platform_internal::WindowGone()) return;
  SDL_PumpEvents();
  const uint32_t now = SDL_GetTicks();
  if (static_cast<int32_t>(now - g_managerLooked) >= kManagerLookMs) {
    g_managerLooked = now;
    platform_internal::LookAgainForAWindowManager();
  }
  // A window manager that has come frames the window: the frame must fit on the desktop too.
  if (platform_internal::TakeWindowManagerArrival() && g_graphics && g_graphics->depth == 0 &&
      UsableArea(g_fitUsable))
    g_fitFramesLeft = kFitFrameFrames;
  for (int tries = 0; tries < kFitTries; ++tries) {
    int x = 0, y = 0, w = 0, h = 0;
    bool placed = false;
    // After a resize of its own the game asks again: a program that resizes the window again
    // and again meets as many tries a frame.
    const bool mayAsk = g_sizeAskedAt != g_flips || tries > 0;
    if (platform_internal::X11WindowPlace(g_window, mayAsk, x, y, w, h, placed)) {
      if (mayAsk) g_sizeAskedAt = g_flips;
    } else {
      SDL_GetWindowSize(g_window, &w, &h);
    }
    if (!FitWithinDisplays(x, y, w, h)) return;
    // Through X where the window is on X11, which has done it once this returns; SDL takes the
    // new size in with the events that follow, before the frame is drawn.
    if (g_windowId == 0 || !platform_internal::PlaceX11Window(g_window, x, y, w, h, placed)) {
      SDL_SetWindowSize(g_window, w, h);
      return;
    }
    SDL_PumpEvents();
  }
}

}  // namespace platform_internal

// ---- Internal services -------------------------------------------------------------------------

namespace platform_internal {

SDL_Window* Window() { return g_window; }
SDL_Renderer* Renderer() { return g_renderer; }

void WindowToScreen(int wx, int wy, int& sx, int& sy) {
  if (!g_window || !g_graphics) {
    sx = wx;
    sy = wy;
    return;
  }
  int ww = 0, wh = 0;
  SDL_GetWindowSize(g_window, &ww, &wh);
  SDL_FRect box = Letterbox(ww, wh);
  float scale = box.w / std::max(ScreenW(), 1);
  if (scale <= 0.0f) scale = 1.0f;
  sx = static_cast<int>((wx - box.x) / scale);
  sy = static_cast<int>((wy - box.y) / scale);
}

void EnsureVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return;
  PoolSdlMemory();
  if (headless::DummyVideo()) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) CatchDisplayLoss();
}

bool DisplayLost() { return g_displayLost; }

bool DisplayDark() { return g_displayDark; }

bool WindowGone() { return g_windowGone.load(); }

}  // namespace platform_internal

std::string DisplayProblem() {
  if (headless::Enabled() || headless::DummyVideo()) return {};
  const char* asked = getenv("SDL_VIDEODRIVER");
  if (asked && *asked) return {};
  platform_internal::EnsureVideo();
  if (SDL_WasInit(SDL_INIT_VIDEO) && !ShowsNothing(SDL_GetCurrentVideoDriver())) return {};
  // Why SDL could not start on it: an X server that opens but has every screen switched off (a
  // shut lid, an unplugged monitor) has "No available displays".
  const std::string reason = SDL_WasInit(SDL_INIT_VIDEO) ? std::string() : SDL_GetError();
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  const char* x = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  if ((!x || !*x) && (!wayland || !*wayland))
    return "There is no display to show the game on: DISPLAY and WAYLAND_DISPLAY are not set.";
  std::string names;
  if (x && *x) names = std::string("DISPLAY=") + x;
  if (wayland && *wayland) names += (names.empty() ? "" : ", ") + std::string("WAYLAND_DISPLAY=") + wayland;
  g_displayDark = reason == "No available displays";
  if (g_displayDark)
    return "The display to show the game on (" + names +
           ") opens, but has no screen switched on: " + reason + ".";
  if (!reason.empty() && reason != "No available video device")
    return "The display to show the game on cannot be used (" + names + "): " + reason + ".";
  return "The display to show the game on cannot be opened (" + names + ").";
}

namespace gfx {

DrawState& State() { return g_state; }
int Generation() { return g_generation; }

SDL_Renderer* BeginDraw() {
  EndLightRun();
  return BeginLightDraw();
}

SDL_Renderer* BeginLightDraw() {
  if (!g_renderer || !g_backBuffer || headless::SkippingPixels()) return nullptr;
  SDL_Rect view = ViewRect();
  if (view.w <= 0 || view.h <= 0) return nullptr;
  return g_renderer;
}

bool SoftwareRenderer() { return g_softwareRenderer; }

bool TakeIntoLightRun(const TPixmap& pixels, bool filtered, const SDL_Vertex* quad,
                      SDL_Color color) {
  // A quad SDL's software renderer draws as a copy of the whole frame: an upright rectangle
  // (corners clockwise from its top left), texels 0 to 1 on both sides, one colour. Any quad it
  // does not take for a rectangle it draws as two triangles, which are summed too (SDL's own
  // test for a rectangle decides, and the triangles are those ClipToView leaves uncut).
  const bool upright = quad[0].position.y == quad[1].position.y &&
                       quad[1].position.x == quad[2].position.x &&
                       quad[2].position.y == quad[3].position.y &&
                       quad[3].position.x == quad[0].position.x;
  const bool wholeFrame = quad[0].tex_coord.x == 0.0f && quad[0].tex_coord.y == 0.0f &&
                          quad[1].tex_coord.x == 1.0f && quad[1].tex_coord.y == 0.0f &&
                          quad[2].tex_coord.x == 1.0f && quad[2].tex_coord.y == 1.0f &&
                          quad[3].tex_coord.x == 0.0f && quad[3].tex_coord.y == 1.0f;
  LightRun& run = TheLightRun();
  const LightRunTrust& trust = g_softwareRenderer ? CheckedLightRuns() : LightRunTrust{};
  if (upright && wholeFrame && (filtered ? trust.filtered : trust.copies)) {
    LightCopy copy;
    copy.pixels = &pixels;
    copy.left = quad[0].position.x;
    copy.top = quad[0].position.y;
    copy.right = quad[2].position.x;
    copy.bottom = quad[2].position.y;
    copy.color = color;
    copy.filtered = filtered;
    return run.Take(g_renderer, ScreenW(), ScreenH(), copy, ViewRect());
  }
  if (trust.turned && QuadFitsTheRenderer(quad, pixels.width, pixels.height))
    return run.TakeQuad(g_renderer, ScreenW(), ScreenH(), LightQuad{&pixels, quad}, ViewRect());
  run.Lay();
  return false;
}

void EndLightRun() { TheLightRun().Lay(); }

bool BlendTurnedQuad(const TPixmap& pixels, const SDL_Vertex* quad) {
  if (!g_softwareRenderer || !CheckedLightRuns().blended ||
      !QuadFitsTheRenderer(quad, pixels.width, pixels.height))
    return false;
  return TheQuadBlender().Blend(g_renderer, ScreenW(), ScreenH(), LightQuad{&pixels, quad}, ViewRect());
}

BlendSetup CurrentBlend(bool textured) {
  BlendSetup s;
  float a = std::clamp(g_state.alpha, 0.0f, 1.0f);
  if (std::isnan(g_state.alpha)) a = 0.0f;
  Uint8 alpha8 = static_cast<Uint8>(std::lround(a * 255.0f));
  s.color = SDL_Color{Clamp255(g_state.r), Clamp255(g_state.g), Clamp255(g_state.b), alpha8};
  switch (g_state.blend) {
    case MASKBLEND:
      // Pixels whose alpha (times the drawing alpha) is below one half are left out; the rest
      // are drawn opaque.
      s.color.a = 255;
      if (textured) {
        if (a <= 0.0f) {
          s.skip = true;
          break;
        }
        // Compared before it becomes a whole number: a faint alpha makes it far larger than an
        // int holds.
        const float threshold = std::ceil(127.5f / a);
        if (threshold > 255.0f) {
          s.skip = true;
          break;
        }
        s.maskThreshold = static_cast<int>(threshold);
        s.mode = SDL_BLENDMODE_BLEND;
      } else {
        s.skip = a < 0.5f;
        s.mode = SDL_BLENDMODE_NONE;
      }
      break;
    case SOLIDBLEND:
      s.color.a = 255;
      s.mode = SDL_BLENDMODE_NONE;
      break;
    case LIGHTBLEND:
      // Adds colour x alpha: with either at zero the screen stays as it is, so nothing is sent.
      s.mode = SDL_BLENDMODE_ADD;
      s.skip = alpha8 == 0 || (s.color.r == 0 && s.color.g == 0 && s.color.b == 0);
      break;
    case SHADEBLEND:
      s.mode = SDL_BLENDMODE_MOD;
      break;
    case ALPHABLEND:
    default:
      // At alpha zero the screen stays as it is (fading sparks end their lives there).
      s.mode = SDL_BLENDMODE_BLEND;
      s.skip = alpha8 == 0;
      break;
  }
  return s;
}

bool FitsTheRenderer(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int texW,
                     int texH) {
  const double twiceArea = std::fabs(
      (static_cast<double>(b.position.x) - a.position.x) * (static_cast<double>(c.position.y) - a.position.y) -
      (static_cast<double>(b.position.y) - a.position.y) * (static_cast<double>(c.position.x) - a.position.x));
  // The largest number a vertex carries: a texel coordinate, or a colour channel.
  double most = 255.0;
  for (const SDL_Vertex* v : {&a, &b, &c}) {
    most = std::max({most, std::fabs(static_cast<double>(v->tex_coord.x)) * texW,
                     std::fabs(static_cast<double>(v->tex_coord.y)) * texH});
  }
  // Positions count in half pixels: the area the renderer multiplies by is four times this one.
  return std::isfinite(twiceArea) && 4.0 * twiceArea * (most + 1.0) < 2147483648.0;
}

bool QuadFitsTheRenderer(const SDL_Vertex* quad, int texW, int texH) {
  return FitsTheRenderer(quad[0], quad[1], quad[2], texW, texH) &&
         FitsTheRenderer(quad[0], quad[2], quad[3], texW, texH);
}

// Whether ClipToView leaves the triangles as they are: each fits the renderer, or an index lies
// outside the vertices (the renderer refuses the call itself).
bool LeftUncut(const SDL_Vertex* verts, int vertexCount, const int* indices, int indexCount,
               int texW, int texH) {
  const int used = indexCount / 3 * 3;
  for (int k = 0; k < used; ++k)
    if (indices[k] < 0 || indices[k] >= vertexCount) return true;
  for (int i = 0; i < used; i += 3)
    if (!FitsTheRenderer(verts[indices[i]], verts[indices[i + 1]], verts[indices[i + 2]], texW,
                         texH))
      return false;
  return true;
}

void ClipToView(std::vector<SDL_Vertex>& verts, std::vector<int>& indices, int texW, int texH) {
  if (LeftUncut(verts.data(), static_cast<int>(verts.size()), indices.data(),
                static_cast<int>(indices.size()), texW, texH))
    return;
  auto fits = [&](const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    return FitsTheRenderer(a, b, c, texW, texH);
  };
  const SDL_Rect view = ViewRect();
  std::vector<SDL_Vertex> outVerts;
  std::vector<int> outIndices;
  auto emit = [&](const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    const int base = static_cast<int>(outVerts.size());
    outVerts.insert(outVerts.end(), {a, b, c});
    outIndices.insert(outIndices.end(), {base, base + 1, base + 2});
  };
  // A triangle cut to a rectangle of the view and fanned again; a piece that is still too big
  // is cut to the rectangle's quarters in turn.
  std::function<void(const SDL_Vertex&, const SDL_Vertex&, const SDL_Vertex&, float, float, float,
                     float, int)>
      cut = [&](const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, float x0, float y0,
                float x1, float y1, int depth) {
        std::vector<SDL_Vertex> polygon = {a, b, c};
        polygon = CutPolygon(polygon, 0, x0, false);
        polygon = CutPolygon(polygon, 0, x1, true);
        polygon = CutPolygon(polygon, 1, y0, false);
        polygon = CutPolygon(polygon, 1, y1, true);
        for (size_t k = 1; k + 1 < polygon.size(); ++k) {
          const SDL_Vertex &p = polygon[0], &q = polygon[k], &r = polygon[k + 1];
          if (fits(p, q, r) || depth == 0) {
            emit(p, q, r);
            continue;
          }
          const float mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
          cut(p, q, r, x0, y0, mx, my, depth - 1);
          cut(p, q, r, mx, y0, x1, my, depth - 1);
          cut(p, q, r, x0, my, mx, y1, depth - 1);
          cut(p, q, r, mx, my, x1, y1, depth - 1);
        }
      };
  auto finite = [](const SDL_Vertex& v) {
    return std::isfinite(v.position.x) && std::isfinite(v.position.y) &&
           std::isfinite(v.tex_coord.x) && std::isfinite(v.tex_coord.y);
  };
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const SDL_Vertex& a = verts[static_cast<size_t>(indices[i])];
    const SDL_Vertex& b = verts[static_cast<size_t>(indices[i + 1])];
    const SDL_Vertex& c = verts[static_cast<size_t>(indices[i + 2])];
    if (fits(a, b, c)) {
      emit(a, b, c);
    } else if (finite(a) && finite(b) && finite(c)) {
      cut(a, b, c, static_cast<float>(view.x), static_cast<float>(view.y),
          static_cast<float>(view.x + view.w), static_cast<float>(view.y + view.h), 6);
    }
  }
  verts = std::move(outVerts);
  indices = std::move(outIndices);
}

bool CutQuadToView(float& sx0, float& sy0, float& sx1, float& sy1, float& lx0, float& ly0,
                   float& lx1, float& ly1, float px, float py) {
  if (sx0 == sx1 || sy0 == sy1 || lx0 == lx1 || ly0 == ly1) return true;
  // Local point -> screen: (px, py) + M (lx, ly); M from the drawing state's turn and scale.
  float ax, ay, bx, by;
  Transform(1.0f, 0.0f, ax, ay);
  Transform(0.0f, 1.0f, bx, by);
  const double det = static_cast<double>(ax) * by - static_cast<double>(bx) * ay;
  if (det == 0.0 || !std::isfinite(det)) return true;
  // Texels per local unit along each side.
  const double su = (static_cast<double>(sx1) - sx0) / (static_cast<double>(lx1) - lx0);
  const double sv = (static_cast<double>(sy1) - sy0) / (static_cast<double>(ly1) - ly0);
  const SDL_Rect view = ViewRect();
  double smin = INFINITY, smax = -INFINITY, tmin = INFINITY, tmax = -INFINITY;
  for (int corner = 0; corner < 4; ++corner) {
    const double qx = view.x + (corner & 1 ? view.w : 0) - static_cast<double>(px);
    const double qy = view.y + (corner & 2 ? view.h : 0) - static_cast<double>(py);
    const double lx = (by * qx - bx * qy) / det;
    const double ly = (-ay * qx + ax * qy) / det;
    const double s = sx0 + (lx - lx0) * su, t = sy0 + (ly - ly0) * sv;
    smin = std::min(smin, s);
    smax = std::max(smax, s);
    tmin = std::min(tmin, t);
    tmax = std::max(tmax, t);
  }
  // Cut on whole texels, so every texel keeps the place it had in the whole quad.
  const double lo_s = std::max<double>(std::min(sx0, sx1), std::floor(smin));
  const double hi_s = std::min<double>(std::max(sx0, sx1), std::ceil(smax));
  const double lo_t = std::max<double>(std::min(sy0, sy1), std::floor(tmin));
  const double hi_t = std::min<double>(std::max(sy0, sy1), std::ceil(tmax));
  if (!(lo_s < hi_s) || !(lo_t < hi_t)) return false;
  auto cutSide = [](float& s0, float& s1, float& l0, float& l1, double lo, double hi) {
    const double perTexel = (static_cast<double>(l1) - l0) / (static_cast<double>(s1) - s0);
    const double first = s0 < s1 ? lo : hi, last = s0 < s1 ? hi : lo;
    if (first != s0) {
      l0 = static_cast<float>(l0 + (first - s0) * perTexel);
      s0 = static_cast<float>(first);
    }
    if (last != s1) {
      l1 = static_cast<float>(l0 + (last - s0) * perTexel);
      s1 = static_cast<float>(last);
    }
  };
  cutSide(sx0, sx1, lx0, lx1, lo_s, hi_s);
  cutSide(sy0, sy1, ly0, ly1, lo_t, hi_t);
  return true;
}

void RenderTriangles(SDL_Renderer* renderer, SDL_Texture* texture, const ImagePtr* image, int frame,
                     int maskThreshold, SDL_BlendMode mode, const SDL_Vertex* verts,
                     int vertexCount, const int* indices, int indexCount) {
  const bool textured = texture && image && *image;
  const int texW = textured ? (*image)->width : 0, texH = textured ? (*image)->height : 0;
  // Cut only where a triangle needs it: ordinary drawing sends the caller's own arrays.
  std::vector<SDL_Vertex> cutVerts;
  std::vector<int> cutIndices;
  if (!LeftUncut(verts, vertexCount, indices, indexCount, texW, texH)) {
    cutVerts.assign(verts, verts + vertexCount);
    cutIndices.assign(indices, indices + indexCount);
    ClipToView(cutVerts, cutIndices, texW, texH);
    verts = cutVerts.data();
    vertexCount = static_cast<int>(cutVerts.size());
    indices = cutIndices.data();
    indexCount = static_cast<int>(cutIndices.size());
  }
  if (indexCount == 0) return;
  if (drawrec::hooks::recording)
    drawrec::hooks::Geometry(renderer, image, frame, maskThreshold, mode, verts, vertexCount,
                             indices, indexCount);
  SDL_RenderGeometry(renderer, texture, verts, vertexCount, indices, indexCount);
}

SDL_Rect SoftwareCopyRect(const SDL_FRect& box) {
  return SDL_Rect{static_cast<int>(box.x), static_cast<int>(box.y), static_cast<int>(box.w),
                  static_cast<int>(box.h)};
}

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

// The software renderer's stretch of the back buffer to `box` of the window, made here instead
// of by SDL: the same pixels (linear_stretch.h) for a third less time, and where the window's
// pixels are stored otherwise than the back buffer's (X11's XRGB) without SDL's two conversions
// through surfaces of its own. The bars are cleared alone, not the window under the picture
// too. False, with nothing shown, where it cannot be done so (SDL draws it then).
bool ShowStretched(SDL_Renderer* renderer, SDL_Texture* backBuffer, const SDL_FRect& box) {
  SDL_Window* window = SDL_RenderGetWindow(renderer);
  int width = 0, height = 0;
  if (!window || SDL_QueryTexture(backBuffer, nullptr, nullptr, &width, &height) != 0) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || surface->format->BytesPerPixel != 4) return false;
  const SDL_PixelFormatEnum format = static_cast<SDL_PixelFormatEnum>(surface->format->format);
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
  Stretched& s = TheStretched();
  s.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  const int pitch = width * 4;
  SDL_SetRenderTarget(renderer, backBuffer);
  const bool read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                         s.pixels.data(), pitch) == 0;
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_RenderFlush(renderer);
  return read && StretchInto(surface, SoftwareCopyRect(box), s.pixels.data(), pitch, width, height,
                             s.stretch);
}

}  // namespace

SDL_FRect ShowBackBuffer(SDL_Renderer* renderer, SDL_Texture* backBuffer, const SDL_FRect* at) {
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
  const bool covered = box.x == 0.0f && box.y == 0.0f && box.w == static_cast<float>(ow) &&
                       box.h == static_cast<float>(oh);
  const bool whole = covered && ow == ScreenW() && oh == ScreenH();
  if (!whole && g_softwareRenderer && fromBackBuffer &&
      ShowStretched(renderer, backBuffer, box)) {
    SDL_RenderPresent(renderer);
    return box;
  }
  if (!whole && !(covered && g_softwareRenderer)) {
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

void Transform(float lx, float ly, float& x, float& y) {
  if (g_state.rotation == 0.0f) {
    x = lx * g_state.scaleX;
    y = ly * g_state.scaleY;
    return;
  }
  double rad = static_cast<double>(g_state.rotation) * M_PI / 180.0;
  float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
  x = c * g_state.scaleX * lx - s * g_state.scaleY * ly;
  y = s * g_state.scaleX * lx + c * g_state.scaleY * ly;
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
  g_window = SDL_CreateWindow(title.c_str(), place.x, place.y, place.w, place.h, windowFlags);
  if (!g_window) return nullptr;
  g_fitFramesLeft = 0;
  if (depth == 0 && usable.w > 0 && !FitFramedWindow(g_window, usable)) {
    g_fitUsable = usable;
    g_fitFramesLeft = kFitFrameFrames;
  }
  g_renderer = MakeRenderer(g_window);
  // Taken after the renderer: an OpenGL renderer makes the X window anew.
  g_windowId = platform_internal::X11WindowId(g_window);
  if (g_windowId != 0) platform_internal::TakeOverX11Resizes(g_window, FitWithinDisplays);
  if (g_renderer) {
    g_backBuffer = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     width, height);
  }
  if (!g_renderer || !g_backBuffer) {
    DestroyScreen();
    return nullptr;
  }
  ++g_generation;
  SDL_RendererInfo info{};
  g_softwareRenderer =
      SDL_GetRendererInfo(g_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  SDL_SetTextureScaleMode(g_backBuffer, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(g_backBuffer, SDL_BLENDMODE_NONE);

  auto graphics = std::make_shared<TGraphics>();
  graphics->width = width;
  graphics->height = height;
  graphics->depth = depth;
  graphics->hertz = hertz;
  graphics->flags = flags | g_driverFlags;
  g_graphics = graphics;
  g_nextFrameMs = 0.0;

  SDL_SetRenderTarget(g_renderer, g_backBuffer);
  SDL_SetRenderDrawBlendMode(g_renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  ApplyClip();
  ReportScreen(g_renderer, width, height);
  return graphics;
}

void EndGraphics() {
  if (!g_window && !g_renderer && !g_graphics) return;
  DestroyScreen();
  g_graphics = nullptr;
}

GraphicsPtr CurrentGraphics() { return g_graphics; }
int GraphicsWidth() { return ScreenW(); }
int GraphicsHeight() { return ScreenH(); }

void Cls() {
  SDL_Renderer* r = gfx::BeginDraw();
  if (!r) return;
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, Clamp255(g_state.clsR), Clamp255(g_state.clsG), Clamp255(g_state.clsB), 255);
  SDL_Rect view = ViewRect();
  if (view.w == ScreenW() && view.h == ScreenH()) {
    if (drawrec::hooks::recording) drawrec::hooks::Clear(r, nullptr);
    SDL_RenderClear(r);
  } else {
    // Only the viewport is cleared.
    if (drawrec::hooks::recording) drawrec::hooks::Clear(r, &view);
    SDL_RenderFillRect(r, &view);
  }
}

void SetClsColor(int r, int g, int b) {
  g_state.clsR = std::clamp(r, 0, 255);
  g_state.clsG = std::clamp(g, 0, 255);
  g_state.clsB = std::clamp(b, 0, 255);
}

void Flip(int sync) {
  gfx::EndLightRun();
  if (g_renderer && g_backBuffer && !headless::SkippingPixels()) {
    OutsideTheGame waiting;
    platform_internal::KeepWindowWithinDisplays();
    const SDL_FRect box = gfx::ShowBackBuffer(g_renderer, g_backBuffer, nullptr);
    drawrec::hooks::Present(box);
    SDL_SetRenderTarget(g_renderer, g_backBuffer);
    ApplyClip();
  }
  if (g_fitFramesLeft > 0 && g_window) {
    if (FitFramedWindow(g_window, g_fitUsable)) g_fitFramesLeft = 0;
    else --g_fitFramesLeft;
  }
  if (sync != 0 && !platform_internal::Headless()) PaceFrame();
  ++g_flips;
  platform_internal::AfterFlip();
}

// ---- Drawing state -----------------------------------------------------------------------------

void SetColor(int r, int g, int b) {
  g_state.r = std::clamp(r, 0, 255);
  g_state.g = std::clamp(g, 0, 255);
  g_state.b = std::clamp(b, 0, 255);
}
void GetColor(int& r, int& g, int& b) {
  r = g_state.r;
  g = g_state.g;
  b = g_state.b;
}
void SetAlpha(float alpha) { g_state.alpha = alpha; }
float GetAlpha() { return g_state.alpha; }
void SetBlend(int mode) { g_state.blend = mode; }
int GetBlend() { return g_state.blend; }
void SetScale(float sx, float sy) {
  g_state.scaleX = sx;
  g_state.scaleY = sy;
}
void GetScale(float& sx, float& sy) {
  sx = g_state.scaleX;
  sy = g_state.scaleY;
}
void SetRotation(float degrees) { g_state.rotation = degrees; }
float GetRotation() { return g_state.rotation; }
void SetTransform(float rotation, float sx, float sy) {
  SetRotation(rotation);
  SetScale(sx, sy);
}
void SetOrigin(float x, float y) {
  g_state.originX = x;
  g_state.originY = y;
}
void GetOrigin(float& x, float& y) {
  x = g_state.originX;
  y = g_state.originY;
}
void SetHandle(float x, float y) {
  g_state.handleX = x;
  g_state.handleY = y;
}
void GetHandle(float& x, float& y) {
  x = g_state.handleX;
  y = g_state.handleY;
}
void SetMaskColor(int r, int g, int b) {
  g_state.maskR = std::clamp(r, 0, 255);
  g_state.maskG = std::clamp(g, 0, 255);
  g_state.maskB = std::clamp(b, 0, 255);
}
void GetMaskColor(int& r, int& g, int& b) {
  r = g_state.maskR;
  g = g_state.maskG;
  b = g_state.maskB;
}

void SetViewport(int x, int y, int width, int height) {
  g_state.fullViewport = false;
  g_state.viewX = x;
  g_state.viewY = y;
  g_state.viewW = width;
  g_state.viewH = height;
  ApplyClip();
}

void GetViewport(int& x, int& y, int& width, int& height) {
  if (g_state.fullViewport) {
    x = y = 0;
    width = ScreenW();
    height = ScreenH();
    return;
  }
  x = g_state.viewX;
  y = g_state.viewY;
  width = g_state.viewW;
  height = g_state.viewH;
}

void ResetDrawingState() {
  gfx::DrawState fresh;
  fresh.maskR = g_state.maskR;
  fresh.maskG = g_state.maskG;
  fresh.maskB = g_state.maskB;
  fresh.clsR = g_state.clsR;
  fresh.clsG = g_state.clsG;
  fresh.clsB = g_state.clsB;
  g_state = fresh;
  ApplyClip();
}

// ---- Shapes ------------------------------------------------------------------------------------

void DrawRect(float x, float y, float width, float height) {
  float hx = g_state.handleX, hy = g_state.handleY;
  const float lx[4] = {-hx, width - hx, width - hx, -hx};
  const float ly[4] = {-hy, -hy, height - hy, height - hy};
  FillFan(lx, ly, 4, x, y);
}

void DrawOval(float x, float y, float width, float height) {
  float rx = width / 2.0f, ry = height / 2.0f;
  float cx = rx - g_state.handleX, cy = ry - g_state.handleY;
  int segments =
      std::clamp(static_cast<int>((std::fabs(rx) + std::fabs(ry)) * 1.5f), 12, kMostFanPoints);
  float lx[kMostFanPoints], ly[kMostFanPoints];
  for (int i = 0; i < segments; ++i) {
    double t = 2.0 * M_PI * i / segments;
    lx[i] = cx + rx * static_cast<float>(std::cos(t));
    ly[i] = cy + ry * static_cast<float>(std::sin(t));
  }
  FillFan(lx, ly, segments, x, y);
}

void DrawLine(float x1, float y1, float x2, float y2) {
  SDL_Renderer* r = BeginShape();
  if (!r) return;
  float ax, ay, bx, by;
  gfx::Transform(-g_state.handleX, -g_state.handleY, ax, ay);
  gfx::Transform(x2 - x1 - g_state.handleX, y2 - y1 - g_state.handleY, bx, by);
  float ox = x1 + g_state.originX, oy = y1 + g_state.originY;
  if (drawrec::hooks::recording) drawrec::hooks::Line(r, ox + ax, oy + ay, ox + bx, oy + by);
  SDL_RenderDrawLineF(r, ox + ax, oy + ay, ox + bx, oy + by);
}

void Plot(float x, float y) {
  SDL_Renderer* r = BeginShape();
  if (!r) return;
  if (drawrec::hooks::recording) drawrec::hooks::Point(r, x + g_state.originX, y + g_state.originY);
  SDL_RenderDrawPointF(r, x + g_state.originX, y + g_state.originY);
}

void DrawPixmap(const PixmapPtr& pixmap, int x, int y) {
  SDL_Renderer* r = gfx::BeginDraw();
  if (!r || !pixmap || pixmap->width <= 0 || pixmap->height <= 0) return;
  SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       pixmap->width, pixmap->height);
  if (!tex) return;
  SDL_UpdateTexture(tex, nullptr, pixmap->pixels.data(), pixmap->Pitch());
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_Rect dst{x + static_cast<int>(g_state.originX), y + static_cast<int>(g_state.originY),
               pixmap->width, pixmap->height};
  if (drawrec::hooks::recording) drawrec::hooks::Pixmap(r, pixmap, dst);
  SDL_RenderCopy(r, tex, nullptr, &dst);
  SDL_DestroyTexture(tex);
}

// ---- Reading the back buffer -------------------------------------------------------------------

PixmapPtr GrabPixmap(int x, int y, int width, int height) {
  auto out = std::make_shared<TPixmap>(0, 0);
  out->hadAlpha = false;  // the screen has no alpha of its own
  GrabPixmap(x, y, width, height, *out);
  return out;
}

void GrabPixmap(int x, int y, int width, int height, TPixmap& into) {
  // Every pixel is written below: read from the screen, or cleared.
  into.Reshape(width, height);
  auto clear = [&into] { std::fill(into.pixels.begin(), into.pixels.end(), 0u); };
  if (!g_renderer || !g_backBuffer) return clear();
  gfx::EndLightRun();
  SDL_Rect want{x, y, into.width, into.height};
  SDL_Rect screen{0, 0, ScreenW(), ScreenH()};
  SDL_Rect part;
  if (!SDL_IntersectRect(&want, &screen, &part)) return clear();
  // What lies off the screen reads as clear.
  if (part.w != want.w || part.h != want.h) clear();
  // Read straight into the pixmap's rows: a frame grabbed each frame costs one picture's memory,
  // not two.
  uint32_t* first = &into.pixels[static_cast<size_t>(part.y - y) * into.width + (part.x - x)];
  if (SDL_RenderReadPixels(g_renderer, &part, SDL_PIXELFORMAT_ARGB8888, first, into.Pitch()) != 0)
    return clear();
  for (int row = 0; row < part.h; ++row) {
    uint32_t* line = first + static_cast<size_t>(row) * into.width;
    for (int col = 0; col < part.w; ++col) line[col] |= 0xFF000000u;
  }
}

// ---- Headless services -------------------------------------------------------------------------

namespace headless {

PixmapPtr CaptureBackBuffer() {
  if (!g_renderer || !g_backBuffer) return nullptr;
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

// ---- Why the video does not start --------------------------------------------------------------

std::string NamedDriverProblem() {
  if (headless::Enabled() || headless::DummyVideo()) return {};
  const char* asked = getenv("SDL_VIDEODRIVER");
  if (!asked || !*asked) return {};
  platform_internal::EnsureVideo();
  if (SDL_WasInit(SDL_INIT_VIDEO)) return {};
  std::string text = std::string("The video driver ") + asked + " (SDL_VIDEODRIVER) cannot start";
  const char* x = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  if (x && *x) text += std::string(" on the display DISPLAY=") + x;
  else if (wayland && *wayland) text += std::string(" on the display WAYLAND_DISPLAY=") + wayland;
  const char* why = SDL_GetError();
  return text + (why && *why ? std::string(": ") + why : std::string()) + ".";
}

std::string TakeVideoError() {
  const char* said = SDL_GetError();
  std::string text = said ? said : "";
  SDL_ClearError();
  return text;
}
