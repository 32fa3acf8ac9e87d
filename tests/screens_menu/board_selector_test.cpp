// The level selector's lists and preview: the quest levels of the profile, the list files with
// the custom-levels folder (any kind of entry, nothing that hangs), AddLevel, the stepping with
// wrap-around, and the preview built into the board: where it lands, on the picture its game is
// played on, its fade in single precision, one rebuild for many steps, and nothing drawn when no
// preview could be built.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../../tools/bcapack/bca_encoder.h"
#include "services/data_folders.h"
#include "services/save_notices.h"
#include "game/board/board_manager.h"
#include "game/levels/level_manager.h"
#include "game/saved/new_profile.h"
#include "platform/files/files.h"
#include "platform/headless/headless.h"
#include "platform/input/input.h"
#include "play/game_modes.h"
#include "profiles/profile_manager.h"
#include "screens/menu/board_selector.h"
#include "support/board_game.h"
#include "support/game_fixtures.h"
#include "support/test_support.h"

namespace {

using test_support::ScreenPixel;

constexpr float kFadeStep = 0.1f;

// The lists of a level that deals blocks of three shapes and runes of two colours.
const char* const kDealingLists = "    AvailableRunes = \"1 2\"\n    AvailableBlocks = \"1 2 3\"\n";

// A level file of `columns` x `rows` usable cells from the top-left corner, with rune
// `cornerRune` in the corner cell when `runesRead` is "1", and the keys `levelKeys`.
std::string LevelText(int columns, int rows, const std::string& runesRead = "0",
                      const std::string& levelKeys = kDealingLists, int cornerRune = 1) {
  std::string board = "Board {\n";
  std::string runeRows = "Runes {\n  Read = \"" + runesRead + "\"\n";
  for (int y = 0; y < 15; ++y) {
    std::string line, runeLine;
    for (int x = 0; x < 15; ++x) {
      line += std::string(x ? " " : "") + (x < columns && y < rows ? "1" : "0");
      runeLine += std::string(x ? " " : "") + (x == 0 && y == 0 ? std::to_string(cornerRune) : "0");
    }
    board += "  Line" + std::to_string(y + 1) + " = \"" + line + "\"\n";
    runeRows += "  Line" + std::to_string(y + 1) + " = \"" + runeLine + "\"\n";
  }
  return "Settings {\n  Level {\n    Number = 40\n" + levelKeys + "  }\n}\n" + board + "}\n" +
         runeRows + "}\n";
}

std::string WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  SaveText(FromUtf8(text), path);
  return path;
}

class BoardSelector : public testing::Test {
 protected:
  void SetUp() override {
    test_support::OpenScreen();
    test_support::MakeBoardGame();
    // A new player as the profile screen makes one: the first quest level revealed.
    ASSERT_EQ(CreateNewProfile(u"Ilse"), 0);
    selector_ = std::make_shared<TBoardSelector>();
    boardSelector = selector_;
  }

  // The list as plain strings.
  static std::vector<std::string> Entries(const TBoardSelector& s) {
    std::vector<std::string> out;
    for (const String& e : *s.levels) out.push_back(ToUtf8(e));
    return out;
  }
  // A list of plain level files (full paths).
  void UseLevels(const std::vector<std::string>& paths) {
    selector_->levels->Clear();
    for (const std::string& p : paths) selector_->levels->AddLast(FromUtf8(p));
    selector_->selectedIndex = 0;
  }
  // The usable cells of the board, as the preview left them.
  static int UsableCells() {
    int n = 0;
    for (const auto& column : board->usable)
      for (int cell : column) n += cell != 0 ? 1 : 0;
    return n;
  }
  // Draws one preview frame on a black screen; answers whether anything showed at the middle.
  static bool DrawnAtTheMiddle() {
    SetClsColor(0, 0, 0);
    Cls();
    boardSelector->DrawMiniBoard();
    return (ScreenPixel(450, 330) & 0xFFFFFF) != 0;
  }

  std::shared_ptr<TBoardSelector> selector_;
};

TEST_F(BoardSelector, TheQuestListIsTheProfilesRevealedLevelsAndAddLevelKeepsItSaved) {
  selector_->LoadList(TBoardSelector::kQuestLevels);
  EXPECT_EQ(Entries(*selector_), std::vector<std::string>{"level_01.tsc"});
  EXPECT_EQ(selector_->selectedIndex, 0);
  const std::string file = profile->current->path;
  const auto written = [&] {
    ProfilePtr read = TProfile::Create(file);
    std::vector<std::string> out;
    TListPtr<String> list = read ? read->GetList(u"revealedLevels") : nullptr;
    if (list)
      for (const String& e : *list) out.push_back(ToUtf8(e));
    return out;
  };
  struct Case {
    const char* name;
    int32_t result;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"level_01.tsc", 0, {"level_01.tsc"}},
      {"level_05.tsc", 1, {"level_01.tsc", "level_05.tsc"}},
      {"Level_01.tsc", 1, {"level_01.tsc", "level_05.tsc", "Level_01.tsc"}},
      {"level_05.tsc", 0, {"level_01.tsc", "level_05.tsc", "Level_01.tsc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(selector_->AddLevel(FromUtf8(c.name)), c.result);
    EXPECT_EQ(written(), c.after) << "saved at once";
  }
  // AddLevel changes the profile, not the list on show; the next LoadList reads it afresh.
  EXPECT_EQ(selector_->levels->Count(), 1);
  selector_->LoadList(TBoardSelector::kQuestLevels);
  EXPECT_EQ(Entries(*selector_), cases[3].after);

  // No current profile: an empty quest list, and nothing added.
  profile->current = nullptr;
  selector_->LoadList(TBoardSelector::kQuestLevels);
  EXPECT_TRUE(selector_->levels->IsEmpty());
  EXPECT_EQ(selector_->AddLevel(u"level_07.tsc"), 0);
  EXPECT_EQ(written(), cases[3].after);
}

TEST_F(BoardSelector, ListFilesGiveEachGroupsFileNameThenEveryEntryOfTheCustomLevelsFolder) {
  // A settings archive of our own: three groups, one without "FileName", and a group whose name
  // repeats the first one's (letter case aside), so it gives the first one's value.
  const std::string timed =
      "First {\n  FileName = \"a.tsc\"\n}\nSecond {\n  Other = \"x\"\n}\n"
      "FIRST {\n  FileName = \"c.tsc\"\n}\n";
  const std::string bundle = test_support::TempHome() + "/bundle/";
  std::filesystem::create_directories(bundle + "data");
  const std::vector<uint8_t> bytes = bca::BuildArchive(
      {{"timedLevels.tsc.bbc", bca::EncodeEntry(std::vector<uint8_t>(timed.begin(), timed.end()))}});
  ASSERT_TRUE(SaveBytesSafely(bundle + "data/settings_lp.bca", bytes));
  bundleDir = bundle;

  selector_->selectedIndex = 3;
  selector_->reloadPending = 1;
  selector_->previewAlpha = 0.5f;
  const std::string output = test_support::Output([&] { selector_->LoadList(1); });
  EXPECT_EQ(Entries(*selector_), (std::vector<std::string>{"a.tsc", "", "a.tsc"}))
      << "no custom-levels folder: the list file alone";
  EXPECT_NE(output.find("does not exist"), std::string::npos);
  EXPECT_EQ(selector_->mode, 1);
  EXPECT_EQ(selector_->selectedIndex, 0);
  EXPECT_EQ(selector_->reloadPending, 1);
  EXPECT_EQ(selector_->previewAlpha, 0.5f);
  // The archive has no endless list: the custom levels alone (none yet).
  selector_->LoadList(2);
  EXPECT_TRUE(selector_->levels->IsEmpty());
  EXPECT_EQ(selector_->mode, 2);
  EXPECT_FALSE(std::filesystem::exists(myDocsFolder + "/custom-levels")) << "never created";

  // The folder: a file, a subfolder, a FIFO and a link to the file, in listing order.
  const std::string folder = myDocsFolder + "/custom-levels";
  WriteFile(folder + "/square.tsc", LevelText(3, 3));
  std::filesystem::create_directories(folder + "/sub");
  ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink(folder + "/square.tsc", folder + "/link.tsc");
  std::vector<std::string> listed;
  DirPtr dir = ReadDir(folder);
  for (std::string name = NextFile(dir); !name.empty(); name = NextFile(dir))
    if (name != "." && name != "..") listed.push_back(folder + "/" + name);
  CloseDir(dir);
  ASSERT_EQ(listed.size(), 4u);
  selector_->LoadList(1);
  std::vector<std::string> expected{"a.tsc", "", "a.tsc"};
  expected.insert(expected.end(), listed.begin(), listed.end());
  EXPECT_EQ(Entries(*selector_), expected);

  // Each custom entry previewed: the file and the link build, the subfolder and the FIFO give
  // nothing, and nothing hangs.
  bundleDir = "";
  for (int i = 3; i < 7; ++i) {
    const std::string name = ToUtf8(selector_->levels->ValueAtIndex(i));
    SCOPED_TRACE(name);
    selector_->selectedIndex = i;
    selector_->LoadMiniBoard();
    const bool readable = name.ends_with(".tsc");
    EXPECT_EQ(selector_->previewShown(), readable);
    if (readable) {
      EXPECT_EQ(UsableCells(), 9);
    }
  }
  EXPECT_TRUE(headless::MessageBoxes().empty());
  // A game started on the FIFO does not hang either: it plays the fallback level.
  const std::string fifo = folder + "/pipe";
  level->Set(FromUtf8(fifo));
  level->Load(1);
  EXPECT_GT(UsableCells(), 0);
  EXPECT_EQ(ToUtf8(level->fileName), fifo);
}

TEST_F(BoardSelector, StepsWrapAroundAndMarkAReloadOnlyWhenTheyAct) {
  struct Case {
    int entries;
    int from;
    void (TBoardSelector::*step)();
    int to;
    int pending;
  };
  using S = TBoardSelector;
  const Case cases[] = {
      {0, 0, &S::nextLevel, 0, 0},  {0, 0, &S::PrevLevel, 0, 0},  {0, 0, &S::NextLevel5, 0, 0},
      {0, 0, &S::PrevLevel5, 0, 0}, {1, 0, &S::nextLevel, 0, 1},  {1, 0, &S::PrevLevel, 0, 1},
      {1, 0, &S::NextLevel5, 0, 0}, {5, 4, &S::nextLevel, 0, 1},  {5, 0, &S::PrevLevel, 4, 1},
      {5, 2, &S::NextLevel5, 2, 0}, {5, 2, &S::PrevLevel5, 2, 0}, {7, 4, &S::NextLevel5, 2, 1},
      {7, 2, &S::PrevLevel5, 4, 1}, {7, 0, &S::PrevLevel5, 2, 1}, {7, 6, &S::nextLevel, 0, 1},
      {7, 0, &S::PrevLevel, 6, 1},  {7, 1, &S::NextLevel5, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.entries << " entries from " << c.from);
    selector_->levels->Clear();
    for (int i = 0; i < c.entries; ++i) selector_->levels->AddLast(FromInt(i));
    selector_->selectedIndex = c.from;
    selector_->reloadPending = 0;
    (selector_.get()->*c.step)();
    EXPECT_EQ(selector_->selectedIndex, c.to);
    EXPECT_EQ(selector_->reloadPending, c.pending);
    EXPECT_EQ(ToUtf8(selector_->SelectedLevelName()), c.entries ? std::to_string(c.to) : "");
  }
}

TEST_F(BoardSelector, ThePreviewCentresTheUsedCellsOnItsPointAtThirteenPixels) {
  const std::string home = test_support::TempHome();
  struct Case {
    int side;
    int originX, originY;
  };
  for (const Case& c : {Case{15, 393, 273}, Case{10, 425, 305}}) {
    SCOPED_TRACE(c.side);
    UseLevels({WriteFile(home + "/lv" + std::to_string(c.side) + ".tsc", LevelText(c.side, c.side))});
    selector_->previewAlpha = 0.7f;
    board->alpha = 0.3f;
    selector_->LoadMiniBoard();
    EXPECT_EQ(board->originX, c.originX);
    EXPECT_EQ(board->originY, c.originY);
    EXPECT_EQ(board->cellSize, 13);
    EXPECT_EQ(board->scale, 0.40625f);
    EXPECT_EQ(board->alpha, 1.0f);
    EXPECT_EQ(selector_->previewAlpha, 0.0f);
  }
  // The board picture is that of the previewed level's number, whatever level was played last.
  EXPECT_EQ(board->backgroundPath, "gfx/bg/deski/deska-5.jpg");
  level->levelNumber = 12;
  selector_->LoadMiniBoard();
  EXPECT_EQ(board->backgroundPath, "gfx/bg/deski/deska-5.jpg");
  EXPECT_EQ(level->levelNumber, 12);
  // Runes only where the level says "Read" = "1".
  EXPECT_EQ(board->runeIds[0][0], 0);
  UseLevels({WriteFile(home + "/runes.tsc", LevelText(4, 4, "1"))});
  selector_->LoadMiniBoard();
  EXPECT_EQ(board->runeIds[0][0], 1);
  // An archive entry builds as well, with no message.
  UseLevels({"level_01.tsc"});
  selector_->LoadMiniBoard();
  EXPECT_TRUE(selector_->previewShown());
  EXPECT_GT(UsableCells(), 0);
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

// The selector after a quest level, an endless and a time-attack game previews each chosen
// level on the board picture its game is then played on, and leaves the number of the level in
// play to the game in progress.
TEST_F(BoardSelector, ThePreviewIsOnTheBoardPictureTheChosenLevelIsThenPlayedOn) {
  // A player's own level numbered below 0, after the shipped ones in both lists.
  std::string below = LevelText(5, 5);
  below.replace(below.find("Number = 40"), 11, "Number = -3");
  WriteFile(CustomLevelsFolder() + "/below.tsc", below);
  headless::SetFrameCap(headless::FrameNumber() + 1000);

  // The picture a game on the level plays on, as its first frame shows it; the player then
  // leaves through the pause menu.
  const auto played = [](int32_t (*game)(const String&), const String& name) {
    std::string path;
    const int start = headless::FrameNumber();
    headless::SetFrameCallback([&](int shown) {
      if (shown == start + 1) {
        path = board->backgroundPath;
        headless::KeyPressAt(shown, KEY_ESCAPE);
      }
      if (shown == start + 6) test_support::ChooseInGameMenu(shown, 3);
    });
    game(name);
    headless::SetFrameCallback(nullptr);
    return path;
  };

  // First a quest level in play, as the quest sets it up.
  level->Set(u"level_01.tsc");
  level->Load(0);
  board->createBoardImage(1);
  const std::string questBoard = board->backgroundPath;

  struct Case {
    const char* name;
    int32_t list;
    int entry;  // -1: the last
    int32_t (*game)(const String&);
  };
  const Case cases[] = {
      {"the endless list's first level", TBoardSelector::kEndlessLevels, 0, goEndless},
      {"the time-attack list's first level", TBoardSelector::kTimedLevels, 0, goTimeAtack},
      {"a level numbered below 0", TBoardSelector::kEndlessLevels, -1, goEndless},
      {"a quest level again", TBoardSelector::kQuestLevels, 0, goTimeAtack},
  };
  std::vector<std::string> pictures = {questBoard};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t numberInPlay = level->levelNumber;
    selector_->LoadList(c.list);
    ASSERT_FALSE(selector_->levels->IsEmpty());
    if (c.entry < 0) selector_->selectedIndex = selector_->levels->Count() - 1;
    selector_->LoadMiniBoard();
    ASSERT_TRUE(selector_->previewShown());
    const std::string previewed = board->backgroundPath;
    EXPECT_NE(board->boardImage, nullptr);
    EXPECT_EQ(level->levelNumber, numberInPlay) << "the game in progress keeps its level's";
    EXPECT_EQ(previewed, played(c.game, selector_->SelectedLevelName()));
    pictures.push_back(previewed);
  }
  // Each game here is played on another picture than the one before it.
  EXPECT_EQ(pictures, (std::vector<std::string>{"gfx/bg/deski/deska-2.jpg", "gfx/bg/deski/deska-4.jpg",
                                                "gfx/bg/deski/deska-3.jpg", "gfx/bg/deski/deska-7.jpg",
                                                "gfx/bg/deski/deska-2.jpg"}));
}

TEST_F(BoardSelector, TheFadeStepsInSinglePrecisionAndManyStepsCostOneRebuild) {
  const std::string home = test_support::TempHome();
  UseLevels({WriteFile(home + "/a.tsc", LevelText(2, 2)), WriteFile(home + "/b.tsc", LevelText(3, 3)),
             WriteFile(home + "/c.tsc", LevelText(4, 4)), WriteFile(home + "/d.tsc", LevelText(5, 5))});
  selector_->LoadMiniBoard();
  int builds = 0;
  ImagePtr lastImage = board->boardImage;
  // One drawn frame; answers the opacity the picture was drawn at.
  auto frame = [&] {
    const float drawnAt = selector_->previewAlpha;
    selector_->DrawMiniBoard();
    if (board->boardImage != lastImage) {
      ++builds;
    } else {
      EXPECT_EQ(board->alpha, drawnAt);
    }
    lastImage = board->boardImage;
    return drawnAt;
  };
  // In: 0, 0.1, ... then 1.0000001 for good.
  float expected = 0.0f;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(frame(), expected) << i;
    expected = expected + kFadeStep;
  }
  EXPECT_EQ(expected, 1.0000001f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frame(), expected);

  // Three steps during one fade-out: 11 frames of the old picture, the last at 2^-26, one
  // build, for the entry three steps on; the 12th frame draws it at 0.
  selector_->nextLevel();
  for (int i = 0; i < 11; ++i) {
    if (i == 4) {
      selector_->nextLevel();
      selector_->nextLevel();
    }
    EXPECT_EQ(frame(), expected) << i;
    EXPECT_EQ(builds, i == 10 ? 1 : 0) << i;
    EXPECT_EQ(UsableCells(), i == 10 ? 25 : 4) << i;
    if (i == 10) {
      EXPECT_EQ(expected, std::ldexp(1.0f, -26));
    }
    expected = expected - kFadeStep;
  }
  EXPECT_EQ(selector_->reloadPending, 0);
  EXPECT_EQ(frame(), 0.0f);
  EXPECT_EQ(builds, 1);

  // A list loaded during a fade-out builds at once, and again in the next frame.
  selector_->previewAlpha = 1.0f;
  selector_->nextLevel();
  frame();
  frame();
  UseLevels({home + "/b.tsc"});
  selector_->LoadMiniBoard();
  EXPECT_EQ(UsableCells(), 9);
  builds = 0;
  lastImage = board->boardImage;
  EXPECT_EQ(frame(), 0.0f);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(selector_->reloadPending, 0);
}

TEST_F(BoardSelector, APreviewThatCannotBeBuiltDrawsNothingAndTheFadeGoesOn) {
  const std::string home = test_support::TempHome();
  const std::string good = WriteFile(home + "/good.tsc", LevelText(15, 15));
  const std::string broken = WriteFile(home + "/broken.tsc", "Board {\n  Line1 = \"1 1\n");
  std::filesystem::create_directories(home + "/folder");
  ASSERT_EQ(mkfifo((home + "/fifo").c_str(), 0600), 0);

  // Nothing built since start-up: nothing to show.
  UseLevels({});
  selector_->LoadMiniBoard();
  selector_->previewAlpha = 1.0f;
  EXPECT_FALSE(DrawnAtTheMiddle());

  struct Case {
    const char* name;
    std::vector<std::string> levels;
  };
  const Case cases[] = {
      {"an empty list", {}},
      {"a missing file", {home + "/missing.tsc"}},
      {"a folder", {home + "/folder"}},
      {"a FIFO", {home + "/fifo"}},
      {"a broken level text", {broken}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseLevels({good});
    selector_->LoadMiniBoard();
    selector_->previewAlpha = 1.0f;
    ASSERT_TRUE(DrawnAtTheMiddle()) << "the good level shows";
    UseLevels(c.levels);
    selector_->LoadMiniBoard();
    EXPECT_FALSE(selector_->previewShown());
    selector_->previewAlpha = 0.5f;
    EXPECT_FALSE(DrawnAtTheMiddle()) << "neither the last preview nor anything else";
    EXPECT_EQ(selector_->previewAlpha, 0.5f + kFadeStep) << "the fade goes on";
  }
  // A step onto an entry that cannot be built: the fade-out ends, the rebuild fails, and
  // nothing is drawn afterwards.
  UseLevels({good, home + "/folder"});
  selector_->LoadMiniBoard();
  selector_->previewAlpha = 1.0f;
  selector_->nextLevel();
  for (int i = 0; i < 11; ++i) selector_->DrawMiniBoard();
  EXPECT_EQ(selector_->reloadPending, 0);
  EXPECT_FALSE(selector_->previewShown());
  selector_->previewAlpha = 1.0f;
  EXPECT_FALSE(DrawnAtTheMiddle());
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

// The notices waiting for the screen, each as the reason after its entry's name: the lines after
// the blank line that ends the name. `named` gets the name, its lines joined.
std::vector<std::vector<std::string>> TakeRefusals(std::vector<std::string>* named = nullptr) {
  std::vector<std::vector<std::string>> reasons;
  for (const std::vector<String>& lines : TakeNotices()) {
    std::vector<std::string> why;
    std::string name;
    bool afterName = false;
    for (size_t k = 1; k < lines.size(); ++k) {
      if (!afterName && lines[k].empty()) afterName = true;
      else if (afterName) why.push_back(ToUtf8(lines[k]));
      else name += ToUtf8(lines[k]);
    }
    EXPECT_EQ(ToUtf8(lines.front()), "This level can't be played:");
    if (named) named->push_back(name);
    reasons.push_back(why);
  }
  return reasons;
}

// Play asks first whether the selection can be played: a custom level that cannot be read (a
// binary file, a folder, a pipe, a removed file), whose board has no free cell, that can never
// deal a block or that the screen cannot show is refused with a notice naming it and saying why;
// shipped and good custom levels, and an empty list, pass without one. The check leaves the
// preview's board as it was.
TEST_F(BoardSelector, PlayRefusesALevelThatCannotBePlayedWithANoticeNamingIt) {
  const std::string home = test_support::TempHome();
  const std::string folder = home + "/play-check";
  const auto level = [&](const std::string& name, const std::string& text) {
    return WriteFile(folder + "/" + name, text);
  };
  const auto lists = [](const std::string& runes, const std::string& shapes) {
    return "    AvailableRunes = \"" + runes + "\"\n    AvailableBlocks = \"" + shapes + "\"\n";
  };
  std::string tallBoard = "Settings {\n  Level {\n" + std::string(kDealingLists) + "  }\n}\nBoard {\n";
  for (int k = 1; k <= 99; ++k) tallBoard += "  Line" + std::to_string(k) + " = \"1 1 1 1 1\"\n";
  tallBoard += "}\n";
  std::filesystem::create_directories(folder + "/folder");
  ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);

  const std::vector<std::string> unreadable = {"It can't be read as a level file."};
  const std::vector<std::string> noFreeCell = {"Its board has no free cell to play on."};
  const std::vector<std::string> noBlocks = {"Its AvailableBlocks names no block to deal."};
  const std::vector<std::string> noRunes = {"Its AvailableRunes names no rune to deal."};
  const std::vector<std::string> pastTheGrid = {"Its board goes past the 15 x 15 cells",
                                                "that the screen shows."};
  // A level of a 4 x 4 board whose Board (or Runes) group has the extra row keys `extra`.
  const auto withRows = [](const char* group, const std::string& extra) {
    std::string text = LevelText(4, 4, std::string(group) == "Runes" ? "1" : "0");
    const size_t at = text.find(std::string(group) + " {\n") + std::string(group).size() + 3;
    return text.insert(at, extra);
  };
  struct Case {
    std::string level;            // "" for an empty list
    std::vector<std::string> why;  // the notice's reason; none when Play starts the game
  };
  const Case cases[] = {
      {"", {}},
      {"level_endless_01.tsc", {}},
      {level("good.tsc", LevelText(3, 2)), {}},
      {level("wide.tsc", LevelText(15, 14)), {}},
      {level("odd-lists.tsc", LevelText(3, 2, "1", lists("0 1  -4 2 x", "99 1"))), {}},
      {level("binary.tsc", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)), unreadable},
      {folder + "/folder", unreadable},
      {folder + "/fifo", unreadable},
      {folder + "/missing.tsc", unreadable},
      {level("holes.tsc", LevelText(0, 0)), noFreeCell},
      {level("covered.tsc", LevelText(1, 1, "1")), noFreeCell},  // its one cell holds a rune
      {level("no-board-no-blocks.tsc", "Settings {\n  Level {\n    AvailableRunes = \"1\"\n  }\n}\n"),
       noBlocks},
      {level("no-board.tsc", "Settings {\n  Level {\n" + std::string(kDealingLists) + "  }\n}\n"), {}},
      {level("no-blocks.tsc", LevelText(4, 4, "0", "    AvailableRunes = \"1 2\"\n")), noBlocks},
      {level("empty-blocks.tsc", LevelText(4, 4, "0", lists("1 2", ""))), noBlocks},
      {level("unknown-blocks.tsc", LevelText(4, 4, "0", lists("1 2", "98 99 x"))), noBlocks},
      {level("empty-runes.tsc", LevelText(4, 4, "0", lists("", "1 2"))), noRunes},
      {level("no-rune.tsc", LevelText(4, 4, "0", lists("0  -3", "1 2"))), noRunes},
      {level("unknown-runes.tsc", LevelText(4, 4, "0", lists("98 99", "1 2"))),
       {"It deals rune 98, which has no picture."}},
      {level("one-unknown-rune.tsc", LevelText(4, 4, "0", lists("1 2 77", "1 2"))),
       {"It deals rune 77, which has no picture."}},
      {level("laid-unknown-rune.tsc", LevelText(4, 4, "1", kDealingLists, 55)),
       {"Rune 55 on its board has no picture."}},
      {level("full.tsc", LevelText(15, 15)), {}},
      {level("99-rows.tsc", tallBoard), pastTheGrid},
      {level("sixteen-columns.tsc",
             withRows("Board", "  Line2 = \"1 1 1 1 0 0 0 0 0 0 0 0 0 0 0 1\"\n")), pastTheGrid},
      {level("holes-past-the-grid.tsc",
             withRows("Board", "  Line2 = \"1 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 x \"\n"
                               "  Line16 = \"0 0\"\n  Line0 = \"\"\n  Lines = \"1 1\"\n")), {}},
      {level("row-zero.tsc", withRows("Board", "  LINE0 = \"1\"\n")), pastTheGrid},
      {level("rune-past-the-grid.tsc", withRows("Runes", "  Line20 = \"0 2\"\n")), pastTheGrid},
      {level("no-rune-past-the-grid.tsc", withRows("Runes", "  Line20 = \"0 -2\"\n")), {}},
  };
  UseLevels({folder + "/good.tsc"});
  selector_->LoadMiniBoard();
  ASSERT_EQ(UsableCells(), 6);
  TakeNotices();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    UseLevels(c.level.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.level});
    EXPECT_EQ(selector_->CanPlaySelected(), c.why.empty());
    std::vector<std::string> named;
    const std::vector<std::vector<std::string>> refusals = TakeRefusals(&named);
    if (c.why.empty()) {
      EXPECT_TRUE(refusals.empty());
    } else {
      EXPECT_EQ(refusals, std::vector<std::vector<std::string>>{c.why});
      EXPECT_EQ(named, std::vector<std::string>{c.level});
    }
    EXPECT_EQ(UsableCells(), 6) << "the preview's board is left alone";
  }
  EXPECT_TRUE(headless::MessageBoxes().empty()) << "the notices are the game's own";
}

// A level whose row key is repeated countless times after a long first one (every repeat reads
// as the first) is checked in a moment, not in its size times the repeats.
TEST_F(BoardSelector, PlayChecksALevelOfCountlessRepeatedRowsInItsSizesTime) {
  std::string rows = "  Line1 = \"1 1 1 1";
  for (int k = 0; k < 4000; ++k) rows += " 0";
  rows += "\"\n";
  for (int k = 0; k < 4000; ++k) rows += "  line1 = \"1\"\n";
  std::string text = LevelText(4, 4);
  text.insert(text.find("Board {\n") + 8, rows);
  UseLevels({WriteFile(test_support::TempHome() + "/repeats.tsc", text)});
  timespec start{}, end{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
  EXPECT_TRUE(selector_->CanPlaySelected());
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
  EXPECT_LT(static_cast<double>(end.tv_sec - start.tv_sec) +
                static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9,
            1.0);
  EXPECT_TRUE(TakeRefusals().empty());
}

// Every level the game ships plays: the time-attack, endless and quest boards.
TEST_F(BoardSelector, PlayTakesEveryLevelTheGameShips) {
  std::vector<std::string> names;
  for (int32_t kind : {TBoardSelector::kTimedLevels, TBoardSelector::kEndlessLevels}) {
    selector_->LoadList(kind);
    for (const std::string& name : Entries(*selector_))
      if (name.find('/') == std::string::npos) names.push_back(name);
  }
  for (int k = 1; k <= 20; ++k) names.push_back((k < 10 ? "level_0" : "level_") + std::to_string(k) + ".tsc");
  ASSERT_EQ(names.size(), 40u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    UseLevels({name});
    EXPECT_TRUE(selector_->CanPlaySelected());
  }
  EXPECT_TRUE(TakeNotices().empty());
}

}  // namespace
