// The built game ended in each way a player's desktop ends programs while a quest level is
// played: the level in progress is saved in the profile, and an ending by signal is prompt.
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

class GameEndsWhileALevelIsPlayed : public GameEndings,
                                    public ::testing::WithParamInterface<Ending> {};

TEST_P(GameEndsWhileALevelIsPlayed, TheLevelInProgressIsSavedInTheProfile) {
  const Ending& ending = GetParam();
  EmptyHome();
  const bool held =
      ending.way == Way::kBlockedHoldingTheStreams || ending.way == Way::kBusyInTheDisplay;
  if (held) setenv("LD_PRELOAD", build_facts::kHeldMainThreadLibrary, 1);
  if (ending.way == Way::kBusyInTheDisplay) setenv("HELD_BUSY_MS", kBusyMs, 1);
  const test_support::FullPipe unread;
  const bool started =
      StartGame(-1, ending.way == Way::kFrozenDisplayUnreadError ? unread.write : -1);
  unsetenv("LD_PRELOAD");
  unsetenv("HELD_BUSY_MS");
  ASSERT_TRUE(started) << "the game's window did not show";
  PlayIntoTheFirstLevel();
  if (HasFatalFailure()) return;
  // The new profile as the game has written it (on a busy machine that may come late).
  std::string why;
  ProfilePtr atStart;
  const Waiting written(game_, kActsWithinMs);
  while (!(atStart = TProfile::Read(ProfilePath("ann"), why)) && !written.Over()) SDL_Delay(100);
  ASSERT_TRUE(atStart) << why << "; the profiles written: " << ProfilesWritten();

  switch (ending.way) {
    case Way::kClosedWindow:
      CloseWindow();
      break;
    case Way::kSignals:
      // At once, as a service manager sends SIGTERM and SIGHUP at a logout.
      for (int sig : ending.signals) kill(game_, sig);
      break;
    case Way::kLostDisplay:
      // The test lets go of the display first: its own connection would end it too.
      x_desktop::Close();
      kill(display_->Pid(), SIGKILL);
      break;
    case Way::kDestroyedWindow:
      // XDestroyWindow, as some window managers and session tools close a window.
      EXPECT_TRUE(Xdotool("windowclose " + std::to_string(window_)))
          << "the window " << window_ << " was not destroyed";
      break;
    case Way::kFrozenDisplay:
    case Way::kFrozenDisplayUnreadError:
      // The X server stops answering: the game is held inside a call to it.
      kill(display_->Pid(), SIGSTOP);
      SDL_Delay(500);
      for (int sig : ending.signals) kill(game_, sig);
      break;
    case Way::kBlockedHoldingTheStreams:
      // Blocked as in a print to a pipe nobody reads, in the display's call: whatever prints
      // beside it waits for good.
      kill(game_, SIGWINCH);
      SDL_Delay(500);
      for (int sig : ending.signals) kill(game_, sig);
      break;
    case Way::kBusyInTheDisplay:
      // Slow but alive from the signal on: it ends the game itself, taken over by nobody.
      for (int sig : ending.signals) kill(game_, sig);
      kill(game_, SIGWINCH);
      break;
  }
  int signal = 0;
  // A window destroyed under a game on a busy machine has been seen to take it 9-17 s to end,
  // and longer: the game tells the loss at once (on standard error), then ends late. It gets
  // longer than the other ways, none of which needs more than a few seconds.
  const int status = EndedWith(ending.way == Way::kDestroyedWindow ? 40000 : 20000, signal);
  if (ending.way == Way::kFrozenDisplay || ending.way == Way::kFrozenDisplayUnreadError)
    kill(display_->Pid(), SIGCONT);
  EXPECT_EQ(status, ending.status) << (signal ? "died of signal " + std::to_string(signal)
                                              : std::string("did not end as it should"));
  if (!ending.signals.empty()) {
    EXPECT_LE(tookMs_, kEndsWithinMs);
  }
  std::printf("ended %lld ms after the ending began\n", static_cast<long long>(tookMs_));
  if (ending.way == Way::kBusyInTheDisplay) {
    const std::string told = test_support::FileText(home_ + "-stderr");
    EXPECT_EQ(told.find("saves and ends"), std::string::npos) << told;
  }

  const ProfilePtr saved = TProfile::Read(ProfilePath("ann"), why);
  ASSERT_TRUE(saved) << why;
  // The level saved as it was when the game ended: the new quest's first level, its clock run
  // on.
  EXPECT_EQ(saved->GetNumber(u"level"), 1);
  EXPECT_EQ(saved->GetNumber(u"gameState"), -3);
  EXPECT_GE(saved->GetNumber(u"levelTime"), 2000)
      << "the level's time was not saved (at the level's start: "
      << atStart->GetNumber(u"levelTime") << ")";
  // The options were written at the end too: they name the profile.
  const std::string options =
      test_support::FileText(home_ + "/Library/Preferences/.Glyphor/data/options.tsc");
  EXPECT_NE(options.find("lastProfile=\"ann\""), std::string::npos) << options;
}

INSTANTIATE_TEST_SUITE_P(
    EveryEnding, GameEndsWhileALevelIsPlayed,
    ::testing::Values(Ending{"TheWindowClosed", Way::kClosedWindow, {}, 0},
                      Ending{"AClosedTerminal", Way::kSignals, {SIGHUP}, 0},
                      Ending{"ATermination", Way::kSignals, {SIGTERM}, 0},
                      Ending{"ALogout", Way::kSignals, {SIGTERM, SIGHUP}, 0},
                      Ending{"CtrlC", Way::kSignals, {SIGINT}, 0},
                      Ending{"CtrlBackslash", Way::kSignals, {SIGQUIT}, 0},
                      Ending{"AnUnusedSignal", Way::kSignals, {SIGUSR1}, 0},
                      Ending{"ATimer", Way::kSignals, {SIGALRM}, 0},
                      Ending{"TheDisplayLost", Way::kLostDisplay, {}, 0},
                      Ending{"TheWindowDestroyed", Way::kDestroyedWindow, {}, 0},
                      Ending{"ATerminationWhileTheDisplayDoesNotAnswer", Way::kFrozenDisplay,
                             {SIGTERM}, 0},
                      Ending{"ATerminationWhileTheDisplayDoesNotAnswerNorStandardError",
                             Way::kFrozenDisplayUnreadError, {SIGTERM}, 0},
                      Ending{"ATerminationWhileStuckHoldingTheStandardStreams",
                             Way::kBlockedHoldingTheStreams, {SIGTERM}, 0},
                      Ending{"ATerminationWhileBusyForEightSeconds", Way::kBusyInTheDisplay,
                             {SIGTERM}, 0}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
