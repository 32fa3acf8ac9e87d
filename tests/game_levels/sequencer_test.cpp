// The quest's level sequence: the range of valid entries, the extra entry -1, setting up board
// levels, puzzles and ring games, and the voice clip picked for a level index.
#include "levels_fixtures.h"

#include <climits>

namespace {

// Every test gets fresh singletons from SetUp, so the sequencer, board and level state that one
// test sets does not reach the next.
class Sequencer : public testing::Test {
 protected:
  void SetUp() override { levels::MakeSingletons(); }

  // A sequence file made in code, as Start leaves it.
  void UseSequence(const std::string& text, int32_t first, int32_t last, int32_t current) {
    // Setting the fields directly skips Start, so no quest file in the bundle is read.
    sequencer->tsc = levels::Store(text);
    sequencer->firstLevel = first;
    sequencer->lastLevel = last;
    sequencer->currentLevel = current;
  }
};

// Entries 1 to 4 cover each Type: 1 a board level, 2 a puzzle, 3 a ring game and 4 one with no
// game. Level20 is the last index, and LevelA is what index -1 reads when -1 lies inside the
// range.
const std::string kSequence =
    "Sequence {\n  FirstLevel = 1\n  LastLevel = 20\n"
    "  Level1 {\n    FileName = \"level_02.tsc\"\n    Type = 1\n  }\n"
    "  Level2 {\n    FileName = \"puzzle-01.tsc\"\n    Type = 2\n  }\n"
    "  Level3 {\n    FileName = \"ring-01.tsc\"\n    Type = 3\n  }\n"
    "  Level4 {\n    FileName = \"odd.tsc\"\n    Type = 4\n  }\n"
    "  Level20 {\n    FileName = \"last.tsc\"\n    Type = 1\n  }\n"
    "  LevelA {\n    FileName = \"extra.tsc\"\n    Type = 3\n  }\n}\n";

// With first 1 and last 20, index 20 is read and 21 is not. Indices 0 and -1 lie below the first
// index, so Get fails without touching fileName, yet levelExists still reports 1; here levelExists
// is 0 only past lastLevel. With first -1, index -1 is an entry and reads LevelA.
TEST_F(Sequencer, OnlyIndicesInsideTheRangeAreEntries) {
  struct Case {
    int32_t first;
    int32_t index;
    int32_t got;
    std::string fileName;  // after Get ("keep" when unchanged)
    int32_t exists;
  };
  for (const Case& c : {Case{1, 20, 1, "last.tsc", 1}, Case{1, 21, 0, "keep", 0},
                        Case{1, 0, 0, "keep", 1}, Case{0, -1, 0, "keep", 1},
                        Case{-1, -1, 1, "extra.tsc", 1}}) {
    UseSequence(kSequence, c.first, 20, c.index);
    // A marker name shows whether Get wrote fileName at all.
    sequencer->fileName = S("keep");
    levels::Output([&] { EXPECT_EQ(sequencer->Get(), c.got) << "index " << c.index; });
    EXPECT_EQ(ToUtf8(sequencer->fileName), c.fileName) << "index " << c.index;
    EXPECT_EQ(sequencer->levelExists(), c.exists) << "index " << c.index;
  }
  // setupLevel fails like Get on index 0, which is below the first. nextLevel steps 19 to 20 and
  // reports an entry, then steps to 21 and reports none, leaving the index past the range.
  UseSequence(kSequence, 1, 20, 0);
  EXPECT_EQ(sequencer->setupLevel(), 0);
  UseSequence(kSequence, 1, 20, 19);
  EXPECT_EQ(sequencer->nextLevel(), 1);
  EXPECT_EQ(sequencer->nextLevel(), 0);
  EXPECT_EQ(sequencer->currentLevel, 21);
}

// Type 2 hands the file to the puzzle and type 3 to the ring game, each returning 1. levelType
// records the type even for 4, which leaves the level's file empty.
TEST_F(Sequencer, EachEntryTypeSetsUpItsGame) {
  UseSequence(kSequence, 1, 20, 2);
  EXPECT_EQ(sequencer->setupLevel(), 1);
  EXPECT_EQ(ToUtf8(puzzle->fileName), "puzzle-01.tsc");
  EXPECT_EQ(sequencer->levelType, 2);

  sequencer->currentLevel = 3;
  EXPECT_EQ(sequencer->setupLevel(), 1);
  EXPECT_EQ(ToUtf8(ringGame->fileName), "ring-01.tsc");

  sequencer->currentLevel = 4;
  EXPECT_EQ(sequencer->setupLevel(), 1) << "an unknown type prepares nothing but is an entry";
  EXPECT_TRUE(level->fileName.empty());
  EXPECT_EQ(sequencer->levelType, 4);
}

// The board is dirtied first so that setupLevel can be seen clearing it before loading
// level_02.tsc. No missing-key message may be printed during the load.
TEST_F(Sequencer, ABoardEntryClearsTheBoardAndLoadsItsLevel) {
  UseSequence(kSequence, 1, 20, 1);
  board->gameOver = 1;
  board->runeIds[7][7] = 5;
  board->usable[14][14] = 0;
  gameState = 1;
  const std::string printed = levels::Output([] { EXPECT_EQ(sequencer->setupLevel(), 1); });

  EXPECT_EQ(printed.find("does not exist"), std::string::npos) << printed;
  EXPECT_EQ(board->gameOver, 0);
  EXPECT_EQ(board->runeIds[7][7], 0);
  EXPECT_EQ(ToUtf8(level->fileName), "level_02.tsc");
  EXPECT_EQ(level->levelNumber, 2);
  EXPECT_EQ(level->goalType, 1) << "a story level takes its goal from its file";
  EXPECT_NE(level->background, nullptr);
  EXPECT_NE(level->music, nullptr);
}

// Start with 3 keeps that index and reads FirstLevel and LastLevel from the shipped quest, whose
// third entry is a board level.
TEST_F(Sequencer, StartReadsTheShippedQuest) {
  sequencer->Start(3);
  EXPECT_EQ(sequencer->currentLevel, 3);
  EXPECT_EQ(sequencer->firstLevel, 1);
  EXPECT_GE(sequencer->lastLevel, sequencer->firstLevel);
  ASSERT_EQ(sequencer->Get(), 1);
  EXPECT_EQ(sequencer->levelType, 1);
  EXPECT_FALSE(sequencer->fileName.empty());
}

TEST_F(Sequencer, WithoutASequenceFileOnlyIndexZeroIsAnEmptyEntry) {
  // A folder that does not exist leaves Start with no sequence file, so lastLevel falls to 0.
  // Index 0 still counts as an entry, with type 0 and no file name.
  bundleDir = test_support::TempHome() + "/nothing/";
  const std::string printed = levels::Output([] { sequencer->Start(0); });
  EXPECT_NE(printed.find("The key Sequence::FirstLevel does not exist"), std::string::npos);
  EXPECT_EQ(sequencer->lastLevel, 0);
  levels::Output([] { EXPECT_EQ(sequencer->setupLevel(), 1); });
  EXPECT_EQ(sequencer->levelType, 0);
  EXPECT_TRUE(sequencer->fileName.empty());
}

TEST_F(Sequencer, EveryVoiceClipIndexNamesOneOfTheFiveClips) {
  struct Case {
    int32_t index;
    int32_t clip;
  };
  // The expected clips run 8 to 12 in a cycle of five, with index 0 giving 10 and 3 wrapping to 8.
  // Negative indices continue the cycle (-1 gives 9, -3 gives 12), and INT_MAX and INT_MIN must
  // both land on 12 without overflowing.
  for (const Case& c : {Case{0, 10}, Case{1, 11}, Case{2, 12}, Case{3, 8}, Case{7, 12},
                        Case{-1, 9}, Case{-2, 8}, Case{-3, 12}, Case{-7, 8},
                        Case{INT_MAX, 12}, Case{INT_MIN, 12}})
    EXPECT_EQ(LevelVoiceClip(c.index), c.clip) << "index " << c.index;
}

}  // namespace
