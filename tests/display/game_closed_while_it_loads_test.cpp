// The built game's window closed while the start-up's loading screens play: it ends promptly,
// on a disk that answers and on one that stops.
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "display/game_endings_fixtures.h"

namespace {

using namespace desktop_game;  // NOLINT: the road's screens and the fixture

// The window closed one second after it shows, while the start-up's loading screens play (they
// read no close and go on drawing): the game ends within ten seconds of the close, the user
// folder's lock with it, on a disk that answers (status 0) and on one whose flushes never come
// back from the close on (status 255).
class GameClosedWhileItLoads : public GameEndings, public ::testing::WithParamInterface<bool> {};

TEST_P(GameClosedWhileItLoads, EndsWithinTenSecondsOfTheClose) {
  const bool diskStops = GetParam();
  if (diskStops && !*build_facts::kStalledDiskLibrary)
    GTEST_SKIP() << "built without the library that stalls the disk";
  const std::string stallFrom = BesideHome("-disk-stops");
  const bool started = diskStops ? StartGameOnADiskThatStops(stallFrom) : (EmptyHome(), StartGame());
  ASSERT_TRUE(started) << "the game's window did not show";
  SDL_Delay(1000);
  if (diskStops) std::ofstream(stallFrom) << "stop";
  // As Alt+F4 asks it, whether or not the window has the focus yet.
  ASSERT_TRUE(x_desktop::AskToClose(window_));
  int signal = 0;
  const int status = EndedWith(20000, signal);
  std::printf("ended %lld ms after the close, status %d\n", static_cast<long long>(tookMs_),
              status);
  const std::string told = test_support::FileText(home_ + "-stderr");
  std::printf("%s", told.c_str());
  EXPECT_EQ(signal, 0);
  EXPECT_EQ(status, diskStops ? 255 : 0) << told;
  EXPECT_LE(tookMs_, kEndsWithinMs);
  if (diskStops) {
    EXPECT_NE(told.find("Not saved: "), std::string::npos) << told;
  }
  // The user folder's lock went with the game: a copy may take it at once.
  EXPECT_EQ(HoldFolderLock(UserFolder(), UserFolder() + "/running.lock"), LOCK_HELD);
}

INSTANTIATE_TEST_SUITE_P(Disks, GameClosedWhileItLoads, ::testing::Bool(), desktop_game::DiskName);

}  // namespace
