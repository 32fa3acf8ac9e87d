// The built game in a window on a desktop, minimised while a quest level is played: it rests
// (it draws nothing and waits for events) until its window comes back, then shows the level's
// menu that the focus loss opened, the level's clock stopped meanwhile. Its frames and its rest
// are told apart by what its main thread does in its own time: the processor time it uses and
// how often it sleeps, watched alike while the level shows and while the window is away.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game_on_desktop.h"
#include "profiles/profile_manager.h"

namespace {

using namespace desktop_game;  // NOLINT: the road's screens and the fixture

// What a game at rest may do, in its own time (the clock less what it waited for a processor,
// so that a busy machine neither thins out a game that draws on nor crowds a resting one): its
// main thread draws nothing and waits for events, waking four times a second to look at the
// signals that end it, and a few times more for the window manager's events. Drawing, the main
// thread uses from under a tenth (SDL's software renderer) to most of a core (Mesa's OpenGL on
// the processor) and sleeps more than a hundred times a second, two or three times a frame: a
// game whose frames cost less than the share's bound is still told by its sleeps, and so is one
// that naps for its events instead of waiting for them.
constexpr double kRestingShare = 0.02;
constexpr double kRestingSleepsPerSecond = 12.0;
// The most of a core the whole resting game may use: its sound and drawing threads rest too. A
// busy machine makes each of their few wakes dearer: that is 0.2 % alone, up to 2.4 % beside
// the whole test suite.
constexpr double kRestingProcessShare = 0.05;
// The least a visible game's main thread sleeps a second, a frame at a time (a quarter of its
// frames when a busy machine keeps it behind the screen's rate, as the frame pace's test has
// it): the sleeps it is watched by tell frames from rest.
constexpr double kLeastFrameSleepsPerSecond = 30.0;

// A thread's counts from its files in /proc: the processor time it ran and waited for, in ns
// (schedstat), and the times it gave up its processor of its own accord (a sleep, a wait on an
// event or a lock; status). False when they cannot be read.
struct ThreadCounts {
  long long ranNs = 0, waitedNs = 0;
  long sleeps = 0;
};
bool ReadMainThread(pid_t pid, ThreadCounts& counts) {
  const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
  if (!TaskSchedNs(task, counts.ranNs, counts.waitedNs)) return false;
  const std::string status = FileOfProc(task + "/status");
  static constexpr char kSleeps[] = "\nvoluntary_ctxt_switches:";
  const size_t at = status.find(kSleeps);
  if (at == std::string::npos) return false;
  counts.sleeps = std::atol(status.c_str() + at + sizeof kSleeps - 1);
  return true;
}

// What the game did over a stretch: the processor time of all its threads over its own time
// (the clock less what its main thread waited for a processor), and its main
// thread's processor time and sleeps over the main thread's own time.
struct Stretch {
  bool known = false;
  double clock = 0, own = 0, process = 0;
  double mainOwn = 0, mainRan = 0;
  long mainSleeps = 0;
  double ProcessShare() const { return process / own; }
  double MainShare() const { return mainRan / mainOwn; }
  double MainSleepsPerSecond() const { return static_cast<double>(mainSleeps) / mainOwn; }
  bool Rests() const {
    return known && MainShare() < kRestingShare && MainSleepsPerSecond() < kRestingSleepsPerSecond;
  }
};
std::string Told(const Stretch& s) {
  char text[200];
  std::snprintf(text, sizeof text,
                "the game used %.1f %% of a core, its main thread %.1f %%, sleeping %.1f times "
                "a second (over %.1f s of its own time, %.1f s by the clock)",
                100 * s.ProcessShare(), 100 * s.MainShare(), s.MainSleepsPerSecond(), s.own,
                s.clock);
  return text;
}
// Watches `pid` until it has had `ownSeconds` of its own time, or for `clockSeconds` at most by
// the clock.
Stretch Watch(pid_t pid, double ownSeconds, double clockSeconds) {
  ThreadCounts main0, main1;
  const double cpu0 = CpuSeconds(pid), clock0 = NowSeconds();
  const bool read0 = ReadMainThread(pid, main0);
  OwnTime own({pid});
  while (own.Seconds() < ownSeconds && NowSeconds() - clock0 < clockSeconds) SDL_Delay(50);
  Stretch s;
  s.own = own.Seconds();
  s.clock = NowSeconds() - clock0;
  const double cpu1 = CpuSeconds(pid);
  if (!read0 || !ReadMainThread(pid, main1) || cpu0 < 0 || cpu1 < 0) return s;
  s.process = cpu1 - cpu0;
  s.mainRan = static_cast<double>(main1.ranNs - main0.ranNs) / 1e9;
  // The kernel credits a wait as the turn comes, whole: one begun before the stretch may count
  // in it, but the thread had at least the time it ran.
  s.mainOwn = std::max(s.clock - static_cast<double>(main1.waitedNs - main0.waitedNs) / 1e9,
                       s.mainRan);
  s.mainSleeps = main1.sleeps - main0.sleeps;
  s.known = s.own > 0 && s.mainOwn > 0;
  return s;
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
  // Its frames, watched.
  const Stretch visible = Watch(game_, 2.0, 30.0);
  ASSERT_TRUE(visible.known) << "the game's counts could not be read";
  std::printf("while visible %s\n", Told(visible).c_str());
  EXPECT_GE(visible.MainSleepsPerSecond(), kLeastFrameSleepsPerSecond)
      << "a visible game runs no frames to tell rest by";

  const double minimisedAt = NowSeconds();
  ASSERT_TRUE(Xdotool("windowminimize " + std::to_string(window_)));
  ASSERT_TRUE(WindowShownWithin(false, kActsWithinMs)) << "the window was not minimised";
  // The focus loss answered (the level's menu opened), then the game at rest: on a busy machine
  // its last frames before the rest may take seconds, so the rest is looked for a second of its
  // own time at a time until it comes, then measured.
  SDL_Delay(1500);
  double restSeenBy = NowSeconds();
  for (int t = 0; t < kActsWithinMs; t += 1000) {
    const bool rests = Watch(game_, 1.0, 10.0).Rests();
    restSeenBy = NowSeconds();
    if (rests) break;
  }
  const Stretch minimised = Watch(game_, 5.0, 60.0);
  ASSERT_TRUE(minimised.known) << "the game's counts could not be read";
  std::printf("while minimised %s\n", Told(minimised).c_str());
  EXPECT_LT(minimised.MainShare(), kRestingShare) << "a minimised game draws on";
  EXPECT_LT(minimised.MainSleepsPerSecond(), kRestingSleepsPerSecond)
      << "a minimised game wakes as often as it draws";
  EXPECT_LT(minimised.ProcessShare(), kRestingProcessShare) << "a minimised game's threads work on";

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
  // The menu stopped it before the game came to rest, which a look had seen by restSeenBy: at
  // most the level's time until then. The window stayed away over 5 s after that, which a clock
  // that ran on would have counted.
  EXPECT_LT(levelTime, restSeenBy - levelStart)
      << "the level's clock ran on for " << restoredAt - minimisedAt
      << " s while the window was minimised";
}

}  // namespace
