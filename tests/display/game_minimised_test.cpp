// The built game in a window on a desktop, minimised while a quest level is played: it rests
// (it draws nothing and waits for events) until its window comes back, then shows the level's
// menu that the focus loss opened, the level's clock stopped meanwhile.
#include <signal.h>

#include <cstdio>
#include <string>

#include "game_on_desktop.h"
#include "profiles/profile_manager.h"

namespace {

using namespace desktop_game;  // NOLINT: the road's screens and the fixture

// The most of a core a resting game's main thread may use: it draws nothing and waits for
// events (drawing, the game uses well over half of a core).
constexpr double kRestingShare = 0.02;
// The most of a core the whole resting game may use: its sound and drawing threads rest too. A
// busy machine makes each of their few wakes dearer: that is 0.2 % alone, up to 2.4 % beside
// the whole test suite.
constexpr double kRestingProcessShare = 0.05;

// The share of one core that `pid` (or its main thread alone) used over the next `ms`
// milliseconds; -1 when unknown.
struct CoreShares {
  double process, mainThread;
};
CoreShares CoreSharesOver(pid_t pid, int ms) {
  const double cpu0 = CpuSeconds(pid), main0 = CpuSeconds(pid, true), wall0 = NowSeconds();
  SDL_Delay(static_cast<Uint32>(ms));
  const double cpu1 = CpuSeconds(pid), main1 = CpuSeconds(pid, true), wall1 = NowSeconds();
  if (cpu0 < 0 || cpu1 < 0 || main0 < 0 || main1 < 0) return {-1.0, -1.0};
  return {(cpu1 - cpu0) / (wall1 - wall0), (main1 - main0) / (wall1 - wall0)};
}

class GameMinimised : public GameOnADesktop {
 protected:
  // Waits up to `ms` for the game's window to be shown (or, with `shown` false, to be gone from
  // the desktop).
  bool WindowShownWithin(bool shown, int ms) {
    for (int t = 0; t < ms; t += 100) {
      if ((FindWindow() != 0) == shown) return true;
      SDL_Delay(100);
    }
    return false;
  }
  // Waits up to `ms` for the window's inside to be where it was before it was minimised (the
  // window manager moves it on its way back).
  bool BackInPlaceWithin(int ms) {
    for (int t = 0; t < ms; t += 100) {
      int x = 0, y = 0;
      if (x_desktop::WindowOrigin(window_, x, y) && x == left_ && y == top_) return true;
      SDL_Delay(100);
    }
    return false;
  }
};

TEST_F(GameMinimised, RestsUntilItsWindowComesBackWithTheLevelsMenuAndItsClockStopped) {
  EmptyHome();
  ASSERT_TRUE(StartGame()) << "the game's window did not show";
  PlayIntoTheFirstLevel();
  if (HasFatalFailure()) return;
  // The level's clock started no sooner than the click that closed its second hint.
  const double levelStart = clickedAt_;
  const double visible = CoreSharesOver(game_, 2000).process;

  const double minimisedAt = NowSeconds();
  ASSERT_TRUE(Xdotool("windowminimize " + std::to_string(window_)));
  ASSERT_TRUE(WindowShownWithin(false, kActsWithinMs)) << "the window was not minimised";
  // The focus loss answered (the level's menu opened), then the game at rest: on a busy machine
  // its last frames before the rest may take seconds, so the rest is looked for a second at a
  // time until it comes, then measured.
  SDL_Delay(1500);
  double restFrom = NowSeconds();
  for (int t = 0; t < kActsWithinMs; t += 1000) {
    restFrom = NowSeconds();
    if (CoreSharesOver(game_, 1000).mainThread < kRestingShare) break;
  }
  const CoreShares minimised = CoreSharesOver(game_, 5000);
  std::printf("the game used %.1f %% of a core while visible, %.1f %% while minimised (its main "
              "thread %.1f %%)\n",
              100.0 * visible, 100.0 * minimised.process, 100.0 * minimised.mainThread);
  EXPECT_GE(minimised.mainThread, 0.0);
  EXPECT_LT(minimised.mainThread, kRestingShare) << "a minimised game draws on";
  EXPECT_LT(minimised.process, kRestingProcessShare) << "a minimised game's threads work on";

  ASSERT_TRUE(Xdotool("windowactivate " + std::to_string(window_)));
  ASSERT_TRUE(WindowShownWithin(true, kActsWithinMs)) << "the window did not come back";
  ASSERT_TRUE(BackInPlaceWithin(kActsWithinMs)) << "the window did not come back to its place";
  EXPECT_TRUE(Shows(kPauseMenu, kActsWithinMs)) << "the level's menu did not show";
  const double restoredAt = NowSeconds();

  // Ended as a desktop ends it, the game saves the level: its clock ran while the level showed,
  // not while the window was away (the menu stopped it).
  kill(game_, SIGTERM);
  int signal = 0;
  ASSERT_EQ(EndedWith(20000, signal), 0) << "signal " << signal;
  std::string why;
  const ProfilePtr saved = TProfile::Read(ProfilePath("ann"), why);
  ASSERT_TRUE(saved) << why;
  const double levelTime = saved->GetNumber(u"levelTime") / 1000.0;
  EXPECT_GE(levelTime, 2.0);
  // The menu stopped it before the game came to rest: at most the level's time until then, and
  // a second for the last frames within the first second of rest. The window stayed away over
  // 5 s after that, which a clock that ran on would have counted.
  EXPECT_LT(levelTime, restFrom - levelStart + 1.0)
      << "the level's clock ran on for " << restoredAt - minimisedAt
      << " s while the window was minimised";
}

}  // namespace
