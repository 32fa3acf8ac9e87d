// The built game on a desktop smaller than its window, or of its very size: the window opens
// whole on it, scaled to fit.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "display/game_endings_fixtures.h"

namespace {

using namespace desktop_game;  // NOLINT: the road's screens and the fixture

// A desktop smaller than the game's 800 x 600, or of its very size, where the window fits but
// its title bar would not.
class SmallDesktop : public GameEndings, public testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void DesktopSize(int& wide, int& high) override {
    wide = kWide;
    high = kHigh;
  }
  const int kWide = GetParam().first, kHigh = GetParam().second;
};

INSTANTIATE_TEST_SUITE_P(Sizes, SmallDesktop,
                         testing::Values(std::make_pair(640, 480), std::make_pair(800, 600)));

TEST_P(SmallDesktop, TheWindowOpensWholeOnItScaledToFit) {
  EmptyHome();
  ASSERT_TRUE(StartGame()) << "the game's window did not show";
  // The window manager's frame and the window's final place, once they have settled.
  int left = 0, right = 0, top = 0, bottom = 0, x = 0, y = 0, w = 0, h = 0;
  for (int t = 0; t < kActsWithinMs; t += 100) {
    SDL_Delay(100);
    if (x_desktop::FrameExtents(window_, left, right, top, bottom) && t >= 1000) break;
  }
  SDL_Delay(500);
  ASSERT_TRUE(x_desktop::WindowOrigin(window_, x, y));
  ASSERT_TRUE(x_desktop::WindowSize(window_, w, h));
  // Its frame too (the pixels outside the desktop could not be read either).
  ASSERT_TRUE(x - left >= 0 && y - top >= 0 && x + w + right <= kWide && y + h + bottom <= kHigh)
      << "window at " << x << "," << y << ", " << w << " x " << h << ", frame " << left << ","
      << right << "," << top << "," << bottom;
  // Scaled, its shape kept: the picture fills it without bars of more than a pixel.
  EXPECT_LT(w, 800);
  EXPECT_NEAR(w * 3, h * 4, 8) << w << " x " << h;
  // The name entry shows in it, scaled.
  const double scale = w / 800.0;
  bool shows = false;
  const Waiting waiting(game_, kStartsWithinMs);
  while (!shows && !waiting.Over()) {
    shows = true;
    for (const Spot& s : kNameEntry.spots) {
      const unsigned long got = x_desktop::Pixel(x + static_cast<int>(s.x * scale),
                                                 y + static_cast<int>(s.y * scale));
      shows = shows && got != 0xFFFFFFFFul &&
              test_support::ChannelDifference(static_cast<uint32_t>(got),
                                              static_cast<uint32_t>(s.colour)) <= 40;
    }
    if (!shows) SDL_Delay(200);
  }
  EXPECT_TRUE(shows) << "the window does not show the name entry scaled";
}

}  // namespace
