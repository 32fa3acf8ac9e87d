// The harness side of the bench: one pass of one scene, run inside a child process.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bench.h"

namespace bench {

enum class Pass {
  // The measured frames timed and recorded; after every block of them the block is replayed
  // and timed for the floor, and the picture put back: frame and floor alternate on the same
  // core, after the same warm-up, over the same frames.
  kMeasure,
  // The same frames counted in instructions, by callgrind (the pass runs under it): only the
  // timed spans of the measured frames are collected, the rest of the run (the warm-up, the
  // harness between frames) is not, and the counts are dumped after every block of frames. No
  // frame is recorded or replayed.
  kCount,
  kProbe,  // only the screen opened, to name its renderer
};

// Frames in a block of the measure: timed as the game draws them, then replayed.
constexpr int kBlockFrames = 10;

struct RunResult {
  // Each measured frame and each frame's replay, timed up to the point where the renderer has
  // finished drawing it: on the software renderer headless the drawing thread's CPU time; in a
  // window, whichever the renderer, the wall time, as a player waits for the frame (an OpenGL
  // driver draws in threads of its own, or on a graphics card, while the game's thread waits;
  // the X server answers the game's questions meanwhile), the look at the window that the
  // game's poll makes included, with the process's CPU over the same span beside it.
  std::vector<int64_t> frameNs;
  std::vector<int64_t> floorNs;
  // Per block of frames: the frames' time over their replay's (the process's CPU on the
  // accelerated renderer).
  std::vector<double> blockRatios;
  std::vector<int64_t> frameCpuNs;  // in a window only: the process's CPU, all its threads
  std::vector<int64_t> floorCpuNs;
  std::string renderer;  // the SDL renderer's name, "accelerated" or "software", and the driver's
  double drawsPerFrame = 0;      // drawing calls of a recorded frame, on average
  bool checked = false;
  int64_t comparedPixels = 0;
  int64_t differingPixels = 0;
  std::string error;
};

struct RunOptions {
  // SDL's accelerated renderer in a real window on the display (DISPLAY), instead of the
  // software renderer headless.
  bool accelerated = false;
  // The software renderer in a real window on the display (DISPLAY), instead of headless.
  bool window = false;
  // The renderer the game chooses itself (SDL_RENDER_DRIVER unset), in a real window.
  bool gameChoice = false;
  // The inside of the window in the window runs, made so at the scene's first frame (a player's
  // window enlarged, or a full screen, which is a window of the desktop's size); 0: as opened.
  int windowWidth = 0, windowHeight = 0;
  bool InWindow() const { return accelerated || window || gameChoice; }
  int warmup = 60;
  int frames = 300;
  // The floor pass also replays the first recorded frame over the picture before it and
  // compares the two pictures.
  bool check = false;
  // The floor pass prints what the recorded frames draw, image by image (standard error).
  bool breakdown = false;
  // The timed pass names every frame that takes this long or longer (0: none).
  double slowMs = 0;
  // The measured frames' pictures, as the game drew them, written one after another to this
  // file (800 x 600 ARGB words each, alpha included; empty: none), so that two builds' frames
  // can be compared byte for byte.
  std::string framesOut;
};

// Runs the scene headless (the platform's headless mode on, the screen not yet open) and fills
// `result`. Returns when the pass is done or the scene failed.
void RunScene(const Scene& scene, Pass pass, const RunOptions& options, RunResult& result);

// Whether this process runs under callgrind, built with its requests: the counting pass's
// condition.
bool CountsInstructions();

struct Stats {
  int count = 0;
  double median = 0, p95 = 0, max = 0;  // milliseconds
};
Stats Summarise(std::vector<int64_t> ns);

// The frame/floor ratio of a run: the median of its blocks' ratios, with the quartiles around it.
struct Ratio {
  int blocks = 0;
  double median = 0, low = 0, high = 0;
};
Ratio SummariseRatios(std::vector<double> ratios);

// The instructions of the measured frames, counted by callgrind block by block (the counting
// pass): the warm-up, the floor and the harness left out.
constexpr double kInstructionsTargetM = 75.0;  // millions a frame, in every block
struct Instructions {
  bool counted = false;
  std::vector<int64_t> blocks;  // each block's count, in order
  int frames = 0;               // the frames they cover
  double meanM = 0;             // millions a frame over all of them
  double dearestM = 0;          // the dearest block's millions a frame
  int dearestFirst = 0, dearestLast = 0;  // its frames, numbered from the first frame shown
  int blocksOver = 0;           // blocks over kInstructionsTargetM a frame
  std::string error;
};
// The figures of `blocks`, the counts of the blocks of `frames` frames after `warmup`, each
// kBlockFrames long but the last; an error where there are not as many as that, or one is not
// a count.
Instructions SummariseInstructions(const std::vector<int64_t>& blocks, int frames, int warmup);

int64_t ThreadCpuNs();
int64_t ProcessCpuNs();
int64_t MonotonicNs();

}  // namespace bench
