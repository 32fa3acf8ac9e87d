// A custom level is read at every look at it in the board selector and at its start: one at its
// bound costs about what a level costs, in processor time and memory, whatever the shape of what
// it holds, and means what the same level means without the rest.
#include <string>
#include <vector>

#include "levels_fixtures.h"
#include "support/reading_cost.h"

using test_support::DeepGroups;
using test_support::RepeatedLines;

namespace {

// A level with a key of every reader: its settings, board, runes and frame.
std::string EveryGroupLevel() {
  std::string groups = "Runes {\n  Read = \"1\"\n";
  for (int k = 1; k <= 15; ++k)
    groups += "  Line" + std::to_string(k) + " = \"" + (k == 2 ? "0 3 1 0" : "0 0 0 0") + "\"\n";
  groups += "}\nFrame {\n  LQ = 2\n";
  for (const char* count : {"RQ", "TQ", "BQ", "LUCQ", "RUCQ", "LLCQ", "RLCQ"})
    groups += std::string("  ") + count + " = 0\n";
  groups += "  Left {\n    x1 = 5\n    y1 = 6\n    size1 = 1\n    id1 = 2\n"
            "    x2 = 7\n    y2 = 8\n    size2 = 1\n    id2 = 3\n  }\n}\n";
  return levels::LevelText(
      "    Number = 17\n    CopySpellsFromRMG = 1\n    GoalType = 3\n"
      "    AvailableRunes = \"1 2 5\"\n    AvailableBlocks = \"1 4 12\"\n"
      "    AvailableSpells = \"2 5\"\n    PetrifyTime = 18000\n    Time = 90.5\n"
      "    SpheresColors = \"1 2 0 0 0\"\n    SpheresCapacities = \"10 12 0 0 0\"\n"
      "    BossRunes = \"3:4:4 3:9:4\"\n",
      groups);
}

class LevelReadingCost : public testing::Test {
 protected:
  // Loads the level file at `path` into fresh singletons, within `seconds` and `megabytes` (none
  // when 0), and tells what the game took of it.
  static std::string Load(const std::string& path, double seconds = 0, double megabytes = 0) {
    levels::MakeSingletons();
    bossManager->tsc = levels::Store(
        "List {\n  Boss {\n    id = \"3\"\n    color = \"2\"\n"
        "    fileNameBoss = \"gfx/boss/b-03m.png\"\n    fileNameBossBig = \"gfx/boss/b-03.png\"\n"
        "  }\n}\n");
    level->Set(FromUtf8(path));
    if (seconds > 0) {
      test_support::ReadWithin(seconds, megabytes, [] { level->Load(0); });
    } else {
      const std::string printed = levels::Output([] { level->Load(0); });
      EXPECT_EQ(printed, "");
    }
    std::string told = std::to_string(level->levelNumber) + " " +
                       std::to_string(level->goalType) + " " +
                       std::to_string(level->copySpellsFromRMG) + " " +
                       ToUtf8(level->backgroundImage) + " " + ToUtf8(level->songName) + " " +
                       std::to_string(board->petrifyTime) + " " +
                       std::to_string(timeManager->limit) + " " +
                       std::to_string(magicSphere->capacities[1]) + " " +
                       std::to_string(bossManager->bossRunes->Count()) + " runes";
    for (const auto& column : board->runeIds)
      for (int32_t id : column) told += " " + std::to_string(id);
    told += " usable";
    for (const auto& column : board->usable)
      for (auto cell : column) told += " " + std::to_string(cell);
    // The board lays its frame out afresh; the pieces the file gives are what the board
    // selector draws.
    TSCFilePtr store = CreateTSCFile();
    LoadPlainLevelFile(store, FromUtf8(path));
    told += " frame " + std::to_string(GetTSCNumberKey(store, u"Frame", u"LQ"));
    for (const char16_t* key : {u"x1", u"y1", u"id1", u"x2", u"y2", u"id2"})
      told += " " + std::to_string(GetTSCNumberKey(store, u"Frame::Left", key));
    return told;
  }
};

}  // namespace

// A 2 MB custom level of deep groups took 370 MB and four processor-seconds at each read, a million
// keys 136 MB; each shape is now read in a tenth of a second and a few megabytes, keeping only the
// groups the level's readers look up, and gives what the level alone gives.
TEST_F(LevelReadingCost, ACustomLevelAtItsBoundReadsInLittleTimeAndMemoryWhateverItsShape) {
  const size_t size = test_support::AtTheBound(static_cast<size_t>(kMostCustomLevelBytes));
  const std::string text = EveryGroupLevel();
  // The level alone, read whole from outside the custom levels' folder.
  const std::string alone = Load(levels::WriteHomeFile("mine/level.tsc", text));
  ASSERT_EQ(alone.substr(0, 3), "17 ");
  struct Shape {
    const char* what;
    std::string text;
  };
  const std::vector<Shape> shapes = {
      {"groups 999 deep", DeepGroups(text, size)},
      {"groups 999 deep with a key inside", DeepGroups(text, size, "k=1")},
      {"groups 999 deep inside the level's settings",
       DeepGroups(text + "Settings {\n", size - 2, "", "Level") + "}\n"},
      {"a million keys outside every group", RepeatedLines(text, size, "a=1\n", "")},
      {"a million keys in the board", RepeatedLines(text + "Board {\n", size, "a=1\n", "}\n")},
      {"well-formed levels, one after another", RepeatedLines("", size, text, "")},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    ASSERT_LE(shape.text.size(), size);
    ASSERT_GT(shape.text.size(), size - size / 64);
    const std::string path = levels::WriteHomeFile("docs/custom-levels/level.tsc", shape.text);
    ASSERT_EQ(path, CustomLevelsFolder() + "/level.tsc");
    EXPECT_EQ(Load(path, 1.0, 20.0), alone);
  }
}
