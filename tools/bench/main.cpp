// bench [--renderer software|accelerated|game] [--window] [--size WxH] [--frames N] [--warmup N]
//       [--cpu N] [--check] [--no-pin] [--breakdown] [--slow MS] [--no-startup] [--content]
//       [--instructions] [--playthrough PROGRAM] [--json FILE] [--frames-out FILE]
//       [--skip SCENE]... [SCENE...]
// bench --idle SECONDS
// bench --list
//
// Each scene runs in a child process of its own (the game's globals start fresh), pinned to one
// CPU, at 800 x 600: the measured frames (300, and 600 on the accelerated renderer unless
// --frames says) timed and recorded, and after every block of ten the
// block replayed for the floor on the same renderer, so frame and floor alternate over the same
// frames; the ratio is the median of the blocks' ratios, with its quartiles (with --check, the
// replay of the first recorded frame is also compared with the game's picture). The floor is
// the frame's drawing calls sent straight to SDL, each drawn by SDL itself: not the least a frame
// can cost, for the game draws some calls for less than SDL would (it sums runs of additive
// copies and blends some copies itself), and a frame can cost less than its floor. With
// --instructions the same frames are run again under valgrind's callgrind, which counts the
// instructions of each measured frame's timed span (the warm-up, the floor and the harness left
// out): the mean a frame and the dearest block of ten. With the
// software renderer (the default) the scenes run headless and a frame's figure is its CPU time.
// The others draw in a real window: --window the software renderer, as a player's game does when
// asked for it (SDL_RENDER_DRIVER=software); --renderer accelerated SDL's OpenGL renderer (asked
// for by name: the game itself takes the software one where OpenGL is drawn on the CPU);
// --renderer game whichever the game chooses itself, as a player's desktop opens it. In a window
// a frame's figure is its wall time up to the renderer's finish, the look at the window that the
// game's poll makes every frame included, with the process's CPU (all its threads) beside it,
// and the target is a 60 Hz frame; --size makes the window that large (a player's enlarged
// window, or a full screen: a window of the desktop's size) on a virtual display of its size.
// Without a display (DISPLAY unset) a window's run starts a virtual X server (Xvfb) for it:
// where there is no graphics card, OpenGL there is Mesa's drawing on the CPU (llvmpipe), which is
// what a desktop without a graphics driver gets too. A window run whose display does not open
// (SDL then falls back to a driver that shows nothing) is refused, and says so. --frames-out FILE
// writes the one scene's measured frames to FILE as the game drew them, for comparing two builds'
// pictures byte for byte (cmp). Then the start-up (exec to the first frame;
// the loading's own CPU), the peak memory sitting on the title and over a play-through, and with --content the content
// generators from a clean build folder on two cores.
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "scratch_folder.h"
#include "platform/common/app_identity.h"
#include "platform/headless/headless.h"
#include "startup.h"
#include "program/layer_links.h"
#include "support/build_facts.h"
#include "support/virtual_display.h"

namespace {

struct Options {
  bench::RunOptions run;
  int cpu = -1;
  int idle = 0;  // --idle SECONDS: only the game idle on the title, on each renderer
  // --no-pin: the scenes' processes run on any CPU (and an OpenGL driver's threads with them).
  bool pin = true;
  bool startup = true;
  bool content = false;
  // --instructions: each scene's measured frames counted again under callgrind.
  bool instructions = false;
  // The counting pass's own run under callgrind (the bench starts itself so): the scene, and
  // the pipe its results go to.
  std::string countedScene;
  int resultFd = -1;
  std::string playthrough;
  std::string json;
  std::vector<std::string> scenes;
  std::vector<std::string> skipped;
};

struct SceneReport {
  std::string name;
  bench::Stats frame, floor;
  bench::Stats frameCpu, floorCpu;  // in a window only
  bool inWindow = false;
  bench::Ratio ratio;
  double draws = 0;
  long peakRssKb = 0;
  bool checked = false;
  int64_t comparedPixels = 0, differingPixels = 0;
  std::string renderer;
  bench::Instructions instructions;
  std::string error;
};

// Targets of a scene on one core, on either renderer, headless.
constexpr double kMedianTargetMs = 4.0;
constexpr double kP95TargetMs = 8.0;
// In a window the frame must come within a frame of a 60 Hz display, by the wall clock.
constexpr double kWindowP95TargetMs = 1000.0 / 60.0;
constexpr double kFloorRatioTarget = 1.3;

int Usage() {
  std::fprintf(stderr,
               "usage: bench [--renderer software|accelerated|game] [--window] [--size WxH]\n"
               "             [--frames N] [--warmup N] [--cpu N]\n"
               "             [--no-pin] [--check] [--breakdown] [--slow MS] [--no-startup] [--content]\n"
               "             [--instructions] [--playthrough PROGRAM] [--json FILE] [--frames-out FILE]\n"
               "             [--skip SCENE]... [SCENE...]\n"
               "       bench --idle SECONDS\n"
               "       bench --list\n");
  return 2;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

void PinToCpu(int cpu) {
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// What a child sends back: one line per value.
void WriteResult(int fd, const bench::RunResult& r) {
  std::ostringstream out;
  for (int64_t ns : r.frameNs) out << "frame " << ns << "\n";
  for (int64_t ns : r.floorNs) out << "floor " << ns << "\n";
  for (int64_t ns : r.frameCpuNs) out << "framecpu " << ns << "\n";
  for (int64_t ns : r.floorCpuNs) out << "floorcpu " << ns << "\n";
  for (double ratio : r.blockRatios) out << "block " << ratio << "\n";
  if (!r.renderer.empty()) out << "renderer " << r.renderer << "\n";
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  out << "rss " << usage.ru_maxrss << "\n";
  out << "draws " << r.drawsPerFrame << "\n";
  if (r.checked) out << "check " << r.comparedPixels << " " << r.differingPixels << "\n";
  if (!r.error.empty()) out << "error " << r.error << "\n";
  const std::string text = out.str();
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

struct ChildOutput {
  bench::RunResult result;
  long rssKb = 0;
};

// Runs one pass of a scene in this process, which ends with it, its results written to `fd`:
// the fresh home folder its parent made (HOME, see RunChild), the game folder as working
// directory, the platform headless.
[[noreturn]] void RunHere(const bench::Scene& scene, bench::Pass pass, const Options& o, int fd) {
  if (o.pin) PinToCpu(o.cpu);
  // The scenes speak only through the pipe.
  const int devnull = open("/dev/null", O_WRONLY);
  if (devnull >= 0) dup2(devnull, STDOUT_FILENO);
  bench::RunResult r;
  if (chdir(build_facts::kGameDir) != 0) {
    r.error = std::string("cannot enter the game folder ") + build_facts::kGameDir;
  } else {
    AppFile = std::string(build_facts::kGameDir) + "/mirethorn";
    if (o.run.InWindow()) headless::KeepDisplay();
    if (o.run.window) setenv("SDL_RENDER_DRIVER", "software", 1);
    if (o.run.accelerated) setenv("SDL_RENDER_DRIVER", "opengl", 1);
    if (o.run.gameChoice) unsetenv("SDL_RENDER_DRIVER");
    headless::Enable();
    headless::SetFrameCap(o.run.warmup + o.run.frames + 100000);
    bench::RunScene(scene, pass, o.run, r);
  }
  WriteResult(fd, r);
  close(fd);
  _exit(0);
}

// The bench's own executable, for running a pass of it under callgrind.
std::string OwnExecutable() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

// A copy of the executable `self` in `folder` without its debugging information, or `self` where
// none can be made: the valgrind of Debian 12 gives up on an executable with the DWARF 5 that
// clang writes, and the counts need none of it.
std::string WithoutDebugInfo(const std::string& self, const std::string& folder) {
  const std::string copy = folder + "/bench";
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("objcopy", "objcopy", "--strip-debug", self.c_str(), copy.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return self;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? copy : self;
}

// Where the counting pass leaves callgrind's dumps: `blocks.1`, `blocks.2`, ... one a block.
constexpr const char* kDumpName = "blocks";

// The child of a pass: the pass run in it, or for the counting pass the bench itself started
// again under callgrind, running the pass with its results to the same pipe.
[[noreturn]] void StartChild(const bench::Scene& scene, bench::Pass pass, const Options& o,
                             const std::string& dumps, int fd) {
  if (pass != bench::Pass::kCount) RunHere(scene, pass, o, fd);
  const std::string self = WithoutDebugInfo(OwnExecutable(), dumps);
  const std::vector<std::string> args = {
      "valgrind", "--tool=callgrind", "--instr-atstart=no", "--collect-atstart=no",
      "--dump-line=no", "--callgrind-out-file=" + dumps + "/" + kDumpName,
      "--log-file=" + dumps + "/valgrind.log", self, "--counted-scene", scene.name,
      "--result-fd", std::to_string(fd), "--warmup", std::to_string(o.run.warmup), "--frames",
      std::to_string(o.run.frames)};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (!self.empty()) execvp("valgrind", argv.data());
  bench::RunResult r;
  r.error = self.empty() ? "the bench cannot find its own executable"
                         : "valgrind could not be run (is it installed?): the instructions are "
                           "counted under its callgrind";
  WriteResult(fd, r);
  _exit(0);
}

// Runs one pass of a scene in a child process (callgrind's dumps of the counting pass into
// `dumps`).
ChildOutput RunChild(const bench::Scene& scene, bench::Pass pass, const Options& o,
                     const std::string& dumps = "") {
  ChildOutput out;
  // The pass's home, removed here once it ended, however it ended.
  const bench::ScratchFolder home("mirethorn-bench-");
  if (!home.Made()) {
    out.result.error = "cannot make a home folder";
    return out;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    out.result.error = "pipe failed";
    return out;
  }
  std::fflush(nullptr);
  const pid_t pid = bench::ForkChild();
  if (pid == 0) {
    close(fds[0]);
    setenv("HOME", home.Path().c_str(), 1);
    // The child never comes back into the bench's own code, whatever is thrown in it.
    try {
      StartChild(scene, pass, o, dumps, fds[1]);
    } catch (...) {
    }
    _exit(1);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    out.result.error = "fork failed";
    return out;
  }
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  bench::WaitChild(pid, &status);
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "frame" || key == "floor" || key == "framecpu" || key == "floorcpu") {
      int64_t ns = 0;
      words >> ns;
      (key == "frame"      ? out.result.frameNs
       : key == "floor"    ? out.result.floorNs
       : key == "framecpu" ? out.result.frameCpuNs
                           : out.result.floorCpuNs)
          .push_back(ns);
    } else if (key == "block") {
      double ratio = 0;
      words >> ratio;
      out.result.blockRatios.push_back(ratio);
    } else if (key == "renderer") {
      out.result.renderer = line.substr(9);
    } else if (key == "draws") {
      words >> out.result.drawsPerFrame;
    } else if (key == "rss") {
      words >> out.rssKb;
    } else if (key == "check") {
      out.result.checked = true;
      words >> out.result.comparedPixels >> out.result.differingPixels;
    } else if (key == "error") {
      out.result.error = line.substr(6);
    }
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    out.result.error = WIFSIGNALED(status)
                           ? "the scene crashed (signal " + std::to_string(WTERMSIG(status)) + ")"
                           : "the scene's process failed";
  } else if (text.empty()) {
    out.result.error = "the scene's process sent nothing";
  }
  return out;
}

// The count a callgrind dump holds (its "totals:" line, or "summary:"); -1 where it has none.
int64_t DumpedInstructions(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  int64_t count = -1;
  while (std::getline(in, line)) {
    for (const char* key : {"totals:", "summary:"})
      if (line.rfind(key, 0) == 0) count = std::strtoll(line.c_str() + std::strlen(key), nullptr, 10);
  }
  return count;
}

// The last thing valgrind's log says ("==PID== words"), or "".
std::string ValgrindsLastWords(const std::string& path) {
  std::ifstream log(path);
  std::string line, last;
  while (std::getline(log, line)) {
    if (line.rfind("==", 0) != 0) continue;
    const size_t words = line.find("== ", 2);
    if (words != std::string::npos && words + 3 < line.size()) last = line.substr(words + 3);
  }
  return last;
}

// The scene's measured frames run again under callgrind, and each block's count read from its
// dump.
bench::Instructions CountInstructions(const bench::Scene& scene, const Options& o) {
  bench::Instructions count;
  const bench::ScratchFolder folder("mirethorn-bench-count-");
  if (!folder.Made()) {
    count.error = "no folder for callgrind's dumps";
    return count;
  }
  const std::string& dumps = folder.Path();
  const ChildOutput run = RunChild(scene, bench::Pass::kCount, o, dumps);
  std::vector<int64_t> blocks;
  for (int part = 1;; ++part) {
    const std::string path = dumps + "/" + kDumpName + "." + std::to_string(part);
    if (!std::filesystem::exists(path)) break;
    blocks.push_back(DumpedInstructions(path));
  }
  count = bench::SummariseInstructions(blocks, o.run.frames, o.run.warmup);
  if (!run.result.error.empty()) {
    count.error = "counting instructions: " + run.result.error;
    const std::string said = ValgrindsLastWords(dumps + "/valgrind.log");
    if (!said.empty()) count.error += " (valgrind: " + said + ")";
  }
  return count;
}

SceneReport Measure(const bench::Scene& scene, const Options& o) {
  SceneReport rep;
  rep.name = scene.name;
  ChildOutput run = RunChild(scene, bench::Pass::kMeasure, o);
  const bench::RunResult& r = run.result;
  rep.peakRssKb = run.rssKb;
  rep.error = r.error;
  rep.renderer = r.renderer;
  rep.frame = bench::Summarise(r.frameNs);
  rep.frameCpu = bench::Summarise(r.frameCpuNs);
  rep.floor = bench::Summarise(r.floorNs);
  rep.floorCpu = bench::Summarise(r.floorCpuNs);
  rep.ratio = bench::SummariseRatios(r.blockRatios);
  rep.inWindow = o.run.InWindow();
  rep.draws = r.drawsPerFrame;
  rep.checked = r.checked;
  rep.comparedPixels = r.comparedPixels;
  rep.differingPixels = r.differingPixels;
  if (o.run.check && !rep.checked && rep.error.empty()) rep.error = "the replay was not compared";
  if (o.instructions && rep.error.empty()) {
    rep.instructions = CountInstructions(scene, o);
    rep.error = rep.instructions.error;
  }
  return rep;
}

std::string Misses(const SceneReport& r) {
  if (!r.error.empty()) return "FAILED";
  std::string m;
  if (r.inWindow) {
    if (r.frame.p95 > kWindowP95TargetMs) m += " p95";
  } else {
    if (r.frame.median >= kMedianTargetMs) m += " median";
    if (r.frame.p95 >= kP95TargetMs) m += " p95";
    if (r.ratio.median >= kFloorRatioTarget) m += " floor";
  }
  if (r.instructions.counted && r.instructions.blocksOver > 0) m += " instructions";
  if (r.checked && r.differingPixels != 0) m += " replay-differs";
  return m.empty() ? "ok" : "MISS:" + m;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      continue;
    }
    out += c;
  }
  return out + "\"";
}

bool ParseInt(const char* text, int& value) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!end || *end || end == text || v < 0 || v > 1000000) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  LinkLayers();
  Options o;
  bool framesGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--list") {
      for (const bench::Scene& s : bench::Scenes())
        std::printf("%-16s %s\n", s.name.c_str(), s.description.c_str());
      return 0;
    } else if (a == "--renderer" && hasValue) {
      const std::string which = argv[++i];
      if (which != "software" && which != "accelerated" && which != "game") return Usage();
      o.run.accelerated = which == "accelerated";
      o.run.gameChoice = which == "game";
    } else if (a == "--size" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &o.run.windowWidth, &o.run.windowHeight) != 2 ||
          o.run.windowWidth < 1 || o.run.windowHeight < 1 || o.run.windowWidth > 16384 ||
          o.run.windowHeight > 16384)
        return Usage();
    } else if (a == "--window") {
      o.run.window = true;
    } else if (a == "--frames" && hasValue) {
      if (!ParseInt(argv[++i], o.run.frames) || o.run.frames < 1) return Usage();
      framesGiven = true;
    } else if (a == "--warmup" && hasValue) {
      if (!ParseInt(argv[++i], o.run.warmup) || o.run.warmup < 1) return Usage();
    } else if (a == "--slow" && hasValue) {
      int ms = 0;
      if (!ParseInt(argv[++i], ms)) return Usage();
      o.run.slowMs = ms;
    } else if (a == "--cpu" && hasValue) {
      if (!ParseInt(argv[++i], o.cpu)) return Usage();
    } else if (a == "--skip" && hasValue) {
      o.skipped.push_back(argv[++i]);
    } else if (a == "--json" && hasValue) {
      o.json = argv[++i];
    } else if (a == "--frames-out" && hasValue) {
      o.run.framesOut = argv[++i];
    } else if (a == "--playthrough" && hasValue) {
      o.playthrough = argv[++i];
    } else if (a == "--breakdown") {
      o.run.breakdown = true;
    } else if (a == "--check") {
      o.run.check = true;
    } else if (a == "--idle" && hasValue) {
      if (!ParseInt(argv[++i], o.idle) || o.idle < 1) return Usage();
    } else if (a == "--no-pin") {
      o.pin = false;
    } else if (a == "--no-startup") {
      o.startup = false;
    } else if (a == "--content") {
      o.content = true;
    } else if (a == "--instructions") {
      o.instructions = true;
    } else if (a == "--counted-scene" && hasValue) {
      o.countedScene = argv[++i];
    } else if (a == "--result-fd" && hasValue) {
      if (!ParseInt(argv[++i], o.resultFd)) return Usage();
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else {
      o.scenes.push_back(a);
    }
  }
  if (!o.countedScene.empty()) {
    for (const bench::Scene& s : bench::Scenes())
      if (s.name == o.countedScene && o.resultFd >= 0) RunHere(s, bench::Pass::kCount, o, o.resultFd);
    return Usage();
  }
  std::vector<const bench::Scene*> chosen;
  for (const bench::Scene& s : bench::Scenes())
    if ((o.scenes.empty() || std::find(o.scenes.begin(), o.scenes.end(), s.name) != o.scenes.end()) &&
        std::find(o.skipped.begin(), o.skipped.end(), s.name) == o.skipped.end())
      chosen.push_back(&s);
  std::vector<std::string> named = o.scenes;
  named.insert(named.end(), o.skipped.begin(), o.skipped.end());
  for (const std::string& name : named) {
    bool known = false;
    for (const bench::Scene& s : bench::Scenes()) known = known || s.name == name;
    if (!known) {
      std::fprintf(stderr, "bench: no scene \"%s\" (see --list)\n", name.c_str());
      return 2;
    }
  }
  if (!o.run.framesOut.empty() && chosen.size() != 1) {
    std::fprintf(stderr, "bench: --frames-out writes the frames of one scene: name one\n");
    return 2;
  }
  if (o.cpu < 0) o.cpu = sched_getcpu();
  if (o.idle > 0) {
    std::printf("bench: the game idle on the title in a window on a virtual X server; "
                "load average %s\n",
                LoadAverage().c_str());
    std::fflush(stdout);
    bool failed = false;
    // The game's own choice, then OpenGL and the software renderer asked for by name.
    for (const char* driver : {static_cast<const char*>(nullptr), "opengl", "software"}) {
      const bench::IdleReport idle =
          bench::MeasureIdle(build_facts::kGameExecutable, build_facts::kGameDir, o.idle, driver);
      bench::PrintIdle(idle);
      std::fflush(stdout);
      failed = failed || !idle.error.empty();
    }
    std::printf("load average after: %s\n", LoadAverage().c_str());
    return failed ? 1 : 0;
  }

  if ((o.run.accelerated || o.run.gameChoice) && o.run.window) return Usage();
  if (o.instructions && o.run.InWindow()) {
    std::fprintf(stderr, "bench: --instructions counts the scenes headless, on the software "
                         "renderer: it takes no window\n");
    return 2;
  }
  if (o.run.windowWidth > 0 && !o.run.InWindow()) return Usage();
  // An OpenGL driver's frames vary more from block to block: twice the blocks hold its ratio as
  // still as the software renderer's.
  if (o.run.accelerated && !framesGiven) o.run.frames = 600;
  // A window needs a display: the desktop's, or a virtual X server of the run's own, as wide and
  // high as the window, so that the window is all of its screen.
  std::unique_ptr<test_support::VirtualDisplay> display;
  std::string where = "headless";
  if (o.run.InWindow()) {
    const char* current = getenv("DISPLAY");
    if (current && *current) {
      where = std::string("in a window on the display ") + current;
    } else {
      display = std::make_unique<test_support::VirtualDisplay>(
          o.run.windowWidth > 0 ? o.run.windowWidth : 800,
          o.run.windowHeight > 0 ? o.run.windowHeight : 600);
      if (!display->Running()) {
        std::fprintf(stderr, "bench: no display, and no virtual one: %s\n",
                     display->Error().c_str());
        return 1;
      }
      setenv("DISPLAY", display->Name().c_str(), 1);
      where = "in a window on a virtual X server started for the run (Xvfb " + display->Name() + ")";
    }
  }
  std::printf("bench: scratch folders in %s (TMPDIR, else /tmp), each removed once its run "
              "ended\n",
              bench::scratch::TemporaryFolder().c_str());
  std::fflush(stdout);
  // The renderer the scenes get, named by a child that only opens the screen.
  bench::Scene probeScene{"probe", "", nullptr};
  ChildOutput probe = RunChild(probeScene, bench::Pass::kProbe, o);
  if (!probe.result.error.empty()) {
    std::fprintf(stderr, "bench: %s\n", probe.result.error.c_str());
    return 1;
  }
  const std::string renderer = probe.result.renderer;

  const std::string loadBefore = LoadAverage();
  const std::string cpuText = o.pin ? "CPU " + std::to_string(o.cpu) : "on any CPU";
  const std::string size = o.run.windowWidth > 0 ? std::to_string(o.run.windowWidth) + " x " +
                                                       std::to_string(o.run.windowHeight)
                                                 : "800 x 600";
  std::printf("bench: %d frames after %d of warm-up, %s, %s renderer %s %s: %s; "
              "load average %s\n",
              o.run.frames, o.run.warmup, cpuText.c_str(),
              o.run.accelerated ? "accelerated" : o.run.gameChoice ? "the game's own" : "software",
              size.c_str(), where.c_str(), renderer.c_str(), loadBefore.c_str());
  if (o.run.accelerated && renderer.find(" accelerated") == std::string::npos)
    std::printf("bench: NOTE: SDL found no accelerated renderer here and fell back to %s\n",
                renderer.c_str());
  if (o.run.InWindow())
    std::printf("bench: frame and floor: wall time up to the renderer's finish, the poll's look at "
                "the window included; cpu: the process's CPU over the frame, the driver's threads "
                "included (the X server's not)\n");
  std::printf("bench: floor: the frame's drawing calls replayed straight to SDL, each drawn by SDL "
              "itself, the game's own work left out; not the least a frame can cost: the game "
              "sums runs of additive copies and blends some copies itself for less than SDL "
              "draws them, so that a frame can cost less than its floor (a ratio under 1)\n");
  std::printf("bench: ratio: frame over floor, the median of %d-frame blocks each replayed after "
              "it is shown, with the blocks' quartiles%s\n",
              bench::kBlockFrames, o.run.InWindow() ? " (of the process's CPU)" : "");
  if (o.instructions)
    std::printf("bench: instructions: callgrind's count of the measured frames %d-%d, each from "
                "where its timing starts to where it ends (the warm-up, the floor's replays and "
                "the harness left out), in millions a frame: their mean, and the dearest "
                "%d-frame block's with its frames; the target is %.0f M in every block\n",
                o.run.warmup + 1, o.run.warmup + o.run.frames, bench::kBlockFrames,
                bench::kInstructionsTargetM);
  std::printf("%-16s %8s %8s %8s %8s %7s %11s %7s %8s", "scene", "median", "p95", "max", "floor",
              "ratio", "quartiles", "draws", "rss MB");
  if (o.run.InWindow()) std::printf(" %8s %8s %9s", "cpu", "cpu p95", "floor cpu");
  if (o.instructions) std::printf(" %8s %19s", "M instr", "dearest block");
  std::printf("  %s\n", "targets");
  std::fflush(stdout);
  std::vector<SceneReport> reports;
  int failures = 0;
  for (const bench::Scene* s : chosen) {
    SceneReport r = Measure(*s, o);
    if (r.error.empty() && r.renderer != renderer) r.error = "the scene ran on " + r.renderer;
    std::printf("%-16s %8.3f %8.3f %8.3f %8.3f %7.3f %5.3f-%5.3f %7.0f %8.1f", r.name.c_str(),
                r.frame.median, r.frame.p95, r.frame.max, r.floor.median, r.ratio.median, r.ratio.low,
                r.ratio.high, r.draws, r.peakRssKb / 1024.0);
    if (o.run.InWindow())
      std::printf(" %8.3f %8.3f %9.3f", r.frameCpu.median, r.frameCpu.p95, r.floorCpu.median);
    if (o.instructions) {
      const bench::Instructions& in = r.instructions;
      char block[32] = "";
      if (in.counted)
        std::snprintf(block, sizeof block, "%.1f (%d-%d)", in.dearestM, in.dearestFirst,
                      in.dearestLast);
      std::printf(" %8.1f %19s", in.meanM, block);
    }
    std::printf("  %s", Misses(r).c_str());
    if (r.checked) std::printf("  (replay: %lld of %lld pixels differ)",
                               static_cast<long long>(r.differingPixels),
                               static_cast<long long>(r.comparedPixels));
    if (!r.error.empty()) std::printf("  %s", r.error.c_str());
    std::printf("\n");
    std::fflush(stdout);
    if (!r.error.empty() || (r.checked && r.differingPixels != 0)) ++failures;
    reports.push_back(r);
  }

  bench::StartupReport startup;
  if (o.startup) {
    startup = bench::MeasureStartup(build_facts::kGameExecutable, build_facts::kGameDir, o.cpu);
  }
  bench::MemoryReport memory;
  if (o.startup) {
    bench::MeasureLoading(build_facts::kGameDir, o.cpu, startup, memory.titleKb);
    bench::PrintStartup(startup);
  }
  if (o.startup || !o.playthrough.empty()) {
    if (!o.playthrough.empty())
      memory = bench::MeasurePlaythrough(o.playthrough, build_facts::kGameDir, memory);
    bench::PrintMemory(memory);
  }
  bench::ContentReport content;
  if (o.content) {
    content = bench::MeasureContent(build_facts::kSourceDir);
    bench::PrintContent(content);
  }
  const std::string loadAfter = LoadAverage();
  std::printf("load average after: %s\n", loadAfter.c_str());

  if (!o.json.empty()) {
    std::ofstream js(o.json);
    js << "{\n  \"renderer\": " << JsonString(renderer) << ",\n  \"where\": " << JsonString(where)
       << ",\n  \"frames\": " << o.run.frames << ",\n  \"warmup\": " << o.run.warmup << ",\n  \"cpu\": "
       << (o.pin ? o.cpu : -1) << ",\n  \"load_before\": " << JsonString(loadBefore)
       << ",\n  \"load_after\": " << JsonString(loadAfter) << ",\n  \"scenes\": [\n";
    for (size_t i = 0; i < reports.size(); ++i) {
      const SceneReport& r = reports[i];
      js << "    {\"name\": " << JsonString(r.name) << ", \"median_ms\": " << r.frame.median
         << ", \"p95_ms\": " << r.frame.p95 << ", \"max_ms\": " << r.frame.max
         << ", \"floor_median_ms\": " << r.floor.median << ", \"floor_p95_ms\": " << r.floor.p95
         << ", \"ratio\": " << r.ratio.median << ", \"ratio_quartiles\": [" << r.ratio.low << ", "
         << r.ratio.high << "], \"ratio_blocks\": " << r.ratio.blocks
         << ", \"draws_per_frame\": " << r.draws
         << ", \"peak_rss_kb\": " << r.peakRssKb;
      if (o.run.InWindow())
        js << ", \"cpu_median_ms\": " << r.frameCpu.median << ", \"cpu_p95_ms\": " << r.frameCpu.p95
           << ", \"floor_cpu_median_ms\": " << r.floorCpu.median;
      if (r.instructions.counted) {
        const bench::Instructions& in = r.instructions;
        js << ", \"instructions_mean_m\": " << in.meanM << ", \"instructions_dearest_block_m\": "
           << in.dearestM << ", \"instructions_dearest_block_frames\": [" << in.dearestFirst << ", "
           << in.dearestLast << "], \"instructions_blocks\": [";
        for (size_t b = 0; b < in.blocks.size(); ++b) js << (b ? ", " : "") << in.blocks[b];
        js << "]";
      }
      js
         << ", \"targets\": " << JsonString(Misses(r));
      if (r.checked) js << ", \"replay_differing_pixels\": " << r.differingPixels;
      if (!r.error.empty()) js << ", \"error\": " << JsonString(r.error);
      js << "}" << (i + 1 < reports.size() ? "," : "") << "\n";
    }
    js << "  ]";
    if (o.startup) js << ",\n  \"startup\": " << bench::StartupJson(startup);
    if (o.startup || !o.playthrough.empty()) js << ",\n  \"memory\": " << bench::MemoryJson(memory);
    if (o.content) js << ",\n  \"content\": " << bench::ContentJson(content);
    js << "\n}\n";
    if (!js) {
      std::fprintf(stderr, "bench: cannot write %s\n", o.json.c_str());
      return 1;
    }
  }
  return failures ? 1 : 0;
}
