// The endless and time-attack loops: leaving through the menu saves the game under the mode's
// keys, a continue resumes it, a restart starts the level afresh, game over ends in the summary
// with the hiscore entry and the resume flag cleared; the time-attack limit's clamp and the end
// on the frame the clock reaches it, with the time stopped while the menu is open; what a level
// could not use of the player's own pictures and songs is told as it starts.
#include "modes_fixtures.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include "services/data_folders.h"
#include "services/save_notices.h"
#include "game/spells/magic_sphere.h"
#include "platform/process/system.h"
#include "screens/menu/options_window.h"
#include "game_board/board_play_fixtures.h"

namespace modes_test {
namespace {

struct Mode {
  const char* name;
  int32_t (*run)(const String&);
  const char* prefix;
  int scoreType;
  int menuResult;  // what leaving through the menu returns
  std::vector<std::string> savedKeys;
};

const Mode kEndless{"endless", goEndless, "endless", 2, 0,
                    {"endlessResume", "endlessPoints", "endlessLevel", "endlessTime",
                     "endlessRecivedSpells", "endlessDroppedSpells", "endlessBlocks"}};
const Mode kTimeAttack{"time attack", goTimeAtack, "time", 3, 1,
                       {"timeResume", "timePoints", "timeLevel", "timeTime", "timeRecivedSpells",
                        "timeDroppedSpells", "timeBlocks"}};

std::string Key(const Mode& mode, const char* suffix) { return std::string(mode.prefix) + suffix; }

// The keys a save writes, in order: the mode's own, with the saved board, block in hand and
// spells after the level's name. The block history keys ("PrevBlock0"...) and the spells (an
// empty list leaves no key) are left out of both.
std::vector<std::string> SavedKeys(const Mode& mode) {
  // Time attack stores its time before the board, endless after the spells.
  const size_t before = &mode == &kTimeAttack ? 4 : 3;
  std::vector<std::string> keys(mode.savedKeys.begin(), mode.savedKeys.begin() + before);
  for (const char* suffix : {"1", "2", "3", "TimerLayer1", "TimerLayer2", "TimerLayer3",
                             "ActualBlockSet", "ActualBlockColor"})
    keys.push_back(Key(mode, suffix));
  keys.insert(keys.end(), mode.savedKeys.begin() + before, mode.savedKeys.end());
  return keys;
}
std::vector<std::string> WithoutHistory(const Mode& mode, std::vector<std::string> keys) {
  const std::string history = Key(mode, "PrevBlock");
  std::erase_if(keys, [&](const std::string& k) {
    return k.rfind(history, 0) == 0 || k == Key(mode, "Bonuses");
  });
  return keys;
}

class ModeLoops : public ModesTest {
 protected:
  // Resumes the saved game of `mode` on the level at `path`, with an empty hand and
  // `savedBlocks` used blocks, and leaves it through the menu after `frames` frames; the used
  // blocks it saved then.
  int ResumeEmptyHandedAndLeave(const Mode& mode, const std::string& path, int32_t savedBlocks,
                                int frames) {
    profile->SetNumber(FromUtf8(Key(mode, "Resume")), 1, 0);
    profile->SetString(FromUtf8(Key(mode, "Level")), FromUtf8(path), 0);
    profile->SetNumber(FromUtf8(Key(mode, "Blocks")), savedBlocks, 0);
    blocks->currentBlock = nullptr;
    blocks->nextBlock = nullptr;
    headless::SetFrameCallback([&](int shown) {
      const int frame = Since(shown);
      if (frame == frames) headless::KeyPressAt(shown, KEY_ESCAPE);
      if (frame == frames + 5) ClickMenu(shown, 3);
    });
    int result = 0;
    EXPECT_FALSE(Ends([&] { return mode.run(String()); }, result));
    headless::SetFrameCallback(nullptr);
    return Number(Key(mode, "Blocks").c_str());
  }
};

TEST_F(ModeLoops, TheMenuResumesRestartsLeavesWithTheGameSavedOrQuitsWithItSaved) {
  for (const Mode* mode : {&kEndless, &kTimeAttack}) {
    for (int choice : {0, 2, 3, 4}) {
      SCOPED_TRACE(std::string(mode->name) + " menu result " + std::to_string(choice));
      SetUp();
      const std::string path = OpenLevel("    Time = 200\n");
      int pointsAfterMenu = -1;
      int pointsBeforeMenu = -1;
      ScriptedPlayer player;
      player.onFrame = [&](int shown) {
      const int frame = Since(shown);
        if (frame == 60) {
          pointsBeforeMenu = points->levelPoints;
          headless::KeyPressAt(shown, KEY_ESCAPE);
        }
        if (frame == 66) ClickMenu(shown, choice);
        if (frame == 75) {
          pointsAfterMenu = points->levelPoints;
          headless::CloseRequestAt(shown);
        }
        // The player stops after its first match: a fuller board could end the game before the
        // menu opens (the blocks dealt depend on every random draw before them).
        return frame < 58 && points->levelPoints == 0;
      };
      int result = 0;
      const bool ended = Ends([&] { return mode->run(FromUtf8(path)); }, result);
      EXPECT_EQ(ended, choice != 3);
      if (choice == 3) {
        EXPECT_EQ(result, mode->menuResult);
      }
      if (!ended) {
        EXPECT_EQ(board->gameOver, 0);
      }
      if (choice == 0) {
        EXPECT_EQ(pointsAfterMenu, pointsBeforeMenu);
      }
      if (choice == 2) {
        // A restart starts score, used blocks and time afresh.
        EXPECT_EQ(pointsAfterMenu, 0);
        EXPECT_EQ(Number(Key(*mode, "Blocks").c_str()), 0);
        EXPECT_LT(Number(Key(*mode, "Time").c_str()), 1000);
      }
      // Every way out but game over leaves the game resumable, the keys in this order, the
      // profile written once.
      EXPECT_EQ(WithoutHistory(*mode, ProfileKeys()), SavedKeys(*mode));
      EXPECT_EQ(Number(Key(*mode, "Resume").c_str()), 1);
      EXPECT_EQ(ToUtf8(profile->GetString(FromUtf8(Key(*mode, "Level")))), path);
      EXPECT_EQ(Number(Key(*mode, "Points").c_str()), points->levelPoints);
      // The last key wrote the file, the board in its three bands of the whole height.
      EXPECT_EQ(WithoutHistory(*mode, ProfileKeys(true)), SavedKeys(*mode));
      for (const auto& [band, items] : {std::pair{"1", 90u}, {"2", 90u}, {"3", 45u}}) {
        TListPtr<String> list = profile->current->GetList(FromUtf8(Key(*mode, band)));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Count(), items);
      }
      if (choice == 3) {
        EXPECT_EQ(blocks->currentBlock, nullptr);
      }
    }
  }
}

TEST_F(ModeLoops, AContinueResumesTheSavedGameOrReturnsAtOnceWhenThereIsNone) {
  for (const Mode* mode : {&kEndless, &kTimeAttack}) {
    SCOPED_TRACE(mode->name);
    SetUp();
    EXPECT_EQ(mode->run(String()), 0);
    EXPECT_EQ(points->levelPoints, 0);
    EXPECT_EQ(board->cellSize, 32);
    EXPECT_EQ(board->originX, 240);
    EXPECT_EQ(board->originY, 60);
    EXPECT_EQ(board->gameOver, 0);

    const std::string path = OpenLevel("    Time = 200\n");
    profile->SetNumber(FromUtf8(Key(*mode, "Resume")), 1, 0);
    profile->SetString(FromUtf8(Key(*mode, "Level")), FromUtf8(path), 0);
    profile->SetNumber(FromUtf8(Key(*mode, "Points")), 1234, 0);
    profile->SetNumber(FromUtf8(Key(*mode, "Time")), 30000, 0);
    profile->SetNumber(FromUtf8(Key(*mode, "RecivedSpells")), 4, 0);
    profile->SetNumber(FromUtf8(Key(*mode, "DroppedSpells")), 3, 0);
    profile->SetNumber(FromUtf8(Key(*mode, "Blocks")), 17, 0);
    blocks->currentBlock = nullptr;
    int firstFramePoints = -1;
    int firstFrameElapsed = -1;
    headless::SetFrameCallback([&](int shown) {
      const int frame = Since(shown);
      if (firstFramePoints < 0) {
        firstFramePoints = points->levelPoints;
        firstFrameElapsed = timeManager->elapsed;
      }
      if (frame == 3) headless::KeyPressAt(shown, KEY_ESCAPE);
      if (frame == 8) ClickMenu(shown, 3);
    });
    int result = 0;
    ASSERT_FALSE(Ends([&] { return mode->run(String()); }, result));
    headless::SetFrameCallback(nullptr);
    EXPECT_EQ(result, mode->menuResult);
    EXPECT_EQ(ToUtf8(level->fileName), path);
    EXPECT_EQ(firstFramePoints, 1234);
    EXPECT_GE(firstFrameElapsed, 30000);
    EXPECT_LT(firstFrameElapsed, 30100);
    EXPECT_EQ(level->receivedSpells, 4);
    EXPECT_EQ(level->spellsCast, 3);
    // No held block was saved: the first frame dealt one and counted it.
    EXPECT_EQ(Number(Key(*mode, "Blocks").c_str()), 18);
  }
}

// A saved block count from a damaged or edited profile: held to what play can count, so the
// block the first frame deals is counted on from there, never past the int range.
TEST_F(ModeLoops, AResumedBlockCountIsHeldAndCountsOnWithoutOverflow) {
  struct Case {
    int32_t saved;
    int32_t after;  // saved at the menu after one dealt block
  };
  for (const Mode* mode : {&kEndless, &kTimeAttack}) {
    for (const Case& c : {Case{INT32_MAX, kMostCount + 1}, Case{INT32_MIN, 1}, Case{-7, 1}}) {
      SCOPED_TRACE(std::string(mode->name) + " saved " + std::to_string(c.saved));
      SetUp();
      const std::string path = OpenLevel("    Time = 200\n");
      EXPECT_EQ(ResumeEmptyHandedAndLeave(*mode, path, c.saved, 3), c.after);
    }
  }
}

TEST_F(ModeLoops, EachLoopPlaysToGameOverThroughItsSummaryAndEntersTheScore) {
  struct Case {
    const Mode* mode;
    bool earlierBestHere;  // a higher earlier score on this very level and mode
  };
  for (const Case& c : {Case{&kEndless, false}, Case{&kTimeAttack, false},
                        Case{&kTimeAttack, true}}) {
    const Mode* mode = c.mode;
    SCOPED_TRACE(std::string(mode->name) + (c.earlierBestHere ? ", beaten before" : ""));
    SetUp();
    const std::string path = OpenLevel("    Time = 500\n");
    // Only the earlier entries of this mode and level count as the best result.
    hiscore->add(S("Older"), 999999, 0, mode->scoreType, S("01 Jan 2026"), S("other.tsc"));
    hiscore->add(S("Older"), 999999, 0, 5 - mode->scoreType, S("01 Jan 2026"), FromUtf8(path));
    if (c.earlierBestHere)
      hiscore->add(S("Older"), 999999, 0, mode->scoreType, S("01 Jan 2026"), FromUtf8(path));
    profile->SetNumber(FromUtf8(Key(*mode, "Resume")), 1, 0);
    int frames = 0;
    ScriptedPlayer player;
    player.onFrame = [&](int shown) {
      const int frame = Since(shown);
      frames = frame;
      if (points->levelActive != 0) return true;
      if (level->summaryPhase == kSummaryWaitsForClick && frame % 4 == 0)
        ClickAt(shown, 400, 300);
      return false;
    };
    int result = 0;
    ASSERT_FALSE(Ends([&] { return mode->run(FromUtf8(path)); }, result));
    EXPECT_EQ(result, 1);
    EXPECT_GT(player.clicks(), 10);
    EXPECT_EQ(board->gameOver, 0);
    EXPECT_EQ(Number(Key(*mode, "Resume").c_str()), 0);
    ASSERT_EQ(Scores().size(), c.earlierBestHere ? 4u : 3u);
    ASSERT_EQ(PlayerScores().size(), 1u);
    const TScore entry = PlayerScores()[0];
    EXPECT_EQ(entry.typeId, mode->scoreType);
    EXPECT_EQ(ToUtf8(entry.helpVar), path);
    EXPECT_EQ(entry.score, points->levelPoints);
    EXPECT_GT(entry.score, 0);
    EXPECT_EQ(ToUtf8(entry.name), "Tess");
    // Game over writes only the resume flag.
    EXPECT_EQ(ProfileKeys(), std::vector<std::string>{Key(*mode, "Resume")});
    // The summary celebrates a new best only against the earlier entries.
    EXPECT_EQ(level->newBestCountdown < 82, !c.earlierBestHere);
    EXPECT_EQ(level->endLoopChannel, nullptr);
    EXPECT_EQ(level->endMusicChannel, nullptr);
  }
}

// A level whose lists can deal no block (a custom level changed after its game was saved):
// the hand stays empty, and the frames that deal nothing count no used block.
TEST_F(ModeLoops, OnlyBlocksThatWereDealtAreCounted) {
  for (const Mode* mode : {&kEndless, &kTimeAttack}) {
    for (const char* shapes : {"", "99", "1"}) {
      SCOPED_TRACE(std::string(mode->name) + ", AvailableBlocks \"" + shapes + "\"");
      SetUp();
      const std::string path = test_support::WriteLevelFile(
          "nothing-to-deal.tsc",
          std::string("    Number = 6\n    AvailableRunes = \"1 2\"\n    AvailableBlocks = \"") +
              shapes + "\"\n    AvailableSpells = \"\"\n    PetrifyTime = 600000\n    Time = 200\n",
          {"0001111110", "0001111110", "0001111110"});
      // The level that deals counts the one block dealt on the first frame.
      EXPECT_EQ(ResumeEmptyHandedAndLeave(*mode, path, 0, 40), std::string(shapes) == "1" ? 1 : 0);
    }
  }
}

// A game that ends without a single block placed (the time ran out on an untouched board, or
// the first block fits nowhere) shows its summary but enters no hiscore and celebrates no new
// best: the board's free cells alone are no result.
TEST_F(ModeLoops, AGameWithoutAMoveEntersNoHiscore) {
  struct Case {
    const Mode* mode;
    bool cramped;  // the first block fits nowhere; otherwise the time runs out
  };
  for (const Case& c : {Case{&kTimeAttack, false}, Case{&kTimeAttack, true},
                        Case{&kEndless, true}}) {
    SCOPED_TRACE(std::string(c.mode->name) + (c.cramped ? ", cramped" : ", time out"));
    SetUp();
    const std::string path = c.cramped ? CrampedLevel() : OpenLevel("    Time = 60\n");
    headless::SetFrameCallback([&](int shown) {
      const int frame = Since(shown);
      if (frame == 5 && !c.cramped) headless::AdvanceClock(61000);
      ClickThroughSummary(shown);
    });
    int result = 0;
    ASSERT_FALSE(Ends([&] { return c.mode->run(FromUtf8(path)); }, result));
    headless::SetFrameCallback(nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_GT(points->levelPoints, 0) << "the summary counted the free cells";
    EXPECT_EQ(level->newBestCountdown, 82) << "no new best celebrated";
    EXPECT_TRUE(Scores().empty());
    EXPECT_EQ(Number(Key(*c.mode, "Resume").c_str()), 0);
  }
}

TEST_F(ModeLoops, ARestartReadsTheSameBoardAgainAndLeavesNoSpellEffectsOrVials) {
  for (const Mode* mode : {&kEndless, &kTimeAttack}) {
    SCOPED_TRACE(mode->name);
    SetUp();
    BoardLayer shapeAtStart{};
    BoardLayer shapeAfterRestart{};
    int vialsAfterRestart = -1;
    int freezeAfterRestart = -1;
    headless::SetFrameCallback([&](int shown) {
      const int frame = Since(shown);
      if (frame == 2) {
        shapeAtStart = board->usable;
        blocks->Freze(600000);
        headless::KeyPressAt(shown, KEY_ESCAPE);
      }
      if (frame == 6) ClickMenu(shown, 2);
      if (frame == 10) {
        shapeAfterRestart = board->usable;
        vialsAfterRestart = 0;
        for (int32_t colour : magicSphere->colours) vialsAfterRestart += colour != 0 ? 1 : 0;
        freezeAfterRestart = blocks->IsFreze();
        headless::CloseRequestAt(shown);
      }
    });
    // An unreadable level file: the loop plays the fallback level, restarts included.
    int result = 0;
    EXPECT_TRUE(Ends([&] { return mode->run(S("no-such-level.tsc")); }, result));
    headless::SetFrameCallback(nullptr);
    EXPECT_EQ(ToUtf8(level->fileName), "no-such-level.tsc");
    EXPECT_GT(play::Count(shapeAtStart), 0);
    EXPECT_EQ(shapeAfterRestart, shapeAtStart);
    EXPECT_EQ(level->goalType, 1);
    EXPECT_EQ(vialsAfterRestart, 0);
    EXPECT_EQ(freezeAfterRestart, 0);
  }
}

TEST_F(ModeLoops, TheTimeLimitIsHeldWithinAMinuteAnd500SecondsAtStartRestartAndResume) {
  struct Case {
    const char* timeKey;
    int limit;
  };
  const Case cases[] = {{"    Time = 30\n", 60000},   {"    Time = 600\n", 500000},
                        {"    Time = 120\n", 120000}, {"", 60000},
                        {"    Time = 59.99\n", 60000}, {"    Time = 500.001\n", 500000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeKey);
    SetUp();
    const std::string path = OpenLevel(c.timeKey);
    std::vector<int> limits;
    headless::SetFrameCallback([&](int shown) {
      const int frame = Since(shown);
      if (frame == 2 || frame == 12) limits.push_back(timeManager->limit);
      if (frame == 3) headless::KeyPressAt(shown, KEY_ESCAPE);
      if (frame == 7) ClickMenu(shown, 2);  // restart
      if (frame == 13) headless::KeyPressAt(shown, KEY_ESCAPE);
      if (frame == 17) ClickMenu(shown, 3);  // leave, saved
    });
    int result = 0;
    ASSERT_FALSE(Ends([&] { return goTimeAtack(FromUtf8(path)); }, result));
    int resumedFrames = 0;
    headless::SetFrameCallback([&](int shown) {
      if (++resumedFrames == 1) limits.push_back(timeManager->limit);
      if (resumedFrames == 3) headless::CloseRequestAt(shown);
    });
    EXPECT_TRUE(Ends([&] { return goTimeAtack(String()); }, result));
    headless::SetFrameCallback(nullptr);
    EXPECT_EQ(limits, (std::vector<int>{c.limit, c.limit, c.limit}));
  }
}

TEST_F(ModeLoops, TimeAttackEndsOnTheFrameTheClockReachesTheLimitAndTheMenuStopsTheClock) {
  const std::string path = OpenLevel("    Time = 60\n");
  int elapsedBeforeMenu = -1;
  int elapsedAfterMenu = -1;
  int lastPlayElapsed = -1;
  int endedAtElapsed = -1;
  bool advanced = false;
  headless::SetFrameCallback([&](int shown) {
      const int frame = Since(shown);
    if (frame == 40) {
      elapsedBeforeMenu = timeManager->elapsed;
      headless::KeyPressAt(shown, KEY_ESCAPE);
    }
    // The menu stays open twenty seconds.
    if (timeManager->paused != 0 && !advanced) {
      advanced = true;
      headless::AdvanceClock(20000);
      headless::KeyPressAt(shown, KEY_ESCAPE);
    }
    if (advanced && elapsedAfterMenu < 0 && timeManager->paused == 0) {
      elapsedAfterMenu = timeManager->elapsed;
      // Straight to a frame short of the limit.
      headless::AdvanceClock(60000 - 40 - timeManager->elapsed);
    }
    if (points->levelActive != 0) {
      lastPlayElapsed = timeManager->elapsed;
    } else if (endedAtElapsed < 0) {
      endedAtElapsed = lastPlayElapsed;
    }
    if (points->levelActive == 0 && level->summaryPhase == kSummaryWaitsForClick && frame % 4 == 0)
      ClickAt(shown, 400, 300);
  });
  int result = 0;
  ASSERT_FALSE(Ends([&] { return goTimeAtack(FromUtf8(path)); }, result));
  headless::SetFrameCallback(nullptr);
  EXPECT_EQ(result, 1);
  EXPECT_LT(elapsedAfterMenu - elapsedBeforeMenu, 200);
  EXPECT_EQ(endedAtElapsed, 60000);
  EXPECT_EQ(timeManager->elapsed, 60000);
  EXPECT_EQ(board->gameOver, 0);
}

// A picture and a song of the player's own that the level names and that cannot be used (a
// WebP background, an MP3 song), from custom-art or by a full path outside the game's folder,
// are told over the level's first frame, with the level's clock held while the notice is read,
// and the level is played over the game's first picture. They were told only once the player
// had left the level; one named by a full path was not told at all, and left the screen black.
TEST_F(ModeLoops, APictureOrSongOfTheLevelThatCannotBeUsedIsToldAsTheLevelStarts) {
  const std::string art = myDocsFolder + "/custom-art/";
  const std::string pictures = test_support::TempHome() + "/Pictures/";
  const ImagePtr firstPicture = LoadImage(bundleDir + "gfx/slides/1a.jpg");
  ASSERT_NE(firstPicture, nullptr);
  const uint32_t firstPixel = LockImage(firstPicture)->Get(400, 300);
  const struct {
    const char* where;
    std::string folder;  // where the files are
    bool namedInFull;    // the level names them by their full path, else by file name
  } places[] = {{"custom-art", art, false}, {"a full path", pictures, true}};
  for (const Mode* mode : {&kEndless, &kTimeAttack}) {
    for (const auto& place : places) {
      SCOPED_TRACE(std::string(mode->name) + ", " + place.where);
      SetUp();
      // A file is told once a run: each mode and place names its own.
      const std::string stem = std::string(mode->prefix) + (place.namedInFull ? "-full" : "");
      const std::string sky = place.folder + stem + "-sky.webp";
      const std::string tune = place.folder + stem + "-tune.mp3";
      std::filesystem::create_directories(place.folder);
      std::ofstream(sky, std::ios::binary) << "RIFF\x10\0\0\0WEBPVP8 not shown here";
      std::ofstream(tune, std::ios::binary) << "ID3\x03\0\0\0\0\0\0 not played here";
      const std::string path = OpenLevel("    Time = 200\n");
      String text = LoadText(path);
      for (const auto& [from, to] : {std::pair<String, std::string>{u"gfx/slides/2a.jpg", sky},
                                     {u"sfx/game-song-2.ogg", tune}}) {
        ASSERT_NE(text.find(from), String::npos);
        text.replace(text.find(from), from.size(),
                     FromUtf8(place.namedInFull ? to : StripDir(to)));
      }
      ASSERT_TRUE(SaveText(text, path));
      bool waiting = true;
      bool overFirstPicture = false;
      int32_t clockAtNotice = -1;
      int32_t clockLater = -1;
      ScriptedPlayer player;
      player.onFrame = [&](int shown) {
        const int frame = Since(shown);
        if (frame == 10) {
          waiting = NoticesWaiting();
          clockAtNotice = timeManager->elapsed;
          overFirstPicture =
              level->background && LockImage(level->background)->Get(400, 300) == firstPixel;
        }
        if (frame == 70) clockLater = timeManager->elapsed;
        if (frame == 71) headless::CloseRequestAt(shown);
        return false;
      };
      int result = 0;
      const std::string out = test_support::Output(
          [&] { EXPECT_TRUE(Ends([&] { return mode->run(FromUtf8(path)); }, result)); });
      EXPECT_FALSE(waiting) << "the notice waits until the level is left";
      EXPECT_EQ(clockLater, clockAtNotice) << "the clock runs while the notice is read";
      EXPECT_TRUE(overFirstPicture) << "the level is played over black";
      EXPECT_NE(out.find("The custom picture " + sky + " is not shown"), std::string::npos) << out;
      EXPECT_NE(out.find("The custom song " + tune + " is not played"), std::string::npos) << out;
    }
  }
}

// An Escape hit on the title or in the level selector, which read no Escape, stays waiting in
// the platform; the game started next must not take it as a request for its pause menu.
TEST_F(ModeLoops, AnEscapeHitBeforeTheGameDoesNotOpenItsPauseMenu) {
  for (const Mode* mode : {&kEndless, &kTimeAttack}) {
    SCOPED_TRACE(mode->name);
    SetUp();
    const std::string path = OpenLevel("    Time = 200\n");
    headless::KeyPressAt(headless::FrameNumber(), KEY_ESCAPE);
    PollSystem();
    optionsWindow->state = -1;
    bool paused = false;
    ScriptedPlayer player;
    player.onFrame = [&](int shown) {
      if (optionsWindow->state == TOptionsWindow::kInGameMenu) paused = true;
      if (Since(shown) == 20) headless::CloseRequestAt(shown);
      return false;
    };
    int result = 0;
    EXPECT_TRUE(Ends([&] { return mode->run(FromUtf8(path)); }, result));
    EXPECT_FALSE(paused);
  }
}

// A frame slower than the player: the pointer comes onto the score panel's Menu button and
// clicks in one poll. The click opens the pause menu all the same.
TEST_F(ModeLoops, AClickThatComesOntoTheMenuButtonInItsOwnFrameOpensThePauseMenu) {
  for (const Mode* mode : {&kEndless, &kTimeAttack}) {
    SCOPED_TRACE(mode->name);
    SetUp();
    const std::string path = OpenLevel("    Time = 200\n");
    optionsWindow->state = -1;
    bool paused = false;
    ScriptedPlayer player;
    player.onFrame = [&](int shown) {
      if (optionsWindow->state == TOptionsWindow::kInGameMenu) paused = true;
      // Above the button for some frames, then onto it with the click.
      const int x = points->panelX + 70;
      if (Since(shown) == 5) headless::MouseMoveAt(shown, x, points->panelY + 170);
      if (Since(shown) == 10) {
        headless::MouseMoveAt(shown, x, points->panelY + 200);
        headless::MouseClickAt(shown, 1);
      }
      if (Since(shown) == 20) headless::CloseRequestAt(shown);
      return false;
    };
    int result = 0;
    EXPECT_TRUE(Ends([&] { return mode->run(FromUtf8(path)); }, result));
    EXPECT_TRUE(paused);
  }
}

}  // namespace
}  // namespace modes_test
