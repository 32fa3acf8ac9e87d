// The built game in a window on a desktop with a window manager (an Xvfb of the test's own with
// openbox), started from its game folder with a fresh home folder, and played as a player plays
// it: the pointer and buttons sent through X as a desktop sends them (xdotool), each click held
// 20 to 300 ms. The road goes through every screen change after which players lost clicks: the
// first profile made, the first level's hint, a quest level left through its menu, the profile
// list, an endless game left, a fresh start with a profile, and a game over left for the menu.
// Every click must act: the screen it leads to shows, told by the colours of a few pixels.
//
// What the game itself ignores is waited out, not clicked into: a screen is clicked only once it
// shows whole (the title's fade-in reads no input). A click on the title that the game may have
// taken after its 5.5 s of stillness brought on the credits (a busy machine's frames come slowly)
// is sent again once the menu is back, and a menu that the credits followed before it was seen
// settled counts as shown once glimpsed (see game_on_desktop.h). Rounds: MIRETHORN_CLICK_ROUNDS
// (2 when unset); the second of each pair sends its clicks within long frames. The two kinds of
// round, and the two roads from the first quest level left (on through the first start, and a
// start with that profile), are tests of their own, each on a desktop of its own, so that they
// run side by side: the road is long, and the stage would otherwise wait on it alone.
#include <gtest/gtest.h>
#include <stdio.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "profiles/profile_manager.h"
#include "game_on_desktop.h"

namespace {

using namespace desktop_game;  // NOLINT: the road's screens and the fixture

int Rounds() {
  const char* text = getenv("MIRETHORN_CLICK_ROUNDS");
  const int rounds = text ? atoi(text) : 2;
  return rounds > 0 ? rounds : 2;
}

// The parameter: the first round of its kind (0 clicks over frames, 1 within one long frame),
// and which road it takes (kFirstStart: the first start's road; kStartWithAProfile: a quest level
// left, then a start with that profile to its game over). Each road is a test of its own, so that
// all four run side by side.
enum Road { kFirstStart, kStartWithAProfile };
struct ClicksRound {
  int kind;
  Road road;
};

// The round's name in the test's: its kind, and its road after the first quest level left.
std::string RoundName(const ClicksRound& round) {
  return std::string(round.kind == 0 ? "ClicksOverFrames" : "ClicksWithinOneLongFrame") +
         (round.road == kFirstStart ? "" : "ThenAStartWithAProfile");
}
void PrintTo(const ClicksRound& round, std::ostream* out) { *out << RoundName(round); }

class GameClicks : public GameOnADesktop, public ::testing::WithParamInterface<ClicksRound> {
 protected:
  // A first start: the name typed, Enter with the pointer resting on Play Quest, the first
  // level's hints, and the level left through its menu; the pointer rests on the title's Gallery.
  void QuestLevelLeftOnAFirstStart() {
    EmptyHome();
    ASSERT_TRUE(StartGame()) << "the game's window did not show";
    ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
    TypeName("ann");
    PointAt(400, 288);
    Key("Return");
    ASSERT_TRUE(Shows(kTitle, kActsWithinMs) || TitleGlimpsed("Enter on the name entry"))
        << "the title's menu did not show; the window shows " << ScreensNow();
    ASSERT_TRUE(Click("Play Quest after the first profile", -1, -1, kHowToPlay));
    ASSERT_TRUE(Click("Play on How to Play", 400, 580, kFirstHint));
    WorkedOn(300, kSettleWorkSeconds);  // the popup's fade-in
    ASSERT_TRUE(Click("OK of the first level's hint", 400, 380, kSecondHint));
    WorkedOn(300, kSettleWorkSeconds);
    ASSERT_TRUE(Click("OK of the second hint", 400, 357, kQuestLevel));
    ASSERT_TRUE(Click("the level's Menu", 102, 555, kPauseMenu));
    // Main Menu leaves the pointer resting on the title's Gallery.
    ASSERT_TRUE(Click("Main Menu of the pause menu", 400, 358, kTitle, true));
  }

  // From the title left a quest level: the gallery, the profile list, an endless game left.
  void OnFromTheQuestLevelLeft() {
    ASSERT_TRUE(Click("Gallery after leaving a quest level", -1, -1, kGallery));
    ASSERT_TRUE(Click("Back of the gallery", 400, 584, kTitle));
    ASSERT_TRUE(Click("Change profile", 95, 548, kProfileList));
    ASSERT_TRUE(Click("New on the profile list", 319, 523, kNameEntry));
    Key("Escape");
    ASSERT_TRUE(Shows(kProfileList, kActsWithinMs)) << "Escape did not close the name entry";
    ASSERT_TRUE(Click("Cancel of the profile list", 420, 495, kTitle));
    ASSERT_TRUE(Click("Game Modes", 400, 332, kModes));
    ASSERT_TRUE(Click("Endless", 400, 376, kSelector));
    ASSERT_TRUE(Click("Play on the level selector", 280, 308, kEndless));
    Key("Escape");
    ASSERT_TRUE(Shows(kPauseMenu, kActsWithinMs)) << "Escape did not pause the endless game";
    ASSERT_TRUE(Click("Main Menu of the endless game's pause menu", 400, 358, kTitle, true));
    ASSERT_TRUE(Click("Options after leaving an endless game", 400, 412, kOptions));
  }

  // The quest level left is resumed with its time used up: it ends in a game over. A start with
  // the profile: the first click once the menu shows.
  void StartWithTheProfileToAGameOver() {
    std::string why;
    ProfilePtr saved = TProfile::Read(ProfilePath("ann"), why);
    ASSERT_TRUE(saved) << why;
    saved->SetNumber(u"levelTime", 3600000);
    ASSERT_TRUE(saved->Save());
    ASSERT_TRUE(StartGame()) << "the game's window did not show again";
    ASSERT_TRUE(Shows(kTitle, kStartsWithinMs, true)) << "the title's menu did not show";
    ASSERT_TRUE(Click("Game Modes, the first click after a start", 400, 332, kModes));
    ASSERT_TRUE(Click("Main Menu of the game modes", 400, 468, kTitle));
    ASSERT_TRUE(Click("Play Quest with a quest saved", 400, 288, kContinueOrNew));
    ASSERT_TRUE(Click("Continue", 400, 288, kGameOver));
    WorkedOn(300, kSettleWorkSeconds);  // the popup's zoom
    ASSERT_TRUE(Click("Back to menu of the game over", 400, 366, kTitle));
    ASSERT_TRUE(Click("Options after a game over", 400, 412, kOptions));
  }
};

TEST_P(GameClicks, EveryClickAfterTheScreenChangesWherePlayersLostClicksActs) {
  for (round_ = GetParam().kind; round_ < Rounds(); round_ += 2) {
    SCOPED_TRACE("round " + std::to_string(round_ + 1));
    ASSERT_NO_FATAL_FAILURE(QuestLevelLeftOnAFirstStart());
    if (GetParam().road == kFirstStart) {
      ASSERT_NO_FATAL_FAILURE(OnFromTheQuestLevelLeft());
      StopGame();
    } else {
      StopGame();
      ASSERT_NO_FATAL_FAILURE(StartWithTheProfileToAGameOver());
      StopGame();
    }
  }
  std::printf("clicks sent %d, clicks that acted %d\n", sent_, acted_);
  EXPECT_EQ(acted_, sent_);
}

INSTANTIATE_TEST_SUITE_P(
    EachKindOfRound, GameClicks,
    ::testing::Values(ClicksRound{0, kFirstStart}, ClicksRound{1, kFirstStart},
                      ClicksRound{0, kStartWithAProfile}, ClicksRound{1, kStartWithAProfile}),
    [](const ::testing::TestParamInfo<ClicksRound>& round) { return RoundName(round.param); });

}  // namespace
