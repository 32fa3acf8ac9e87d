// The built game started as a player starts it, in a window on an X display (a virtual X server
// of the test's own, without a graphics card): where OpenGL would be drawn on the processor
// (Mesa's llvmpipe), or the machine has no graphics device at all, it opens SDL's software
// renderer, which draws every scene for a fraction of the processor time, and says why in its
// screen report; a player's SDL_RENDER_DRIVER still
// names the renderer (OpenGL, or the software one), and either way the window shows the title.
// The software renderer puts its picture in the window itself: no OpenGL driver stays loaded to
// draw it a second time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/build_facts.h"
#include "support/fork_ready.h"
#include "platform/video/pictures/pixmap.h"
#include "platform/video/window/renderer_question.h"
#include "support/process_fixtures.h"
#include "support/process_time.h"
#include "support/processor_waits.h"
#include "support/test_support.h"
#include "support/virtual_display.h"

namespace {

namespace fs = std::filesystem;

// Generous: under the sanitizers, on a busy machine, the loading alone takes many seconds. A
// machine so busy that the game gets little of a core stretches the wait: it ends unanswered
// once the game has also worked kTitleWorkS of processor time (the title comes after some 6 s of
// it, several times that under the sanitizers), or has had three times kTitleWaitS of its own
// time beside the X server (a game that has stopped working; see OwnTime), and by the clock at
// the latest when that own time could have passed.
constexpr int kTitleWaitS = 50;
constexpr double kTitleWorkS = 60.0;

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The game started in its folder with this process's environment but for the video settings
// and the home folder; its standard output and error go to `log`.
pid_t StartGame(const std::string& home, const std::vector<std::string>& env,
                const std::string& log) {
  std::vector<std::string> changes = {"HOME=" + home};
  changes.insert(changes.end(), env.begin(), env.end());
  // The sanitizer build's executable lies outside the game folder that it shares with the normal
  // build, and the game reads its data beside itself: the game folder's own one is started then.
  const std::filesystem::path built = build_facts::kGameExecutable;
  const std::filesystem::path gameFolder = build_facts::kGameDir;
  const bool outside = built.parent_path() != gameFolder;
  const std::string exe =
      (outside && std::filesystem::exists(gameFolder / "mirethorn") ? gameFolder / "mirethorn"
                                                                    : built).string();
  // Made before the fork: the child of this process, whose threads watch it, allocates nothing.
  const test_support::ExecReady game(
      exe, {exe},
      test_support::EnvironmentWith(changes, {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "DISPLAY",
                                              "HOME", "MIRETHORN_SCREEN_FILE"}));
  const char* const logPath = log.c_str();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(logPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const int err = open(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0)
      _exit(121);
    game.Exec(122);
  }
  return pid;
}

// The OpenGL libraries mapped into a running process (libGL, libGLX, libEGL or a Mesa driver),
// one per line; empty when there are none.
std::string OpenGLLibraries(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line, found;
  while (std::getline(maps, line)) {
    const std::string file = line.substr(line.find_last_of(' ') + 1);
    const std::string name = file.substr(file.find_last_of('/') + 1);
    const bool gl = name.rfind("libGL", 0) == 0 || name.rfind("libEGL", 0) == 0 ||
                    name.find("_dri.so") != std::string::npos ||
                    name.rfind("libgallium", 0) == 0;
    if (gl && found.find(file + "\n") == std::string::npos) found += file + "\n";
  }
  return found;
}

// The game's renderer question, watched from outside while it is asked: how long its helper
// lived by the clock, and how much time it had of its own (the clock less the longest that it or
// the X server it asks waited for a processor). Looked at often while the game starts.
class QuestionWatch {
 public:
  explicit QuestionWatch(pid_t server) : server_(server) {}
  void Look(pid_t game) {
    if (gone_) return;
    if (!helper_) {
      std::vector<pid_t> members;
      CpuSecondsOfTree(game, nullptr, &members);
      // The kernel keeps 15 characters of a command's name.
      const std::string comm =
          std::string(platform_internal::kRendererQuestionHelper).substr(0, 15) + "\n";
      for (pid_t pid : members) {
        if (pid == game || test_support::FileText("/proc/" + std::to_string(pid) + "/comm") != comm)
          continue;
        helper_ = pid;
        seenAt_ = NowMs();
        own_ = std::make_unique<OwnTime>(std::vector<PathThreads>{pid, server_});
        break;
      }
      return;
    }
    ProcessStat stat;
    if (!ReadProcessStat(helper_, &stat) || stat.state == 'Z') {
      gone_ = true;
      return;
    }
    ownS_ = own_->Seconds();
    livedS_ = static_cast<double>(NowMs() - seenAt_) / 1000;
  }
  double LivedSeconds() const { return livedS_; }
  double OwnSeconds() const { return ownS_; }

 private:
  pid_t server_, helper_ = 0;
  int64_t seenAt_ = 0;
  bool gone_ = false;
  double ownS_ = 0, livedS_ = 0;
  std::unique_ptr<OwnTime> own_;
};

// What the report says of a question without an answer in time. The game gives its helper a
// second of its own time and six by the clock: on a machine so busy that the helper, or the X
// server it asks, waits long for a processor, the question is given up and software opens, as
// it does for llvmpipe. That counts only for a helper given up by those bounds that had less than
// kAnswersWithinOwnS of its own time: it answers within some 0.25 s of it, one that hangs has
// had its whole second, and one that fails ends sooner than kGivenUpAfterS.
constexpr const char* kUnanswered = " (OpenGL's renderer did not answer in time)";
constexpr double kAnswersWithinOwnS = 0.85;
constexpr double kGivenUpAfterS = 0.9;

struct Case {
  const char* name;
  std::vector<std::string> env;
  const char* renderer;  // the word the screen report gives
  const char* why;       // what the report gives after it (after the size), or none
  bool noOpenGL;         // the process must not keep OpenGL loaded
  bool asks;             // the game asks its renderer question
};

TEST(DesktopWindow, TheGameDrawsItsTitleInSoftwareWhereOpenGLIsDrawnOnTheProcessorUnlessAskedOtherwise) {
  // Nothing the games start outlives them (made first, checked last).
  test_support::LeftBehind left;
  const std::string shots = test_support::TempHome() + "/x";
  fs::create_directories(shots);
  test_support::VirtualDisplay display(800, 600, shots);
  ASSERT_TRUE(display.Running()) << display.Error();
  // How busy the machine kept the server and the games, told at the end.
  test_support::ProcessorWaitReport waits;
  const PixmapPtr title = LoadPixmap("gfx/title/glyphor-title.jpg");
  ASSERT_TRUE(title && title->width == 800 && title->height == 600);

  // The machine's /dev as the game looks at it: with a graphics device whose OpenGL is Mesa's on
  // the processor (the virtual X server's), and without any.
  const std::string withDevice = test_support::TempHome() + "/dev-with-card";
  const std::string noDevice = test_support::TempHome() + "/dev-without";
  fs::create_directories(withDevice + "/dri");
  fs::create_directories(noDevice);
  std::ofstream(withDevice + "/dri/card0").put('\n');
  const Case cases[] = {
      {"a player's desktop without a graphics driver", {"MIRETHORN_DEVICES=" + withDevice},
       "software", " (OpenGL draws on the processor here: llvmpipe", true, true},
      {"a machine without any graphics device", {"MIRETHORN_DEVICES=" + noDevice}, "software",
       " (no graphics device here)", true, false},
      {"OpenGL asked for", {"SDL_RENDER_DRIVER=opengl"}, "accelerated", "\n", false, false},
      {"the software renderer asked for", {"SDL_RENDER_DRIVER=software"}, "software", "\n", true,
       false},
  };
  int n = 0;
  // One case's game started, looked at and ended.
  const auto played = [&](const Case& c) {
    const std::string home = test_support::TempHome() + "/home" + std::to_string(n++);
    fs::create_directories(home);
    const std::string report = home + "/screen.txt", log = home + "/game.log";
    std::vector<std::string> env = {"DISPLAY=" + display.Name(), "SDL_AUDIODRIVER=dummy",
                                    "MIRETHORN_SCREEN_FILE=" + report};
    env.insert(env.end(), c.env.begin(), c.env.end());
    const pid_t game = StartGame(home, env, log);
    ASSERT_GT(game, 0);

    // The window shows the title (the picture behind the menu) within the time allowed.
    double share = 0;
    bool ended = false;
    const int64_t start = NowMs();
    OwnTime own({game, display.Pid()});
    QuestionWatch question(display.Pid());
    for (;;) {
      const int64_t waited = NowMs() - start;
      const double ownS = own.Seconds();
      if (waited >= kTitleWaitS * 1000 &&
          (ownS >= 3 * kTitleWaitS || CpuSeconds(game) >= kTitleWorkS ||
           waited >= 3 * kTitleWaitS * 1000))
        break;
      // The picture counts once this game has opened its window: the window of the case before,
      // whose game was killed, may still stand for a moment on a busy display.
      const bool opened = fs::exists(report);
      if (opened) share = std::max(share, display.ShowsPicture(*title));
      if (share >= 0.6) break;
      // The question is asked before the screen is reported: its helper, while it lives, is
      // looked at often enough to be seen (it lives a second at least without an answer).
      if (!opened) question.Look(game);
      int status = 0;
      if (waitpid(game, &status, WNOHANG) == game) {
        ended = true;
        break;
      }
      usleep((opened ? 250 : 20) * 1000);
    }
    // Read while the title is up: the window's picture has been shown many times by then.
    const std::string openGL = ended ? "" : OpenGLLibraries(game);
    if (!ended) {
      kill(game, SIGKILL);
      int status = 0;
      waitpid(game, &status, 0);
    }
    EXPECT_FALSE(ended) << "the game ended: " << test_support::FileText(log);
    EXPECT_GE(share, 0.6) << "the window did not show the title; the game said: "
                          << test_support::FileText(log);

    // The renderer the game opened its window with (one screen, in a window of 800 x 600).
    const std::string opened = test_support::FileText(report);
    std::string why = c.why;
    if (c.asks && opened.find(kUnanswered) != std::string::npos) {
      std::printf("the renderer question was given up; its helper lived %.2f s, %.2f s of them "
                  "its own\n", question.LivedSeconds(), question.OwnSeconds());
      EXPECT_GE(question.LivedSeconds(), kGivenUpAfterS)
          << "the helper did not run, or ended, before the game could give it up";
      EXPECT_LT(question.OwnSeconds(), kAnswersWithinOwnS)
          << "the helper had that time of its own beside the X server and did not answer";
      why = kUnanswered;
    }
    EXPECT_NE(opened.find(std::string(" ") + c.renderer + " 800 x 600" + why), std::string::npos)
        << "the game opened: " << opened
        << (std::string(c.renderer) == "accelerated"
                ? " (an accelerated renderer needs OpenGL on the display: the packages "
                  "libgl1-mesa-dri and libglx-mesa0)"
                : "");
    EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 1) << opened;
    if (c.noOpenGL) {
      EXPECT_EQ(openGL, "") << "the window's picture went through OpenGL";
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    played(c);
  }
}

}  // namespace
