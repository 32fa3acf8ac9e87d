// The built game on an X display that changes under it, as a laptop's or a desktop's does: every
// screen switched off before it starts (a shut lid, an unplugged monitor), and its window made
// huge by other programs while it plays.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "game_on_desktop.h"

namespace {

using namespace desktop_game;  // NOLINT: the road's screens and the fixture

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The most memory the process `pid` has held at once (its VmHWM), in megabytes; -1 when unknown.
long PeakMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    long kb = 0;
    if (std::sscanf(line.c_str(), "VmHWM: %ld kB", &kb) == 1) return kb / 1024;
  }
  return -1;
}

// Whether the process `pid` is a message box of the game's: a fork of the game's own executable
// (SDL shows its box from a child that runs no other program) that waits on something, here a
// person (state S in its /proc stat). SDL's start also makes a child, D-Bus's autolaunch, but
// that one runs another program at once, and is running until it has.
bool AMessageBoxOf(pid_t pid, const std::string& executable) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code error;
  if (!fs::equivalent(proc + "/exe", executable, error) || error) return false;
  ProcessStat stat;
  return ReadProcessStat(pid, &stat) && stat.state == 'S';
}

using DisplayChanges = GameOnADesktop;

// The X server opens, but none of its screens is on: the start says so and why (SDL's reason),
// writes nothing into the home, and ends at once with its failure status. It shows no message
// box: on a screen that is off nobody would see it, and it would wait there for its minute.
TEST_F(DisplayChanges, NoScreenSwitchedOnEndsTheStartAtOnceWithoutAMessageBox) {
  EmptyHome();
  ASSERT_TRUE(x_desktop::SwitchScreensOff());
  const std::string errors = home_ + "-stderr";
  const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  game_ = test_support::StartTiedChild({GameDir() + "/mirethorn"}, -1, -1, err);
  if (err >= 0) close(err);
  ASSERT_GT(game_, 0);
  // The start ends within the time a start takes to show its window, and makes no message box
  // on its way, however slowly a busy machine lets it go.
  bool box = false;
  int raw = 0;
  pid_t ended = 0;
  const Waiting waiting(game_, kActsWithinMs);
  while ((ended = waitpid(game_, &raw, WNOHANG)) == 0 && !box && !waiting.Over()) {
    for (pid_t child : ChildrenOf(game_)) box = box || AMessageBoxOf(child, GameDir() + "/mirethorn");
    SDL_Delay(20);
  }
  EXPECT_FALSE(box) << "a message box waits on a display with no screen on";
  ASSERT_EQ(ended, game_) << "the game did not end";
  game_ = -1;
  ASSERT_TRUE(WIFEXITED(raw)) << "died of signal " << WTERMSIG(raw);
  EXPECT_EQ(WEXITSTATUS(raw), 255);
  const std::string told = ReadText(errors);
  EXPECT_NE(told.find("Mirethorn cannot open its window.\nThe display to show the game on "
                      "(DISPLAY=" + display_->Name() +
                      ") opens, but has no screen switched on: No available displays."),
            std::string::npos)
      << told;
  EXPECT_TRUE(fs::is_empty(home_)) << "the start wrote into the home";
}

// A desktop of the game's own size, 800 x 600, where the window fits only without a frame.
class ADesktopOfTheGamesSize : public GameOnADesktop {
 protected:
  void DesktopSize(int& wide, int& high) override {
    wide = 800;
    high = 600;
  }
};

// A window manager that comes back frames the window, which filled the whole desktop while none
// ran: the frame (title bar and borders) must then fit on the desktop too, and the window be made
// smaller for it. Kept at its size, the framed window would run off the desktop's bottom by the
// title bar, with the buttons near the window's bottom edge out of reach.
TEST_F(ADesktopOfTheGamesSize, AWindowManagerThatComesBackFindsTheFramedWindowWhollyOnIt) {
  EmptyHome();
  wm_.reset();
  ASSERT_TRUE(StartGame()) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  int wide = 0, high = 0, w = 0, h = 0;
  ASSERT_TRUE(x_desktop::ScreenSize(wide, high));
  ASSERT_TRUE(x_desktop::WindowSize(window_, w, h));
  ASSERT_TRUE(w == wide && h == high) << "the window is " << w << " x " << h;
  wm_ = std::make_unique<x_desktop::WindowManager>(display_->Name());
  ASSERT_TRUE(wm_->Running()) << "openbox did not take the display";
  // The game looks for a window manager a few times a second, and fits the frame once known.
  int left = 0, right = 0, top = 0, bottom = 0, x = 0, y = 0;
  bool framed = false, onDesktop = false;
  const Waiting waiting(game_, 5000);
  do {
    WorkedOn(100, 0.05);
    framed = x_desktop::FrameExtents(window_, left, right, top, bottom) && top > 0;
    onDesktop = framed && x_desktop::WindowOrigin(window_, x, y) &&
                x_desktop::WindowSize(window_, w, h) && x - left >= 0 && y - top >= 0 &&
                x + w + right <= wide && y + h + bottom <= high;
  } while (!onDesktop && !waiting.Over());
  ASSERT_TRUE(framed) << "openbox put no frame round the window";
  EXPECT_TRUE(onDesktop) << "the window lies at " << x << ", " << y << ", " << w << " x " << h
                         << " in a frame of " << left << ", " << right << ", " << top << ", "
                         << bottom << " on a desktop of " << wide << " x " << high;
}

// Sizes another program gives the window, up to the largest X allows.
constexpr std::pair<int, int> kHugeSizes[] = {{4000, 3000}, {16000, 16000}, {32767, 32767},
                                              {12000, 700}, {900, 20000}, {30000, 30000}};

// The game's window, in a window or full screen, on a desktop of the test's size.
struct Screen {
  const char* name;
  bool fullScreen;
  int wide, high;  // the desktop
};

void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.name; }

class AWindowMadeHuge : public GameOnADesktop, public ::testing::WithParamInterface<Screen> {
 protected:
  // Full screen on a desktop of the game's own size, where the picture is shown unscaled and
  // the screens of the road are told as in a window.
  void DesktopSize(int& wide, int& high) override {
    wide = GetParam().wide;
    high = GetParam().high;
  }
};

// A desktop whose window manager has ended, where another program makes the game's window huge,
// again and again: the window never takes a size larger than the display, not even for a moment
// before the game answers, so the game's memory stays bounded; the window lies wholly on the
// display and the game plays on to a prompt end. The driver's buffers follow the window: at 16000 x 16000
// they alone held over 2 GB, and a resize the game put right only after the X server had taken
// it could still be drawn at its size once.
TEST_P(AWindowMadeHuge, KeepsTheGamesMemoryBounded) {
  const Screen& screen = GetParam();
  EmptyHome();
  if (screen.fullScreen) {
    fs::create_directories(home_ + "/Library/Preferences/.Glyphor/data");
    std::ofstream(home_ + "/Library/Preferences/.Glyphor/data/options.tsc")
        << "Settings{\n\tscreenMode=1\n}\n";
  }
  ASSERT_TRUE(StartGame()) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  const long before = PeakMegabytes(game_);
  wm_.reset();
  // The game has a while of its own to see that the window manager has gone, and works on.
  WorkedOn(500, 0);
  WorkedOn(0, 0.1);
  int widest = 0, highest = 0;  // the largest the window was seen, right after each resize
  for (int round = 0; round < 3; ++round) {
    for (const auto& [wide, high] : kHugeSizes) {
      ASSERT_TRUE(x_desktop::ResizeWindow(window_, wide, high));
      int w = 0, h = 0;
      ASSERT_TRUE(x_desktop::WindowSize(window_, w, h));
      widest = std::max(widest, w);
      highest = std::max(highest, h);
      // The game draws a few frames at the size given.
      WorkedOn(100, 0.1);
    }
  }
  EXPECT_TRUE(widest <= screen.wide && highest <= screen.high)
      << "the window took " << widest << " x " << highest << " before the game had a say";
  const long peak = PeakMegabytes(game_);
  if (peak < 0) {
    int signal = 0;
    const int status = EndedWith(0, signal);
    FAIL() << "the game ended while its window was made huge: "
           << (signal ? "signal " + std::to_string(signal) : "status " + std::to_string(status));
  }
  std::printf("the game's peak memory: %ld MB before the window was made huge, %ld MB after\n",
              before, peak);
  // A few buffers of the display's size are allowed for.
  EXPECT_LT(peak, before + 200);
  int w = 0, h = 0, x = 0, y = 0;
  ASSERT_TRUE(x_desktop::WindowSize(window_, w, h));
  if (screen.fullScreen)
    EXPECT_TRUE(w == screen.wide && h == screen.high) << "the window is " << w << " x " << h;
  else
    EXPECT_TRUE(w <= screen.wide && h <= screen.high) << "the window is " << w << " x " << h;
  // Wholly on the display, where every button of the game can be reached.
  ASSERT_TRUE(x_desktop::WindowOrigin(window_, x, y));
  EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= screen.wide && y + h <= screen.high)
      << "the window lies at " << x << ", " << y << ", " << w << " x " << h;
  kill(game_, SIGTERM);
  int signal = 0;
  EXPECT_EQ(EndedWith(20000, signal), 0)
      << (signal ? "died of signal " + std::to_string(signal) : std::string("did not end"));
}

INSTANTIATE_TEST_SUITE_P(
    InAWindowAndFullScreen, AWindowMadeHuge,
    ::testing::Values(Screen{"InAWindow", false, 1024, 768}, Screen{"FullScreen", true, 800, 600}),
    [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace
