// The built game ended through the title's Exit and its confirm, on a disk that stops answering
// and on one that answers.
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

// The title's Exit and its confirm, the same end as a closed window: on a disk whose flushes never
// come back from the moment the menu shows (a network home that stops answering), the game ends
// within ten seconds of the confirm, its lock on the user folder gone with it, with a failure
// status and words that name the options file it could not save, which keeps the first start's
// bytes; on a disk that answers, with 0 and the options saved.
class GameEndsThroughTheTitlesExit : public GameEndings, public ::testing::WithParamInterface<bool> {};

TEST_P(GameEndsThroughTheTitlesExit, WithinTenSecondsOfTheConfirmNamingWhatWasNotSaved) {
  if (!*build_facts::kStalledDiskLibrary)
    GTEST_SKIP() << "built without the library that stalls the disk";
  const bool diskStops = GetParam();
  const std::string stallFrom = BesideHome("-disk-stops");
  ASSERT_TRUE(StartGameOnADiskThatStops(stallFrom)) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  TypeName("ann");
  Key("Return");
  ASSERT_TRUE(Shows(kTitle, kActsWithinMs, true)) << "the title's menu did not show";
  const std::string options = UserFolder() + "/data/options.tsc";
  // The first start's options are on disk before the title shows.
  const std::string before = test_support::FileText(options);
  if (diskStops) std::ofstream(stallFrom) << "stop";
  SendClick(400, 488, 80, false);  // Exit
  WorkedOn(600, kSettleWorkSeconds);  // the confirm fades in
  ASSERT_FALSE(ShowsNow(kTitle)) << "the Exit was not taken; the window shows " << ScreensNow();
  SendClick(360, 400, 80, false);  // its Yes
  int signal = 0;
  const int status = EndedWith(20000, signal);
  std::printf("ended %lld ms after the confirm, status %d\n", static_cast<long long>(tookMs_),
              status);
  EXPECT_EQ(signal, 0);
  EXPECT_LE(tookMs_, kEndsWithinMs);
  const std::string told = test_support::FileText(home_ + "-stderr");
  std::printf("%s", told.c_str());
  const std::string after = test_support::FileText(options);
  EXPECT_EQ(after.rfind("Settings{", 0), 0u) << after;
  EXPECT_NE(after.find("lastProfile=\"ann\""), std::string::npos) << after;
  if (diskStops) {
    EXPECT_EQ(status, 255);
    const size_t notSaved = told.find("Not saved: ");
    ASSERT_NE(notSaved, std::string::npos) << told;
    EXPECT_NE(told.find(options, notSaved), std::string::npos) << told;
    EXPECT_EQ(after, before);
  } else {
    EXPECT_EQ(status, 0) << told;
    EXPECT_EQ(told.find("Not saved"), std::string::npos) << told;
  }
  // The user folder's lock went with the game: a copy may take it at once.
  EXPECT_EQ(HoldFolderLock(UserFolder(), UserFolder() + "/running.lock"), LOCK_HELD);
}

INSTANTIATE_TEST_SUITE_P(Disks, GameEndsThroughTheTitlesExit, ::testing::Bool(), desktop_game::DiskName);

}  // namespace
