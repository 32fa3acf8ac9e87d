// The built game ended by its player on a disk that stops answering: promptly, naming what was
// not saved.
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

// The disk stops answering (every flush waits for ever, as a network home that hangs) while a
// quest level is played, and the player ends the game: the window closed (on the title's menu it
// is the menu's Exit, the same End), or the display lost. The game ends all the same within ten
// seconds of being told to, its lock on the user folder gone with it, with a failure status and
// words that name the profile it could not save; nothing is said to be saved that was not.
class GameEndsOnADiskThatStopsAnswering : public GameEndings,
                                          public ::testing::WithParamInterface<Ending> {};

TEST_P(GameEndsOnADiskThatStopsAnswering, WithinTenSecondsNamingWhatWasNotSaved) {
  if (!*build_facts::kStalledDiskLibrary)
    GTEST_SKIP() << "built without the library that stalls the disk";
  const Ending& ending = GetParam();
  const std::string stallFrom = BesideHome("-disk-stops");
  ASSERT_TRUE(StartGameOnADiskThatStops(stallFrom)) << "the game's window did not show";
  PlayIntoTheFirstLevel();
  if (HasFatalFailure()) return;
  std::ofstream(stallFrom) << "stop";
  if (ending.way == Way::kLostDisplay) {
    x_desktop::Close();
    kill(display_->Pid(), SIGKILL);
  } else {
    CloseWindow();
  }
  int signal = 0;
  const int status = EndedWith(20000, signal);
  std::printf("ended %lld ms after it was told to, status %d\n", static_cast<long long>(tookMs_),
              status);
  EXPECT_EQ(signal, 0);
  EXPECT_EQ(status, 255);
  EXPECT_LE(tookMs_, kEndsWithinMs);
  const std::string told = test_support::FileText(home_ + "-stderr");
  std::printf("%s", told.c_str());
  const size_t notSaved = told.find("Not saved: ");
  ASSERT_NE(notSaved, std::string::npos) << told;
  EXPECT_NE(told.find(ProfilePath("ann"), notSaved), std::string::npos) << told;
  EXPECT_EQ(told.find("the game in progress is saved"), std::string::npos) << told;
  // The user folder's lock went with the game: a copy may take it at once.
  EXPECT_EQ(HoldFolderLock(UserFolder(), UserFolder() + "/running.lock"), LOCK_HELD);
}

INSTANTIATE_TEST_SUITE_P(
    PlayerEndings, GameEndsOnADiskThatStopsAnswering,
    ::testing::Values(Ending{"TheWindowClosed", Way::kClosedWindow, {}, 255},
                      Ending{"TheDisplayLost", Way::kLostDisplay, {}, 255}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
