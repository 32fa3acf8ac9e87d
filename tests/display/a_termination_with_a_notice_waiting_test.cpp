// A termination while a notice waits for the player: the game ends without a message box and
// tells the notice on standard error.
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

// Notices that wait for the player when a termination comes on the name entry: a damaged
// profile kept aside, saves that fail for the file-size limit (as on a full disk), the user
// folder removed under the game. The game saves what it can and ends promptly without a message
// box; what it would have told goes to standard error, in the words of a game that has ended.
struct WaitingNotice {
  const char* name;
  enum { kDamagedProfile, kFilesCannotGrow, kFolderRemoved } cause;
  std::vector<const char*> told;  // on standard error
  // 255 when a file handed over is not on disk where the game keeps it: not saved, or saved into
  // a folder since removed, whether the game found the folder gone before its end routine's save
  // or after.
  int status;
};

void PrintTo(const WaitingNotice& c, std::ostream* os) { *os << c.name; }

class ATerminationWithANoticeWaiting : public GameEndings,
                                       public ::testing::WithParamInterface<WaitingNotice> {};

TEST_P(ATerminationWithANoticeWaiting, EndsWithoutAMessageBoxAndTellsItOnStandardError) {
  const WaitingNotice& c = GetParam();
  EmptyHome();
  if (c.cause == WaitingNotice::kDamagedProfile) DamagedProfile();
  StartGameWith({}, true, c.cause == WaitingNotice::kFilesCannotGrow ? 0 : -1, true);
  ASSERT_NE(window_, 0ul) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  if (c.cause == WaitingNotice::kFolderRemoved) fs::remove_all(UserFolder());
  const int status = EndedOnSignal(SIGTERM);
  const std::string told = TakeErr();
  std::printf("%s", told.c_str());
  EXPECT_EQ(status, c.status) << "a message box waits?\n" << told;
  // Nothing removed with the folder is said to be saved.
  if (c.cause == WaitingNotice::kFolderRemoved) {
    EXPECT_EQ(told.find("Saved: "), std::string::npos) << told;
  }
  for (const char* words : c.told) EXPECT_NE(told.find(words), std::string::npos) << words << "\n" << told;
  EXPECT_EQ(told.find("the next save will try again"), std::string::npos) << told;
}

INSTANTIATE_TEST_SUITE_P(
    EachNotice, ATerminationWithANoticeWaiting,
    ::testing::Values(
        WaitingNotice{"ADamagedProfile", WaitingNotice::kDamagedProfile,
                      {"The profile \"zed\" could not be read"}, 0},
        WaitingNotice{"SavesThatFail", WaitingNotice::kFilesCannotGrow,
                      {"The options could not be saved.",
                       "The game has ended before this save went through;",
                       "Not saved: "},
                      255},
        WaitingNotice{"TheUserFolderRemoved", WaitingNotice::kFolderRemoved,
                      {"Not on disk where the game keeps it (its folder was deleted, moved or "
                       "replaced while the game ran): "},
                      255}),
    [](const ::testing::TestParamInfo<WaitingNotice>& info) {
      return std::string(info.param.name);
    });

}  // namespace
