// The frame clock of one scene run, inside the child process that runs it.
#include "harness.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <cmath>

#include "platform/common/errors.h"
#include "platform/headless/headless.h"
#include "platform/video/drawing/draw_recorder.h"
#include "platform/video/graphics.h"
#include "platform/video/window/game_window.h"

#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_HAS_CALLGRIND 1
#endif
#endif
#ifndef BENCH_HAS_CALLGRIND
#define BENCH_HAS_CALLGRIND 0
#endif

namespace bench {

std::vector<Scene>& Scenes() {
  static std::vector<Scene> scenes;
  return scenes;
}

SceneRegistrar::SceneRegistrar(SceneFunction run, const char* name, const char* description) {
  Scenes().push_back(Scene{name, description, run});
}

int64_t ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

int64_t ProcessCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

namespace {

// Thrown from the frame callback once the run has what it came for: it leaves the screen's
// loop the way a frame-cap failure would, and nothing in the game catches it.
struct Finished {};

struct RunState {
  Pass pass = Pass::kMeasure;
  bool inWindow = false;
  int windowWidth = 0, windowHeight = 0;
  int warmup = 0;
  int frames = 0;
  int shown = 0;
  int64_t last = -1;
  int64_t lastCpu = -1;
  std::function<void(int)> script;
  drawrec::Recording recording;
  bool check = false;
  bool breakdown = false;
  int64_t slowNs = 0;
  std::FILE* framesOut = nullptr;
  PixmapPtr before;
  size_t drawCommands = 0;  // of the blocks let go
  size_t drawFrames = 0;
  int blockStart = 0;   // the recorded frame that begins the block in progress
  int64_t blockNs = 0;  // the block's frames so far
  int64_t blockCpuNs = 0;  // in a window: the process's CPU over them
  RunResult* result = nullptr;
  bool counting = false;  // callgrind collecting (the counting pass)
};

RunState& S() {
  static RunState state;
  return state;
}

void CompareReplay(RunState& s);

// Waits until the renderer has carried out every call so far. Reading back a pixel of the back
// buffer makes SDL send the calls it queues and the driver finish them: an OpenGL renderer
// returns from a frame's calls, and even from its present, long before their pixels are there.
void WaitForRenderer() {
  SDL_Renderer* r = game_window::Renderer();
  if (!r) return;
  const SDL_Rect one{0, 0, 1, 1};
  Uint32 pixel = 0;
  SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, sizeof pixel);
}

// The clock a frame is timed on (see RunResult).
int64_t FrameClock(const RunState& s) { return s.inWindow ? MonotonicNs() : ThreadCpuNs(); }

// What the game's poll does every frame in a window besides taking the events in: the look at
// the window's size and place. Headless runs take scripted input instead, and their poll makes
// no look; the window runs make it here, within the frame's time.
void LookAtTheWindow(const RunState& s) {
  if (s.inWindow) game_window::KeepWindowWithinDisplays();
}

// The window made the size asked, at the desktop's corner, as a player's enlarged window or a
// full screen is.
void SizeTheWindow(const RunState& s) {
  SDL_Window* window = game_window::Window();
  if (!s.inWindow || !window || s.windowWidth <= 0 || s.windowHeight <= 0) return;
  SDL_SetWindowPosition(window, 0, 0);
  SDL_SetWindowSize(window, s.windowWidth, s.windowHeight);
  SDL_PumpEvents();
}

// The size a window run asked for, where the window has another (a screen smaller than the size
// cuts it): the window's size as words, or "" where it is as asked or none was asked.
std::string WindowNotAsAsked(const RunState& s) {
  SDL_Window* window = game_window::Window();
  if (!s.inWindow || !window || s.windowWidth <= 0 || s.windowHeight <= 0) return "";
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  if (w == s.windowWidth && h == s.windowHeight) return "";
  return "the window is " + std::to_string(w) + " x " + std::to_string(h) + ", not the " +
         std::to_string(s.windowWidth) + " x " + std::to_string(s.windowHeight) +
         " asked for (is its screen smaller?)";
}

void ReplayBlock(RunState& s);

// The back buffer as the game left it, alpha and all, written to the frames' file.
void WriteFrame(RunState& s) {
  SDL_Renderer* r = game_window::Renderer();
  int w = 0, h = 0;
  if (!r || SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) return;
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0 ||
      std::fwrite(pixels.data(), sizeof(uint32_t), pixels.size(), s.framesOut) != pixels.size()) {
    s.result->error = "the frames could not be written";
    std::fclose(s.framesOut);
    s.framesOut = nullptr;
  }
}

// The drawing calls and frames the recording holds, counted before it is let go.
void TallyDraws(RunState& s) {
  s.drawCommands += s.recording.commands.size();
  s.drawFrames += static_cast<size_t>(s.recording.frames());
}

// Callgrind collects the timed span of each measured frame in the counting pass, from where the
// frame clock starts to where it is read: nothing of the warm-up nor of the harness between
// frames. Each block's count is dumped as the block ends, in order.
void CountFrame(RunState& s, bool on) {
#if BENCH_HAS_CALLGRIND
  if (s.pass != Pass::kCount || on == s.counting) return;
  s.counting = on;
  CALLGRIND_TOGGLE_COLLECT;
#else
  (void)s;
  (void)on;
#endif
}

void DumpBlock(RunState& s) {
#if BENCH_HAS_CALLGRIND
  if (s.pass == Pass::kCount) CALLGRIND_DUMP_STATS_AT("block");
#else
  (void)s;
#endif
}

void FrameShown(int) {
  RunState& s = S();
  WaitForRenderer();
  const int64_t now = FrameClock(s);
  CountFrame(s, false);
  const int64_t cpu = ProcessCpuNs();
  const int k = ++s.shown;
  const bool counted = s.pass == Pass::kCount;
  if (k == 1) SizeTheWindow(s);
  // A frame timed in a window cut to its screen would pass for one of the size asked.
  if (k > s.warmup) {
    const std::string notAsAsked = WindowNotAsAsked(s);
    if (!notAsAsked.empty()) {
      s.result->error = notAsAsked;
      drawrec::Stop();
      throw Finished{};
    }
  }
  if (k > s.warmup && s.framesOut) WriteFrame(s);
  if (k > s.warmup && s.last >= 0) {
    s.result->frameNs.push_back(now - s.last);
    s.blockNs += now - s.last;
    if (s.inWindow) {
      s.result->frameCpuNs.push_back(cpu - s.lastCpu);
      s.blockCpuNs += cpu - s.lastCpu;
    }
    if (s.slowNs > 0 && now - s.last >= s.slowNs)
      std::fprintf(stderr, "slow frame %d: %.2f ms\n", k, static_cast<double>(now - s.last) / 1e6);
  }
  if (counted && k > s.warmup && ((k - s.warmup) % kBlockFrames == 0 || k >= s.warmup + s.frames))
    DumpBlock(s);
  if (s.check && k == s.warmup + 1) CompareReplay(s);
  if (!counted && k > s.warmup && s.recording.frames() - s.blockStart >= kBlockFrames) ReplayBlock(s);
  if (k >= s.warmup + s.frames) {
    // A last block shorter than the others is replayed too.
    if (!counted && s.recording.frames() > s.blockStart) ReplayBlock(s);
    drawrec::Stop();
    throw Finished{};
  }
  if (s.script) s.script(k);
  if (k == s.warmup) {
    if (s.check) s.before = headless::CaptureBackBuffer();
#if BENCH_HAS_CALLGRIND
    // Only the measured frames are instrumented: the warm-up runs at valgrind's plain pace.
    if (counted) CALLGRIND_START_INSTRUMENTATION;
#endif
    if (!counted) drawrec::Start(s.recording);
  }
  s.last = FrameClock(s);
  s.lastCpu = ProcessCpuNs();
  if (k >= s.warmup) CountFrame(s, true);
  LookAtTheWindow(s);
}

// Puts a captured picture back into the back buffer as it was, whatever the drawing state; the
// renderer's clip is kept.
void Restore(const PixmapPtr& picture) {
  SDL_Renderer* r = game_window::Renderer();
  if (!r || !picture) return;
  SDL_Texture* texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                           picture->width, picture->height);
  if (!texture) return;
  SDL_Rect clip{0, 0, 0, 0};
  const bool clipped = SDL_RenderIsClipEnabled(r) == SDL_TRUE;
  if (clipped) SDL_RenderGetClipRect(r, &clip);
  SDL_UpdateTexture(texture, nullptr, picture->pixels.data(), picture->Pitch());
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_RenderSetClipRect(r, nullptr);
  SDL_RenderCopy(r, texture, nullptr, nullptr);
  SDL_DestroyTexture(texture);
  SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
}

// The frames of the block just shown replayed one by one and timed as the floor, then the game's
// picture put back, so that the game goes on over its own picture. The block's ratio is its
// frames' time over their replay's: the same frames, on the same core, a moment apart. In a
// window it is the process's CPU over both, the driver's threads with it: their wall time also
// holds whatever else the core ran meanwhile.
void ReplayBlock(RunState& s) {
  const PixmapPtr after = headless::CaptureBackBuffer();
  drawrec::Stop();
  WaitForRenderer();
  int64_t floorNs = 0, floorCpuNs = 0;
  for (int i = s.blockStart; i < s.recording.frames(); ++i) {
    const int64_t start = FrameClock(s), startCpu = ProcessCpuNs();
    drawrec::Replay(s.recording, i, true);
    WaitForRenderer();
    const int64_t took = FrameClock(s) - start;
    s.result->floorNs.push_back(took);
    floorNs += took;
    if (s.inWindow) {
      s.result->floorCpuNs.push_back(ProcessCpuNs() - startCpu);
      floorCpuNs += s.result->floorCpuNs.back();
    }
  }
  const int64_t frames = s.inWindow ? s.blockCpuNs : s.blockNs;
  const int64_t floor = s.inWindow ? floorCpuNs : floorNs;
  if (floor > 0) s.result->blockRatios.push_back(static_cast<double>(frames) / floor);
  s.blockNs = 0;
  s.blockCpuNs = 0;
  Restore(after);
  WaitForRenderer();
  // Only what --breakdown reads, and the check's first frame, needs the frames kept.
  if (s.breakdown) {
    s.blockStart = s.recording.frames();
    drawrec::Resume(s.recording);
  } else {
    TallyDraws(s);
    drawrec::Start(s.recording);
    s.blockStart = 0;
  }
}

// The first recorded frame replayed over the picture before it, compared with the game's own
// picture, which is then put back: the recording goes on as if nothing had happened.
void CompareReplay(RunState& s) {
  RunResult& r = *s.result;
  r.checked = true;
  PixmapPtr after = headless::CaptureBackBuffer();
  if (!s.before || !after || s.recording.frames() < 1) {
    r.differingPixels = -1;
    return;
  }
  drawrec::Recording& rec = s.recording;
  drawrec::Stop();
  Restore(s.before);
  drawrec::Replay(rec, 0, false);
  PixmapPtr replayed = headless::CaptureBackBuffer();
  r.comparedPixels = static_cast<int64_t>(after->pixels.size());
  r.differingPixels = 0;
  for (size_t i = 0; i < after->pixels.size(); ++i)
    if (replayed->pixels[i] != after->pixels[i]) ++r.differingPixels;
  Restore(after);
  drawrec::Resume(rec);
}

// What the recorded frames draw, image by image, largest area first (on standard error).
void PrintBreakdown(const drawrec::Recording& rec) {
  struct Use {
    long draws = 0;
    double area = 0;
    int width = 0, height = 0;
  };
  std::map<std::pair<const void*, int>, Use> uses;
  long invisible = 0;
  for (const drawrec::Command& c : rec.commands) {
    if (c.kind != drawrec::Command::kGeometry) continue;
    const SDL_Vertex* v = rec.vertices.data() + c.firstVertex;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool clear = true;
    for (uint32_t k = 0; k < c.vertexCount; ++k) {
      x0 = std::min(x0, v[k].position.x);
      x1 = std::max(x1, v[k].position.x);
      y0 = std::min(y0, v[k].position.y);
      y1 = std::max(y1, v[k].position.y);
      clear = clear && v[k].color.a == 0;
    }
    if (clear && (c.blend == SDL_BLENDMODE_BLEND || c.blend == SDL_BLENDMODE_ADD)) ++invisible;
    Use& u = uses[{c.image.get(), static_cast<int>(c.blend)}];
    ++u.draws;
    u.area += std::max(0.0f, std::min(x1, 800.0f) - std::max(x0, 0.0f)) *
              std::max(0.0f, std::min(y1, 600.0f) - std::max(y0, 0.0f));
    if (c.image) {
      u.width = c.image->width;
      u.height = c.image->height;
    }
  }
  const double frames = std::max(rec.frames(), 1);
  std::vector<std::pair<double, std::string>> rows;
  for (const auto& [key, u] : uses) {
    char line[160];
    std::snprintf(line, sizeof line, "  %4d x %-4d blend %-2d %8.1f draws %10.0f pixels a frame",
                  u.width, u.height, key.second, u.draws / frames, u.area / frames);
    rows.emplace_back(u.area, line);
  }
  std::sort(rows.rbegin(), rows.rend());
  std::fprintf(stderr, "%.0f drawing calls a frame, %.1f of them fully transparent; by image:\n",
               static_cast<double>(rec.commands.size()) / frames - 1, invisible / frames);
  for (size_t i = 0; i < rows.size() && i < 10; ++i) std::fprintf(stderr, "%s\n", rows[i].second.c_str());
}

void CountDraws(RunState& s) {
  TallyDraws(s);
  if (s.drawFrames > 0)
    s.result->drawsPerFrame = static_cast<double>(s.drawCommands - s.drawFrames) / s.drawFrames;
  if (s.breakdown) PrintBreakdown(s.recording);
}


// The open screen's renderer: its SDL name, "accelerated" or "software", and for OpenGL the
// driver's own name and version ("llvmpipe (LLVM 15.0.6, 256 bits), 4.5 (Compatibility Profile)
// Mesa 22.3.6": OpenGL drawn on the CPU).
std::string DescribeRenderer() {
  SDL_Renderer* r = game_window::Renderer();
  SDL_RendererInfo info{};
  if (!r || SDL_GetRendererInfo(r, &info) != 0) return "none";
  std::string text = std::string(info.name ? info.name : "?") +
                     (info.flags & SDL_RENDERER_ACCELERATED ? " accelerated" : " software");
  if (std::string(info.name ? info.name : "").rfind("opengl", 0) == 0) {
    using GetString = const unsigned char* (*)(unsigned);
    const auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kRenderer = 0x1F01, kVersion = 0x1F02;  // GL_RENDERER, GL_VERSION
    const unsigned char* name = glGetString ? glGetString(kRenderer) : nullptr;
    const unsigned char* version = glGetString ? glGetString(kVersion) : nullptr;
    if (name && version)
      text += std::string(" (") + reinterpret_cast<const char*>(name) + ", " +
              reinterpret_cast<const char*>(version) + ")";
  }
  return text;
}

}  // namespace

bool CountsInstructions() {
#if BENCH_HAS_CALLGRIND
  return RUNNING_ON_VALGRIND != 0;
#else
  return false;
#endif
}

void OnFrame(std::function<void(int shown)> script) { S().script = std::move(script); }
int WarmupFrames() { return S().warmup; }

void Forever(const std::function<void()>& frame) {
  for (;;) frame();
}

void RunScene(const Scene& scene, Pass pass, const RunOptions& options, RunResult& result) {
  RunState& s = S();
  s.inWindow = options.InWindow();
  s.windowWidth = options.windowWidth;
  s.windowHeight = options.windowHeight;
  if (pass == Pass::kProbe) {
    if (Graphics(800, 600, 0, 60, 0)) result.renderer = DescribeRenderer();
    else result.error = "the screen did not open";
    // Where the display did not open, SDL may fall back to a driver that shows nothing
    // (offscreen): such a run would be timed as one in a window while no window is on any screen.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string video = driver ? driver : "none";
    if (result.error.empty() && options.InWindow() && video != "x11" && video != "wayland")
      result.error = "a window run got no window: SDL's video driver is " + video +
                     ", not x11 or wayland (does DISPLAY name a display that opens?)";
    // A window larger than the screen it opens on is cut to it: its frames would be timed as the
    // size asked. (DISPLAY=:1.1 names the display's second screen, but SDL opens the window on
    // its first.)
    SDL_Window* window = game_window::Window();
    const int display = window ? SDL_GetWindowDisplayIndex(window) : -1;
    SDL_Rect screen{0, 0, 0, 0};
    if (result.error.empty() && options.InWindow() && options.windowWidth > 0 && display >= 0 &&
        SDL_GetDisplayBounds(display, &screen) == 0 &&
        (options.windowWidth > screen.w || options.windowHeight > screen.h))
      result.error = "a window of " + std::to_string(options.windowWidth) + " x " +
                     std::to_string(options.windowHeight) + " was asked for, larger than the " +
                     std::to_string(screen.w) + " x " + std::to_string(screen.h) +
                     " screen the window opens on (SDL's display " + std::to_string(display) +
                     "): the window would be cut to it";
    EndGraphics();
    return;
  }
  if (pass == Pass::kCount && !CountsInstructions()) {
    result.error = "instructions are counted only under valgrind's callgrind";
    return;
  }
  const int warmup = options.warmup, frames = options.frames;
  s.breakdown = options.breakdown;
  s.slowNs = static_cast<int64_t>(options.slowMs * 1e6);
  s.pass = pass;
  s.check = options.check;
  s.warmup = warmup;
  s.frames = frames;
  s.result = &result;
  if (!options.framesOut.empty() && !(s.framesOut = std::fopen(options.framesOut.c_str(), "wb"))) {
    result.error = "cannot write the frames to " + options.framesOut;
    return;
  }
  headless::SetFrameCallback(FrameShown);
  try {
    scene.run();
    result.error = "the scene's loop ended after " + std::to_string(s.shown) + " frames";
  } catch (const Finished&) {
  } catch (const ProgramEnded&) {
    result.error = "the game ended after " + std::to_string(s.shown) + " frames";
  } catch (const FrameworkError& e) {
    result.error = std::string(e.what()) + " after " + std::to_string(s.shown) + " frames";
  } catch (const TextError& e) {
    result.error = e.what() + " after " + std::to_string(s.shown) + " frames";
  }
  headless::SetFrameCallback(nullptr);
  if (s.framesOut && std::fclose(s.framesOut) != 0 && result.error.empty())
    result.error = "the frames could not be written";
  s.framesOut = nullptr;
  drawrec::Stop();
  result.renderer = DescribeRenderer();
  if (!result.error.empty()) return;
  CountDraws(s);
}

Stats Summarise(std::vector<int64_t> ns) {
  Stats st;
  if (ns.empty()) return st;
  std::sort(ns.begin(), ns.end());
  const auto at = [&](double q) {
    size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(ns.size())));
    rank = std::clamp<size_t>(rank, 1, ns.size());
    return static_cast<double>(ns[rank - 1]) / 1e6;
  };
  st.count = static_cast<int>(ns.size());
  st.median = ns.size() % 2 ? static_cast<double>(ns[ns.size() / 2]) / 1e6
                            : (static_cast<double>(ns[ns.size() / 2 - 1]) +
                               static_cast<double>(ns[ns.size() / 2])) / 2e6;
  st.p95 = at(0.95);
  st.max = static_cast<double>(ns.back()) / 1e6;
  return st;
}

Instructions SummariseInstructions(const std::vector<int64_t>& blocks, int frames, int warmup) {
  Instructions in;
  in.blocks = blocks;
  const size_t expected = static_cast<size_t>((frames + kBlockFrames - 1) / kBlockFrames);
  if (blocks.size() != expected) {
    in.error = "callgrind dumped " + std::to_string(blocks.size()) + " blocks of the " +
               std::to_string(expected) + " measured";
    return in;
  }
  int64_t total = 0;
  for (size_t b = 0; b < blocks.size(); ++b) {
    if (blocks[b] < 0) {
      in.error = "callgrind's dump of block " + std::to_string(b + 1) + " holds no count";
      return in;
    }
    const int first = static_cast<int>(b) * kBlockFrames;
    const int count = std::min(kBlockFrames, frames - first);
    const double perFrame = static_cast<double>(blocks[b]) / 1e6 / count;
    if (perFrame > kInstructionsTargetM) ++in.blocksOver;
    if (b == 0 || perFrame > in.dearestM) {
      in.dearestM = perFrame;
      in.dearestFirst = warmup + first + 1;
      in.dearestLast = warmup + first + count;
    }
    total += blocks[b];
  }
  in.counted = true;
  in.frames = frames;
  in.meanM = static_cast<double>(total) / 1e6 / frames;
  return in;
}

Ratio SummariseRatios(std::vector<double> ratios) {
  Ratio r;
  if (ratios.empty()) return r;
  std::sort(ratios.begin(), ratios.end());
  const size_t n = ratios.size();
  const auto at = [&](double q) {
    const double pos = q * static_cast<double>(n - 1);
    const size_t i = static_cast<size_t>(pos);
    const double f = pos - static_cast<double>(i);
    return i + 1 < n ? ratios[i] * (1 - f) + ratios[i + 1] * f : ratios[i];
  };
  r.blocks = static_cast<int>(n);
  r.median = at(0.5);
  r.low = at(0.25);
  r.high = at(0.75);
  return r;
}

}  // namespace bench
