// The built game's window made huge by other programs while it plays, in a window and full
// screen: the game's memory stays bounded and the window on the display.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>

#include "game_on_desktop.h"

namespace {

using namespace desktop_game;  // NOLINT: the road's screens and the fixture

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
