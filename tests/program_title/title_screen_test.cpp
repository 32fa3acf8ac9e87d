// The title screen over the built game folder: its music, fade-in, greeting, sparks, the first
// profile typed in on an empty profiles folder, the menu commands, and the ways it ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "services/data_folders.h"
#include "services/mouse.h"
#include "services/options.h"
#include "program/main_loop.h"
#include "datafiles/tsc_file.h"
#include "game/levels/level_manager.h"
#include "platform/common/errors.h"
#include "platform/files/files.h"
#include "platform/headless/headless.h"
#include "platform/input/input.h"
#include "platform/process/system.h"
#include "profiles/profile_manager.h"
#include "screens/menu/menu_keys.h"
#include "screens/menu/options_window.h"
#include "screens/menu/board_selector.h"
#include "program/title_screen.h"
#include "screens/title_sparks.h"
#include "program_title/title_fixtures.h"
#include "support/game_fixtures.h"
#include "toolkit/container.h"
#include "toolkit/spark.h"

namespace {

// Each test starts from fresh singletons with the title's resources loaded directly, without the
// loading screen, and may run at most 3000 frames.
class TitleScreen : public testing::Test {
 protected:
  void SetUp() override {
    title_test::MakeSingletons();
    title_test::LoadTitleResources();
    headless::SetFrameCap(headless::FrameNumber() + 3000);
  }
  void TearDown() override {
    headless::SetFrameCallback(nullptr);
    // Destroys every spark so that a count or a First() in one test never sees sparks left by
    // another.
    TSpark::destroyAll();
  }
  static void Player(const char16_t* name) {
    ASSERT_EQ(profile->NewProfile(name), 1);
    profile->SelectProfile(name);
  }
  // Gives the frame number `frames` ahead of now, for scheduling input.
  static int In(int frames) { return headless::FrameNumber() + frames; }
  // A click in the middle of a button of the menu on show, `frames` from now.
  static void ClickMenuButton(int id, int frames) {
    // Moves the pointer to the centre of the button's rectangle on one frame and clicks on the
    // next, so the click lands where the pointer already is.
    ButtonPtr b = data->GetButton(id);
    ASSERT_TRUE(b) << id;
    headless::MouseMoveAt(In(frames), static_cast<int>((b->dim->Left() + b->dim->Right()) / 2),
                          static_cast<int>((b->dim->Top() + b->dim->Bottom()) / 2));
    headless::MouseClickAt(In(frames + 1), 1);
  }
  // Runs show; true when it ended the program.
  static bool Show() {
    // Prepare must run before each show. A quit comes out as ProgramEnded and returns true; a menu
    // choice returns normally and gives false.
    titleScreen->Prepare();
    try {
      titleScreen->show();
    } catch (const ProgramEnded&) {
      return true;
    }
    return false;
  }
};

TEST_F(TitleScreen, MusicStartsOnceAndFromTheBeginningAfterAStop) {
  titleScreen->stopMusic();  // nothing playing: only the flag
  EXPECT_EQ(titleScreen->musicPlaying, 0);
  titleScreen->playMusic();
  const AudioStreamPtr first = titleScreen->music;
  ASSERT_TRUE(first);
  // A second play while the music is playing keeps the same stream.
  titleScreen->playMusic();
  EXPECT_EQ(titleScreen->music, first);
  titleScreen->stopMusic();
  EXPECT_FALSE(titleScreen->music);
  EXPECT_EQ(titleScreen->musicPlaying, 0);
  titleScreen->playMusic();
  EXPECT_TRUE(titleScreen->music);
  // After a stop, a new stream is started, so the song starts again from the beginning.
  EXPECT_NE(titleScreen->music, first);
}

TEST_F(TitleScreen, ACloseRequestDuringTheFadeInQuitsOnceTheFadeEnds) {
  Player(u"wren");
  headless::CloseRequestAt(In(10));
  int sparks = 0;
  // Adds up the spark count of every frame; any spark during the fade-in makes the sum nonzero.
  headless::SetFrameCallback([&](int) { sparks += SparkList->Count(); });
  int frames = 0;
  bool ended = false;
  frames = title_test::FramesOf([&] { ended = Show(); });
  EXPECT_TRUE(ended) << "no return into a level with a stale game state";
  // The close request at frame 10 does not cut the show short: it still runs 51 frames before
  // quitting.
  EXPECT_EQ(frames, 51);
  EXPECT_EQ(sparks, 0) << "the fade-in shows only the picture";
  EXPECT_EQ(titleScreen->musicPlaying, 0);
}

TEST_F(TitleScreen, TheMenuFadesInWithTheBareNameCentredAndFollowsAProfileChange) {
  Player(u"wren");
  ASSERT_EQ(profile->NewProfile(u"ilse"), 1);
  profile->SelectProfile(u"wren");
  std::vector<String> names;
  std::vector<float> menuAlpha;
  int frame = 0;
  headless::SetFrameCallback([&](int) {
    ++frame;
    // The first 51 frames are the fade-in, so sampling starts at frame 52.
    if (frame <= 51) return;
    names.push_back(optionsWindow->greeting->text);
    menuAlpha.push_back(optionsWindow->alpha);
    // The greeting is centred on x = 400, so a width of 80 puts its left edge at 360.
    EXPECT_FLOAT_EQ(optionsWindow->greeting->dim->x, 400.0f - optionsWindow->greeting->Width() / 2);
    // Index 0 is frame 52, so index 8 is frame 60, which is recorded before the switch. The name
    // "ilse" first shows at index 9.
    if (frame == 60) profile->SelectProfile(u"ilse");
    if (frame == 70) headless::CloseRequestAt(In(1));
  });
  EXPECT_TRUE(Show());
  ASSERT_GE(names.size(), 15u);
  EXPECT_EQ(names[0], u"wren");
  EXPECT_EQ(names[8], u"wren");
  EXPECT_EQ(names[9], u"ilse");
  // The first frame of the menu is already drawn at alpha 0.02.
  EXPECT_NEAR(menuAlpha[0], 0.02f, 1e-6f);
  EXPECT_EQ(optionsWindow->state, TOptionsWindow::kMainMenu);
  EXPECT_EQ(optionsWindow->x, 229);
  EXPECT_EQ(optionsWindow->y, 200);
}

TEST_F(TitleScreen, OnAnEmptyProfilesFolderTheFirstNameIsTypedWrittenAndRemembered) {
  ASSERT_EQ(profile->GetProfilesList()->Count(), 0);
  // The name is typed at frame 60 and confirmed at frame 70.
  headless::TypeAt(In(60), u"Morwen");
  headless::KeyPressAt(In(70), KEY_ENTER);
  float menuAlphaAfter = -1.0f;
  headless::SetFrameCallback([&](int) {
    // Once the profile is written and the title is fully shown, records the menu's alpha and
    // requests a close three frames later.
    if (menuAlphaAfter < 0.0f && profile->GetProfilesList()->Count() == 1 &&
        titleScreen->alpha == 1.0f) {
      menuAlphaAfter = optionsWindow->alpha;
      headless::CloseRequestAt(In(3));
    }
  });
  EXPECT_TRUE(Show());
  ASSERT_TRUE(profile->current);
  // The typed name is stored in lower case, "Morwen" becoming "morwen", in the profile, its file
  // name and the lastProfile key.
  EXPECT_EQ(profile->current->name, u"morwen");
  EXPECT_EQ(FileType(myDocsFolder + "/profiles-levelpack/morwen.dat"), 1);
  TSCFilePtr tsc = CreateTSCFile();
  LoadTSCFile(tsc, OptionsFilePath());
  EXPECT_EQ(GetTSCStringKey(tsc, u"Settings", u"lastProfile"), u"morwen");
  EXPECT_GE(menuAlphaAfter, 1.0f) << "the menu shows at once after the first profile";
  EXPECT_EQ(optionsWindow->greeting->text, u"morwen");
}

TEST_F(TitleScreen, AClickOnPlayQuestWithoutAQuestStartsANewOneAndCleansUp) {
  Player(u"wren");
  // Starts from difficulty 3 so the test can see that a new quest resets it to 2.
  level->difficulty = 3;
  bool clicked = false;
  headless::SetFrameCallback([&](int) {
    if (!clicked && optionsWindow->alpha >= 1.0f) {
      clicked = true;
      ClickMenuButton(menu_keys::kPlayQuest, 1);
    }
  });
  // Show returns without quitting, and afterwards no sparks, no level music and no title music
  // remain.
  EXPECT_FALSE(Show());
  EXPECT_EQ(titleScreen->choice, TTitleScreen::kNewQuest);
  EXPECT_EQ(level->difficulty, 2);
  EXPECT_EQ(SparkList->Count(), 0);
  EXPECT_FALSE(optionsWindow->levelMusic);
  EXPECT_EQ(titleScreen->musicPlaying, 0);
}

// The title reads no Escape or P: pressed on its menus, they go with it and do not wait for the
// level the quest opens.
TEST_F(TitleScreen, EscapeOrPPressedOnItsMenusGoWithIt) {
  Player(u"wren");
  bool pressed = false;
  headless::SetFrameCallback([&](int) {
    if (!pressed && optionsWindow->alpha >= 1.0f) {
      pressed = true;
      // Escape at +1, P and its character at +3, and the click at +7. The checks below show that
      // nothing is left pending after the title ends.
      headless::KeyPressAt(In(1), KEY_ESCAPE);
      headless::KeyPressAt(In(3), KEY_P);
      headless::TypeAt(In(3), u"p");
      ClickMenuButton(menu_keys::kPlayQuest, 6);
    }
  });
  EXPECT_FALSE(Show());
  EXPECT_EQ(titleScreen->choice, TTitleScreen::kNewQuest);
  EXPECT_EQ(KeyHit(KEY_ESCAPE), 0);
  EXPECT_EQ(KeyHit(KEY_P), 0);
  EXPECT_EQ(GetChar(), 0);
}

TEST_F(TitleScreen, ACloseRequestInTheMenuQuitsOverAChoiceOfTheSameFrame) {
  Player(u"wren");
  bool clicked = false;
  headless::SetFrameCallback([&](int) {
    if (!clicked && optionsWindow->alpha >= 1.0f) {
      clicked = true;
      ClickMenuButton(menu_keys::kPlayQuest, 1);
      // The click comes at In(2) too, so the close request lands on the same frame and wins over
      // the choice.
      headless::CloseRequestAt(In(2));  // the frame of the click
    }
  });
  EXPECT_TRUE(Show());
  EXPECT_EQ(titleScreen->choice, TTitleScreen::kQuit);
}

// The commands, set as the menu window's result of a frame, one sequence per case.
TEST_F(TitleScreen, MenuCommandsMoveBetweenScreensAndSetTheChoice) {
  // The three profile numbers are set before each case, and each id is fed as one frame's result.
  // The expected window state, choice and global gameState are then compared.
  struct Case {
    const char* name;
    int gameStateNumber, timeResume, endlessResume;
    std::vector<int> ids;
    int32_t state;   // the menu window's screen afterwards
    int32_t choice;
    int32_t gameState;
  };
  using W = TOptionsWindow;
  // gameState is set to -1 before every case, so an expected -1 means no command wrote it.
  constexpr int32_t kUntouched = -1;
  // Where a saved game exists, gameState takes that profile number; for example, time attack with
  // timeResume 7 leads to gameState 7.
  const Case cases[] = {
      {"play quest, none in progress", 0, 0, 0, {61}, W::kMainMenu, 3, 0},
      {"play quest, one in progress", 4, 0, 0, {61}, W::kContinueOrNew, 0, 4},
      {"continue the quest", 4, 0, 0, {61, 1}, W::kMainMenu, 1, 4},
      {"new game asks first", 4, 0, 0, {61, 2}, W::kNewGameConfirm, 0, 4},
      {"no goes back to continue or new", 4, 0, 0, {61, 2, 93}, W::kContinueOrNew, 0, 4},
      {"yes starts a new quest", 4, 0, 0, {61, 2, 92}, W::kNewGameConfirm, 3, 4},
      {"main menu from continue or new", 4, 0, 0, {61, 3}, W::kMainMenu, 0, 4},
      {"time attack without a saved game", 0, 0, 0, {10, 62}, W::kLevelSelector, 0, 0},
      {"time attack with a saved game", 0, 7, 0, {10, 62}, W::kContinueOrNew, 0, 7},
      {"endless, new game opens the selector", 0, 0, 9, {10, 63, 2}, W::kLevelSelector, 0, 9},
      {"resumed game returns to the main menu", 0, 0, 9, {10, 63, 1}, W::kMainMenu, 0, 9},
      {"selector back to main menu", 0, 0, 0, {10, 62, 54}, W::kMainMenu, 0, 0},
      {"options", 0, 0, 0, {15}, W::kOptions, 0, kUntouched},
      {"exit asks", 0, 0, 0, {11}, W::kExitConfirm, 0, kUntouched},
      {"exit no", 0, 0, 0, {11, 91}, W::kMainMenu, 0, kUntouched},
      {"exit yes", 0, 0, 0, {11, 90}, W::kExitConfirm, 2, kUntouched},
      {"an id of no command", 0, 0, 0, {46}, W::kMainMenu, 0, kUntouched},
  };
  Player(u"wren");
  // Any game a command starts is left for the menu at once instead of running until the frame cap.
  title_test::LeaveGamesAtOnce();
  for (const Case& c : cases) {
    profile->SetNumber(u"gameState", c.gameStateNumber, 0);
    profile->SetNumber(u"timeResume", c.timeResume, 0);
    profile->SetNumber(u"endlessResume", c.endlessResume, 0);
    // Each case is reset first so that nothing leaks from the one before: Prepare, difficulty 1,
    // gameState -1, and the main menu at (229, 200).
    titleScreen->Prepare();
    level->difficulty = 1;
    gameState = kUntouched;
    optionsWindow->SetState(W::kMainMenu, 1, 229, 200);
    for (int id : c.ids) {
      optionsWindow->result = id;
      titleScreen->runCommands();
    }
    EXPECT_EQ(optionsWindow->state, c.state) << c.name;
    EXPECT_EQ(titleScreen->choice, c.choice) << c.name;
    EXPECT_EQ(gameState, c.gameState) << c.name;
    // Only a new quest moves the difficulty, from 1 to 2.
    if (c.choice == TTitleScreen::kNewQuest) {
      EXPECT_EQ(level->difficulty, 2) << c.name;
    }
  }
}

TEST_F(TitleScreen, TheLevelSelectorOffersTheModesOwnListAndSwitchesOnlyToAnother) {
  Player(u"wren");
  auto run = [](std::initializer_list<int> ids) {
    for (int id : ids) {
      optionsWindow->result = id;
      titleScreen->runCommands();
    }
  };
  // A button counts as shown only if it exists, is visible and is enabled.
  auto shown = [](int id) {
    ButtonPtr b = data->GetButton(id);
    return b && b->visible == 1 && b->enabled == 1;
  };
  optionsWindow->SetState(TOptionsWindow::kMainMenu, 1, 229, 200);
  run({menu_keys::kGameModes, menu_keys::kTimeAttack});
  EXPECT_EQ(boardSelector->mode, TBoardSelector::kTimedLevels);
  EXPECT_TRUE(shown(menu_keys::kTimedLevels));
  EXPECT_FALSE(shown(menu_keys::kEndlessLevels));
  const String first = boardSelector->SelectedLevelName();
  EXPECT_NE(first, u"");
  run({menu_keys::kNextLevel});
  EXPECT_NE(boardSelector->SelectedLevelName(), first);
  // The id of the list already shown keeps the selection, so the level chosen with next is still
  // selected, and previous brings back the first.
  run({menu_keys::kTimedLevels});  // the list shown: nothing changes
  EXPECT_NE(boardSelector->SelectedLevelName(), first);
  run({menu_keys::kPreviousLevel});
  EXPECT_EQ(boardSelector->SelectedLevelName(), first);
  run({menu_keys::kQuestLevels});
  EXPECT_EQ(boardSelector->mode, TBoardSelector::kQuestLevels);
  run({menu_keys::kBackFromModes});  // leaving the selector takes its buttons away
  // Once the selector is left, its list buttons can no longer be found.
  EXPECT_FALSE(data->GetButton(menu_keys::kTimedLevels));
  EXPECT_FALSE(data->GetButton(menu_keys::kEndlessLevels));
  run({menu_keys::kGameModes, menu_keys::kEndless});
  EXPECT_EQ(boardSelector->mode, TBoardSelector::kEndlessLevels);
  EXPECT_FALSE(shown(menu_keys::kTimedLevels));
  EXPECT_TRUE(shown(menu_keys::kEndlessLevels));
}

TEST_F(TitleScreen, AfterAGameTheTitleMusicIsBackAsTheMenusMusic) {
  Player(u"wren");
  title_test::LeaveGamesAtOnce();
  titleScreen->playMusic();
  const AudioStreamPtr before = titleScreen->music;
  optionsWindow->SetState(TOptionsWindow::kMainMenu, 1, 229, 200);
  // These ids start a time-attack game, which the callback leaves at once. The title music then
  // comes back as a new stream that the menu holds as its level music, with the menu at alpha 0
  // ready to fade in.
  for (int id : {10, 62, 71}) {
    optionsWindow->result = id;
    titleScreen->runCommands();
  }
  ASSERT_TRUE(titleScreen->music);
  EXPECT_NE(titleScreen->music, before) << "the game stopped it; the song starts again";
  EXPECT_EQ(optionsWindow->levelMusic, titleScreen->music);
  EXPECT_EQ(optionsWindow->state, TOptionsWindow::kMainMenu);
  EXPECT_EQ(optionsWindow->alpha, 0.0f);
}

TEST_F(TitleScreen, BurstSparksFallInTheirRegionsAndTheCursorSparkAtTheMouse) {
  int bursts = 0, left = 0;
  // About 200 of 2200 tries emit a burst, and about a third of those land in the left region.
  for (int i = 0; i < 2200; ++i) {
    const int before = SparkList->Count();
    EmitTitleBurstSpark();
    // Tries that emit nothing are skipped.
    if (SparkList->Count() == before) continue;
    ++bursts;
    // The newest spark is at the front of the list.
    const SparkPtr s = SparkList->First();
    // Both regions include their bounds; each spark must fall in one of them.
    const bool isLeft = s->x >= 130 && s->x <= 225 && s->y >= 215 && s->y <= 475;
    const bool isRight = s->x >= 570 && s->x <= 800 && s->y >= 170 && s->y <= 400;
    EXPECT_TRUE(isLeft || isRight) << s->x << ", " << s->y;
    if (isLeft) ++left;
    EXPECT_EQ(s->alphaMode, 1);
    EXPECT_TRUE(s->image == sparkImages[1] || s->image == sparkImages[2] ||
                s->image == sparkImages[3]);
  }
  EXPECT_NEAR(bursts, 200, 50);
  EXPECT_NEAR(left, bursts / 3, 25);
  mouse->x = 300;
  mouse->y = 250;
  // Cursor sparks stay within 2 pixels of the mouse and use picture 0 with alphaMode 0, where
  // bursts use alphaMode 1.
  for (int i = 0; i < 50; ++i) {
    EmitCursorSpark();
    const SparkPtr s = SparkList->First();
    EXPECT_LE(std::abs(s->x - 300.0f), 2.0f);
    EXPECT_LE(std::abs(s->y - 250.0f), 2.0f);
    EXPECT_EQ(s->image, sparkImages[0]);
    EXPECT_EQ(s->alphaMode, 0);
  }
}

}  // namespace
