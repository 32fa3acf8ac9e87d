// The built game started with a standard stream closed: it plays, and ends on a termination.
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

// A start with standard streams closed (`mirethorn <&-`, `>&-`, `2>&-`, `>&- 2>&-`), also with a
// damaged profile whose cause the start tells on standard error: the window shows, the game
// plays, and a termination ends it promptly with the options saved.
struct ClosedStreams {
  const char* name;
  std::vector<int> closed;
  bool damagedProfile;
};

void PrintTo(const ClosedStreams& c, std::ostream* os) { *os << c.name; }

class GameStartedWithStreamsClosed : public GameEndings,
                                     public ::testing::WithParamInterface<ClosedStreams> {};

TEST_P(GameStartedWithStreamsClosed, PlaysAndEndsOnATermination) {
  const ClosedStreams& c = GetParam();
  EmptyHome();
  if (c.damagedProfile) DamagedProfile();
  StartGameWith(c.closed, false, -1, true);
  ASSERT_NE(window_, 0ul) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  TypeName("ann");
  Key("Return");
  // The damaged profile's notice shows over the title.
  if (!c.damagedProfile) {
    EXPECT_TRUE(Shows(kTitle, kActsWithinMs, true)) << "the title's menu did not show";
  } else {
    // The notice covers the title: the new profile's file, written as it is made, tells that
    // the name was taken; a few frames more and the title is on.
    std::string why;
    const Waiting written(game_, kActsWithinMs);
    while (!TProfile::Read(ProfilePath("ann"), why) && !written.Over()) SDL_Delay(100);
    EXPECT_TRUE(TProfile::Read(ProfilePath("ann"), why)) << why;
    WorkedOn(500, kSettleWorkSeconds);
  }
  EXPECT_EQ(EndedOnSignal(SIGTERM), 0);
  EXPECT_NE(Options().find("lastProfile=\"ann\""), std::string::npos) << Options();
}

INSTANTIATE_TEST_SUITE_P(
    EachStream, GameStartedWithStreamsClosed,
    ::testing::Values(ClosedStreams{"StandardInput", {0}, false},
                      ClosedStreams{"StandardOutput", {1}, false},
                      ClosedStreams{"StandardError", {2}, false},
                      ClosedStreams{"StandardOutputAndError", {1, 2}, false},
                      ClosedStreams{"StandardErrorWithADamagedProfile", {2}, true}),
    [](const ::testing::TestParamInfo<ClosedStreams>& info) {
      return std::string(info.param.name);
    });

}  // namespace
