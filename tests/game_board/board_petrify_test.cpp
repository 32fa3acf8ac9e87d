// Petrification on the millisecond clock: the strict interval, the oldest group, the runes that
// never petrify, pauses and the one-second fade; and the stone debris.
#include "board_play_fixtures.h"

using namespace play;

namespace {

class BoardPetrify : public testing::Test {
 protected:
  // Each interval is 5000 ms, counted from SetUp; After moves the fake clock on.
  void SetUp() override {
    MakePlay();
    board->petrifyTime = 5000;
    board->lastPetrify = MilliSecs();
  }
  static void After(int ms) { headless::AdvanceClock(ms); }
};

TEST_F(BoardPetrify, SelectionStartsStrictlyAfterTheIntervalAndChoosesTheOldestGroup) {
  const int t0 = MilliSecs();
  // Put's last argument is the placement time; these three share the oldest time among the runes
  // that may petrify.
  for (int x : {1, 2, 3}) Put(x, 4, 1, t0 - 300);   // one block's runes
  Put(8, 8, 2, t0 - 299);                           // one millisecond younger
  // Rune 13 is older, but it never petrifies.
  Put(9, 9, 13, t0 - 900);                          // never petrifies
  Put(10, 10, 3, t0 - 900);                         // a spell lies on it
  // Rune 3 at (10, 10) is older still, but the bonus placed on its cell keeps it out.
  bonusManagerAlt->AddBonusExt(2, 10, 10, 0);

  // The elapsed time must exceed petrifyTime: 5000 ms does nothing, while 5001 ms marks every cell
  // of the oldest time and restarts the clock.
  After(5000);
  board->_checkForPetrify(0);
  EXPECT_EQ(board->petrifyRunning, 0);  // exactly the interval: not yet
  EXPECT_EQ(Count(board->petrifyMarks), 0);
  After(1);
  board->_checkForPetrify(0);
  EXPECT_EQ(board->petrifyRunning, 1);
  EXPECT_EQ(board->lastPetrify, MilliSecs());
  EXPECT_EQ(Count(board->petrifyMarks), 3);
  for (int x : {1, 2, 3}) EXPECT_EQ(board->petrifyMarks[x][4], 1);

  After(500);
  board->_checkForPetrify(0);
  // Progress is the fraction of a one-second fade, so 500 ms gives 0.5; the runes stay unchanged
  // until the fade ends.
  EXPECT_FLOAT_EQ(board->petrifyProgress, 0.5f);
  EXPECT_EQ(board->runeIds[1][4], 1);
  After(500);
  board->_checkForPetrify(0);
  // At 1000 ms each marked rune becomes its blockedId, Stone(1) = 21, and keeps its colour and
  // placement time.
  EXPECT_EQ(board->petrifyRunning, 0);
  for (int x : {1, 2, 3}) {
    EXPECT_EQ(board->runeIds[x][4], Stone(1));
    EXPECT_EQ(board->colours[x][4], 1);
    EXPECT_EQ(board->placedAt[x][4], t0 - 300);
  }
  EXPECT_EQ(board->runeIds[8][8], 2);
  EXPECT_EQ(board->petrifyMarks[1][4], 1);  // marks stay until the next selection
}

TEST_F(BoardPetrify, OnlyRunesThatNeverPetrifyRestartTheClockSilently) {
  // With only rune 13 on the board, a due selection restarts the clock but starts no fade and
  // marks nothing.
  Put(9, 9, 13, 5);
  After(5001);
  board->_checkForPetrify(0);
  EXPECT_EQ(board->petrifyRunning, 0);
  EXPECT_EQ(board->lastPetrify, MilliSecs());
  EXPECT_EQ(Count(board->petrifyMarks), 0);
}

TEST_F(BoardPetrify, PauseHoldsBackANewSelectionButARunningFadeCompletes) {
  Put(2, 2, 4, 10);
  After(6000);
  // An argument of 1 holds back a new selection; a fade that is already running still ends through
  // Update(1) one second later.
  board->_checkForPetrify(1);
  EXPECT_EQ(board->petrifyRunning, 0);
  board->_checkForPetrify(0);
  EXPECT_EQ(board->petrifyRunning, 1);
  After(1000);
  board->Update(1);
  EXPECT_EQ(board->runeIds[2][2], Stone(4));
}

TEST_F(BoardPetrify, ALevelWithoutAPositiveIntervalNeverPetrifies) {
  for (int interval : {0, -1000}) {
    // With an interval of 0 or below no fade ever starts, however much time passes.
    MakePlay();
    board->petrifyTime = interval;
    Put(2, 2, 4, 10);
    for (int step = 0; step < 5; ++step) {
      After(2000);
      board->_checkForPetrify(0);
      EXPECT_EQ(board->petrifyRunning, 0) << interval;
    }
    EXPECT_EQ(board->runeIds[2][2], 4);
  }
}

TEST_F(BoardPetrify, ShortIntervalRestartsTheFadeBeforeItEnds) {
  board->petrifyTime = 600;
  Put(2, 2, 4, 10);
  for (int step = 0; step < 6; ++step) {
    // With a 600 ms interval a new selection comes every 601 ms and restarts the fade at progress
    // 0, so the one-second fade never ends and the rune stays 4.
    After(601);
    board->_checkForPetrify(0);
    EXPECT_EQ(board->petrifyRunning, 1);
    EXPECT_FLOAT_EQ(board->petrifyProgress, 0.0f);
  }
  EXPECT_EQ(board->runeIds[2][2], 4);
}

TEST_F(BoardPetrify, ASelectionWithoutCandidatesLeavesARunningFadeAsItWas) {
  board->petrifyTime = 600;
  Put(2, 2, 4, 10);
  After(601);
  board->_checkForPetrify(0);
  After(300);
  board->_checkForPetrify(0);
  ASSERT_EQ(board->petrifyRunning, 1);
  ASSERT_FLOAT_EQ(board->petrifyProgress, 0.3f);
  board->runeIds[2][2] = 0;  // cleared by a match during the fade
  // With its only marked rune gone, the next due selection finds no candidate; it restarts the
  // clock but neither stops the fade nor moves its progress.
  After(301);
  board->_checkForPetrify(0);
  EXPECT_EQ(board->lastPetrify, MilliSecs());  // the clock restarts
  EXPECT_EQ(board->petrifyRunning, 1);
  EXPECT_FLOAT_EQ(board->petrifyProgress, 0.3f);
}

TEST_F(BoardPetrify, FadeConvertsWhatLiesInTheMarkedCellsAtItsEnd) {
  Put(2, 2, 4, 10);
  Put(3, 2, 4, 10);
  After(5001);
  board->_checkForPetrify(0);
  board->runeIds[2][2] = 0;  // cleared by a match during the fade
  board->colours[2][2] = 0;
  After(300);
  // Conversion reads the cells at the fade's end: rune 5, placed into marked (2, 2), becomes
  // Stone(5), and the emptied (3, 2) stays empty.
  Put(2, 2, 5, MilliSecs());  // placed into the marked cell during the fade
  board->runeIds[3][2] = 0;
  After(700);
  board->_checkForPetrify(0);
  EXPECT_EQ(board->runeIds[2][2], Stone(5));
  EXPECT_EQ(board->colours[2][2], 5);
  EXPECT_EQ(board->runeIds[3][2], 0);
}

TEST_F(BoardPetrify, StonesAreChosenAgainAndTurnIntoTheirOwnBlockedRune) {
  // A stone is a candidate too, and its blockedId is itself, so it stays Stone(3).
  Put(2, 2, Stone(3), 10);
  After(5001);
  board->_checkForPetrify(0);
  EXPECT_EQ(board->petrifyMarks[2][2], 1);
  After(1000);
  board->_checkForPetrify(0);
  EXPECT_EQ(board->runeIds[2][2], Stone(3));
}

TEST_F(BoardPetrify, TwelveStoneChipsStartJustInsideTheCellWithTheirVelocities) {
  MakePlay();
  board->originX = 100;
  board->originY = 50;
  for (int cs : {32, 40}) {
    stonesList->Clear();
    board->cellSize = cs;
    ImagePtr chip = LoadImage(CreatePixmap(8, 6), 0);
    Depetrify(2, 3, chip);
    ASSERT_EQ(stonesList->Count(), 12);
    // The cell at column 2, row 3 starts at (100 + 2cs, 50 + 3cs); chips sit half the 8 x 6 image
    // (4, 3) in from the cell's edges and integer thirds. For 32 pixels third = 10, so chip 3
    // starts at x = 164 + 10 + 4 = 178.
    const int L = 100 + 2 * cs, T = 50 + 3 * cs, w = 4, h = 3;
    const int third = cs / 3, two = (2 * cs) / 3;
    const float table[12][4] = {
        {float(L + w), float(T + h), -0.04f, -0.04f},
        {float(L + cs - w), float(T + h), 0.04f, -0.04f},
        {float(L + third + w), float(T + h), -0.04f, -0.08f},
        {float(L + two - w), float(T + h), 0.04f, -0.08f},
        {float(L + w), float(T + third + h), -0.06f, -0.02f},
        {float(L + w), float(T + two + h), -0.06f, -0.01f},
        {float(L + cs - w), float(T + third + h), 0.06f, -0.02f},
        {float(L + cs - w), float(T + two + h), 0.06f, -0.01f},
        {float(L + w), float(T + cs - h), -0.04f, 0.0f},
        {float(L + cs - w), float(T + cs - h), 0.04f, 0.0f},
        {float(L + third + w), float(T + cs - h), -0.02f, 0.0f},
        {float(L + two - w), float(T + cs - h), 0.02f, 0.0f},
    };
    int k = 0;
    for (const StoneEntityPtr& s : *stonesList) {
      EXPECT_EQ(s->x, table[k][0]) << "chip " << k + 1;
      EXPECT_EQ(s->y, table[k][1]) << "chip " << k + 1;
      // Velocities are compared within a tolerance, and lifetimes only within 500..2000 ms.
      EXPECT_NEAR(s->vx, table[k][2], 0.01f);
      EXPECT_NEAR(s->vy, table[k][3], 0.005f);
      EXPECT_GE(s->lifeMs, 500.0f);
      EXPECT_LE(s->lifeMs, 2000.0f);
      EXPECT_EQ(s->image, chip);
      ++k;
    }
  }
}

TEST_F(BoardPetrify, AStoneChipFallsSpinsFadesAfterHalfItsLifeAndLeavesAfterItsEnd) {
  MakePlay();
  pieces::OpenScreen();
  TStoneEntity::Create(200, 100, 0.05f, -0.1f, nullptr);
  StoneEntityPtr chip = stonesList->First();
  chip->lifeMs = 1000.0f;
  headless::AdvanceClock(200);
  chip->Update();
  // After 200 ms the chip has moved by its starting velocity times the age, to (210, 80); vy has
  // grown by 2e-6 per ms to -0.0996, and the angle by 0.2 per ms to 40, which is also the current
  // rotation.
  EXPECT_FLOAT_EQ(chip->drawX, 200.0f + 0.05f * 200.0f);
  EXPECT_FLOAT_EQ(chip->drawY, 100.0f - 0.1f * 200.0f);
  EXPECT_FLOAT_EQ(chip->vy, -0.1f + 2e-6f * 200.0f);
  EXPECT_FLOAT_EQ(chip->angle, 0.2f * 200.0f);
  EXPECT_FLOAT_EQ(GetRotation(), chip->angle);
  // Alpha stays 1 up to half of the 1000 ms life, then falls linearly to 0 at 1000 ms (0.5 at
  // 750); the chip leaves the list once its age passes its life.
  const struct {
    int age;
    float alpha;
    bool kept;
  } steps[] = {{500, 1.0f, true}, {750, 0.5f, true}, {1000, 0.0f, true}, {1001, 0.0f, false}};
  int age = 200;
  for (const auto& step : steps) {
    headless::AdvanceClock(step.age - age);
    age = step.age;
    chip->Update();
    EXPECT_NEAR(GetAlpha(), step.alpha, 0.003f) << step.age;
    EXPECT_EQ(stonesList->Contains(chip), step.kept) << step.age;
  }
  TStoneEntity::Create(1, 1, 0, 0, nullptr);
  // After UpdateAll the rotation and alpha are back at 0 and 1.
  TStoneEntity::UpdateAll();
  EXPECT_EQ(GetRotation(), 0.0f);
  EXPECT_EQ(GetAlpha(), 1.0f);
}

}  // namespace
