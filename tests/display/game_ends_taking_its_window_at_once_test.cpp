// The built game ended on its first start's wait for a disk whose flushes never come back, with
// an exit that cannot finish, as a process whose saver the kernel holds in a flush on a FUSE or
// network home cannot finish it (the process, its descriptors and its connection to the display
// stay), also over a damaged hiscore file whose default is saved anew: its window opens without
// waiting on the disk, leaves the screen as the ending begins and is gone from the X server by the
// time the game calls its exit, the temporary of the save cut short goes, and its words say how
// it was told to end and nothing untrue.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "display/game_endings_fixtures.h"
#include "display/x_window_watch.h"

namespace {

using namespace desktop_game;  // NOLINT: the fixture

enum class Told { kClose, kSignal, kDisplayLost };

struct WindowEnding {
  const char* name;
  Told way;
  const char* said;       // the last words begin so
  bool damagedHiscores;   // the home holds a damaged hiscore file, whose default is saved anew
};

void PrintTo(const WindowEnding& ending, std::ostream* out) { *out << ending.name; }

const WindowEnding kWindowEndings[] = {
    {"TheWindowClosed", Told::kClose, "Mirethorn was told to end ", false},
    {"ATermination", Told::kSignal, "Mirethorn was asked to end by a signal ", false},
    {"TheDisplayLost", Told::kDisplayLost, "Mirethorn lost its display ", false},
    {"TheWindowClosedOverADamagedHiscoreFile", Told::kClose, "Mirethorn was told to end ", true},
};

class GameEndsTakingItsWindowAtOnce : public GameEndings,
                                      public ::testing::WithParamInterface<WindowEnding> {};

TEST_P(GameEndsTakingItsWindowAtOnce, BeforeItsExitWhateverTheDiskHolds) {
  if (!*build_facts::kStalledDiskLibrary)
    GTEST_SKIP() << "built without the library that stalls the disk";
  const WindowEnding& ending = GetParam();
  auto withdrawals = std::make_unique<x_window_watch::Withdrawals>(display_->Name());
  ASSERT_TRUE(withdrawals->Watching());
  EmptyHome();
  if (ending.damagedHiscores) {
    fs::create_directories(UserFolder() + "/data");
    std::ofstream(UserFolder() + "/data/hiscores.dat") << "no hiscores {{ at all\n";
  }
  const std::string exitCalled = BesideHome("-exit-called");
  const char* const kStalls[][2] = {{"LD_PRELOAD", build_facts::kStalledDiskLibrary},
                                    {"STALL_FSYNC_FROM_START", "1"},
                                    {"STALL_FSYNC_MS", "-1"},
                                    {"STALL_DIR_FSYNC_MS", "-1"},
                                    {"STALL_EXIT_CALL_FILE", exitCalled.c_str()}};
  for (const auto& stall : kStalls) setenv(stall[0], stall[1], 1);
  const bool started = StartGame();
  for (const auto& stall : kStalls) unsetenv(stall[0]);
  // Whatever the start hands to the saver, the window opens without waiting on the disk.
  ASSERT_TRUE(started) << "the game's window did not show";
  // The first files never reach the disk: the game waits for them, its window open.
  switch (ending.way) {
    case Told::kClose:
      ASSERT_TRUE(x_desktop::AskToClose(window_));
      break;
    case Told::kSignal:
      kill(game_, SIGTERM);
      break;
    case Told::kDisplayLost:
      // The test lets go of the display first: its own connections would end it too.
      withdrawals.reset();
      x_desktop::Close();
      kill(display_->Pid(), SIGKILL);
      break;
  }
  // The game calls its exit within its ten seconds, and never finishes it.
  {
    const Waiting waiting(game_, kEndsWithinMs);
    while (!fs::exists(exitCalled) && !waiting.Over()) SDL_Delay(20);
  }
  ASSERT_TRUE(fs::exists(exitCalled)) << "the game did not call its exit";
  if (withdrawals) {
    // Taken off the screen by the game itself: a window gone with its program's connection is
    // never withdrawn.
    EXPECT_TRUE(withdrawals->Withdrawn(window_))
        << "the window was not taken off the screen as the ending began";
    // And gone from the server with the connection the game shut before its exit (the server
    // may take a moment to see it shut).
    const Waiting waiting(game_, 2000);
    bool exists = true;
    while ((exists = withdrawals->Exists(window_)) && !waiting.Over()) SDL_Delay(20);
    EXPECT_FALSE(exists) << "the window stays on the X server while the game's exit is held";
  }
  // The save cut short leaves no temporary where no file is: its bytes never reached a flush,
  // and the ending takes it away (on a thread of its own, which may finish after the exit was
  // called), as the next start would.
  const auto unflushed = [this] {
    std::string names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(UserFolder() + "/data", error))
      if (entry.path().filename().string().find(".mirethorn-save-") != std::string::npos)
        names += entry.path().filename().string() + " ";
    return names;
  };
  {
    const Waiting waiting(game_, 2000);
    while (!unflushed().empty() && !waiting.Over()) SDL_Delay(20);
  }
  EXPECT_EQ(unflushed(), "") << "unflushed temporaries left";
  int raw = 0;
  EXPECT_EQ(waitpid(game_, &raw, WNOHANG), 0) << "the game's exit was not held";
  const std::string told = test_support::FileText(home_ + "-stderr");
  std::printf("%s", told.c_str());
  EXPECT_NE(told.find(ending.said), std::string::npos) << told;
  // Nothing was saved, and nothing goes on: no file reached the disk, the game ends.
  EXPECT_NE(told.find("Not saved: "), std::string::npos) << told;
  EXPECT_EQ(told.find("Saved: "), std::string::npos) << told;
  EXPECT_EQ(told.find(" is saved"), std::string::npos) << told;
  EXPECT_EQ(told.find("goes on"), std::string::npos) << told;
}

INSTANTIATE_TEST_SUITE_P(
    FirstStartsWait, GameEndsTakingItsWindowAtOnce, ::testing::ValuesIn(kWindowEndings),
    [](const ::testing::TestParamInfo<WindowEnding>& info) { return std::string(info.param.name); });

}  // namespace
