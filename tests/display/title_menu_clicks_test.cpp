// The title's menu as it comes back from the credits that the title shows when left alone, on a
// desktop with a window manager (an Xvfb of the test's own with openbox), the built game started
// on a fresh home and played through X (xdotool). The credits fade back to the title over 51
// frames, the menu fading in with it, polled: its buttons light under the pointer and a click on
// one sounds. On a loaded machine those frames take many seconds, and a player clicks the menu
// well before the fade has ended; such a click must act.
//
// The load is the game's share of the processor: the test holds the game still (SIGSTOP) and
// lets it run in slices of some 15 ms, as a machine with several times more work than processors
// gives it, looking at the window between slices. So the fade is stretched over as many slices
// as a loaded machine stretches it, whatever else runs beside the test, and the click comes at
// a known point of it: once the fade is half done, the press and release within one slice (a
// click shorter than a frame of the loaded game). The game's own work is what the waits judge
// (see game_on_desktop.h), never the clock alone.
#include <gtest/gtest.h>
#include <signal.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game_on_desktop.h"

namespace {

using namespace desktop_game;  // NOLINT: the road's screens and the fixture

// Points of the window clear of the menu, the credits' and hiscores' lines, the sparks and the
// resting pointer, where the title's picture and an idle screen's background differ: the one of
// them that differs most tells how far a fade between the two has come.
const std::vector<std::pair<int, int>> kFadeSpots = {
    {20, 20}, {780, 580}, {400, 16}, {20, 300}, {780, 440}, {400, 590}};
// The least difference (largest channel) a spot must show between the two pictures.
constexpr int kLeastDifference = 60;
// Where the pointer rests through the credits: on Options of the title's main menu.
constexpr int kOptionsX = 400, kOptionsY = 412;
// The wall time of one slice the game is let run, in milliseconds.
constexpr int kSliceMs = 15;
// A fade seen this far along after a slice may have ended within it: too late to click into.
constexpr double kPastTheMiddle = 0.9;
// The idle screens tried for a fade caught at its middle.
constexpr int kMostTries = 3;

class TitleMenuClicks : public GameOnADesktop {
 protected:
  unsigned long At(const std::pair<int, int>& spot) const {
    return x_desktop::Pixel(left_ + spot.first, top_ + spot.second);
  }
  // Lets the held game run one slice, then holds it still again.
  void Slice() const {
    kill(game_, SIGCONT);
    SDL_Delay(kSliceMs);
    kill(game_, SIGSTOP);
  }
  // How far the window has come from `from` to `to` at `spot` (0 at `from`, 1 at `to`).
  double Progress(const std::pair<int, int>& spot, unsigned long from, unsigned long to) const {
    const unsigned long now = At(spot);
    double along = 0, length = 0;
    for (int shift : {0, 8, 16}) {
      const double f = static_cast<double>((from >> shift) & 0xFF);
      const double t = static_cast<double>((to >> shift) & 0xFF);
      const double n = static_cast<double>((now >> shift) & 0xFF);
      along += (n - f) * (t - f);
      length += (t - f) * (t - f);
    }
    return length > 0 ? along / length : 0;
  }
};

TEST_F(TitleMenuClicks, AClickOnTheMenuAsTheIdleCreditsFadeBackActs) {
  EmptyHome();
  ASSERT_TRUE(StartGame()) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  TypeName("ann");
  Key("Return");
  // The pointer stirs while the test waits for the menu, so that the credits wait for the test.
  ASSERT_TRUE(Shows(kTitle, kActsWithinMs, true)) << "the title's menu did not show";
  // The pointer comes to rest on Options: 5.5 s of stillness bring on the credits.
  PointAt(kOptionsX, kOptionsY);
  WorkedOn(100, kSettleWorkSeconds);
  std::vector<unsigned long> title;
  for (const auto& spot : kFadeSpots) title.push_back(At(spot));

  // An idle screen, its background seen settled at the spot where it differs most from the
  // title; Return ends its display, and the game runs in slices from there until the fade back
  // to the title is half done. A test kept waiting longer than a slice by a busy machine may let
  // the game run past that within one slice: the next idle screen is tried then (the hiscores,
  // 5.5 s after, the pointer still).
  double progress = 0;
  for (int tries = 0; tries < kMostTries; ++tries) {
    int spot = -1;
    unsigned long shown = 0;
    {
      const Waiting waiting(game_, kActsWithinMs);
      while (spot < 0 && !waiting.Over()) {
        SDL_Delay(100);
        int best = kLeastDifference;
        for (size_t i = 0; i < kFadeSpots.size(); ++i) {
          const int d = test_support::ChannelDifference(static_cast<uint32_t>(At(kFadeSpots[i])),
                                                        static_cast<uint32_t>(title[i]));
          if (d >= best) {
            best = d;
            spot = static_cast<int>(i);
          }
        }
        if (spot < 0) continue;
        // Settled: the same after some twenty frames (a fade passes through its colours).
        shown = At(kFadeSpots[spot]);
        WorkedOn(100, kSettleWorkSeconds);
        if (At(kFadeSpots[spot]) != shown) spot = -1;
      }
    }
    ASSERT_GE(spot, 0) << "no idle screen came; the window shows " << ScreensNow();
    std::printf("an idle screen came; its fade back is followed at (%d, %d), from 0x%06lX to the "
                "title's 0x%06lX\n",
                kFadeSpots[spot].first, kFadeSpots[spot].second, shown, title[spot]);
    kill(game_, SIGSTOP);
    Key("Return");
    progress = 0;
    int slices = 0;
    {
      const Waiting waiting(game_, kActsWithinMs);
      while (progress < 0.5 && !waiting.Over()) {
        Slice();
        ++slices;
        progress = Progress(kFadeSpots[spot], shown, title[spot]);
      }
    }
    if (progress < 0.5) kill(game_, SIGCONT);
    ASSERT_GE(progress, 0.5) << "the idle screen did not fade back to the title; the window shows "
                             << ScreensNow();
    std::printf("the fade back was %.0f %% done after %d slices of the game\n", progress * 100,
                slices);
    if (progress < kPastTheMiddle) break;
    kill(game_, SIGCONT);
  }
  ASSERT_LT(progress, kPastTheMiddle) << "every fade back went past its middle within one slice";
  // The click, a player's 120 ms, while the game is held still: it takes press and release in
  // one poll, within the fade. Then the game runs as it will, the fade to its end and on.
  Xdotool("mousedown 1");
  SDL_Delay(120);
  Xdotool("mouseup 1");
  SDL_Delay(50);
  kill(game_, SIGCONT);
  // Once the game has taken the click, the pointer steps aside, off the spots of the options.
  WorkedOn(250);
  PointAt(kAsideX, kAsideY);
  EXPECT_TRUE(Shows(kOptions, kActsWithinMs))
      << "a click on Options, the menu lit under the pointer as the credits faded back to the "
         "title, did not open the options; the window shows "
      << ScreensNow();
}

}  // namespace
