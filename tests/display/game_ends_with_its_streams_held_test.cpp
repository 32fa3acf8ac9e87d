// The built game with its standard output and standard error files on a mount whose server stops
// answering while the title shows: every look at those files (fstat) and every write to them
// holds for ever from then on, and the home's flushes never come back either. Play goes on, and
// each way a player's desktop ends the game ends it within its bound, with the status that says
// its files did not all reach the disk.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "display/game_endings_fixtures.h"

namespace {

using namespace desktop_game;  // NOLINT: the road's screens and the fixture

// The title's Exit and its confirm's Yes, as a player ends the game from the title; the other
// ways are the fixture's.
constexpr Way kTheTitlesExit = static_cast<Way>(-1);

class GameEndsWithItsStreamsHeld : public GameEndings,
                                   public ::testing::WithParamInterface<Ending> {
 protected:
  // Starts a first game with both streams into files beside the home that stop answering, with
  // its flushes, once a file stands at `stopFrom`.
  bool StartWithStreamsThatStop(const std::string& stopFrom) {
    EmptyHome();
    fs::remove(stopFrom);
    const std::vector<std::pair<const char*, std::string>> settings = {
        {"LD_PRELOAD", build_facts::kStalledDiskLibrary},
        {"STALL_FROM_FILE", stopFrom},
        {"STALL_STREAMS_MS", "-1"},
        {"STALL_FSYNC_MS", "-1"},
        {"STALL_DIR_FSYNC_MS", "-1"}};
    for (const auto& [name, value] : settings) setenv(name, value.c_str(), 1);
    const int out = open(BesideHome("-stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool started = out >= 0 && StartGame(out);
    if (out >= 0) close(out);
    for (const auto& setting : settings) unsetenv(setting.first);
    return started;
  }
};

TEST_P(GameEndsWithItsStreamsHeld, WithinItsBoundWithATrueStatusAndPlayGoesOn) {
  if (!*build_facts::kStalledDiskLibrary)
    GTEST_SKIP() << "built without the library that stalls the disk";
  const Ending& ending = GetParam();
  // The file that stops the mount.
  const std::string stopFrom = BesideHome("-mount-stops");
  ASSERT_TRUE(StartWithStreamsThatStop(stopFrom)) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  TypeName("ann");
  Key("Return");
  ASSERT_TRUE(Shows(kTitle, kActsWithinMs, true))
      << "the title's menu did not show; the window shows " << ScreensNow();
  std::ofstream(stopFrom) << "stop";
  // Play goes on: the menus answer, and the first level starts and plays, its saves and words
  // held.
  if (ending.way == kTheTitlesExit) {
    SendClick(400, 488, 80, false);     // Exit
    WorkedOn(600, kSettleWorkSeconds);  // the confirm fades in
    ASSERT_FALSE(ShowsNow(kTitle)) << "the Exit was not taken; the window shows " << ScreensNow();
    SendClick(360, 400, 80, false);  // its Yes
  } else {
    ASSERT_TRUE(Click("Play Quest", 400, 288, kHowToPlay));
    ASSERT_TRUE(Click("Play on How to Play", 400, 580, kFirstHint));
    WorkedOn(300, kSettleWorkSeconds);
    ASSERT_TRUE(Click("OK of the first level's hint", 400, 380, kSecondHint));
    WorkedOn(300, kSettleWorkSeconds);
    ASSERT_TRUE(Click("OK of the second hint", 400, 357, kQuestLevel));
    WorkedOn(300, kSettleWorkSeconds);
    switch (ending.way) {
      case Way::kClosedWindow:
        CloseWindow();
        break;
      case Way::kDestroyedWindow:
        EXPECT_TRUE(Xdotool("windowclose " + std::to_string(window_)))
            << "the window " << window_ << " was not destroyed";
        break;
      case Way::kLostDisplay:
        x_desktop::Close();
        kill(display_->Pid(), SIGKILL);
        break;
      default:
        for (int sig : ending.signals) kill(game_, sig);
        break;
    }
  }
  int signal = 0;
  const int status = EndedWith(20000, signal);
  std::printf("ended %lld ms after it was told to, status %d\n", static_cast<long long>(tookMs_),
              status);
  EXPECT_EQ(signal, 0);
  EXPECT_NE(status, -1) << "it did not end";
  EXPECT_EQ(status, ending.status);
  EXPECT_LE(tookMs_, kEndsWithinMs);
  // The user folder's lock went with the game: a copy may take it at once.
  EXPECT_EQ(HoldFolderLock(UserFolder(), UserFolder() + "/running.lock"), LOCK_HELD);
}

INSTANTIATE_TEST_SUITE_P(
    EachEnding, GameEndsWithItsStreamsHeld,
    ::testing::Values(Ending{"TheWindowClosed", Way::kClosedWindow, {}, 255},
                      Ending{"TheTitlesExit", kTheTitlesExit, {}, 255},
                      Ending{"TheWindowDestroyed", Way::kDestroyedWindow, {}, 255},
                      Ending{"ATermination", Way::kSignals, {SIGTERM}, 255},
                      Ending{"ATerminationSentTwice", Way::kSignals, {SIGTERM, SIGTERM}, 255},
                      Ending{"TheDisplayLost", Way::kLostDisplay, {}, 255}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
