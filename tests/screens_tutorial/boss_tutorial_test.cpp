// The boss tutorial: its animation cycle frame by frame (runes appearing 16 frames apart,
// sparkle in lockstep, the comet burst, fade-out, reset), long frames that jump phases, the
// drawing alphas, and the screen with and without its fades, music and close.
#include "platform/common/errors.h"
#include "platform/numbers/random_numbers.h"
#include "tutorial_fixtures.h"

namespace tutorial_test {
namespace {

// Every test here starts with demoPhase at 1, the state in which the comet burst is still to come.
// The burst test sees it drop to 0 once the burst has fired, and the cycle test sees it set to 1
// again on reset.
class BossTutorial : public TutorialRun {
 protected:
  void SetUp() override {
    TutorialRun::SetUp();
    tutorial->demoPhase = 1;
  }
};

// The fixture leaves delta at 1, so each update2 call is one frame. The loop stops at the first
// frame where the clock in bossValues[15] falls from a positive value to 0. Runes are cleared
// every frame, so sparks only ever holds the sparkle of the current frame.
TEST_F(BossTutorial, CycleAppearsSparklesBurstsFadesAndResetsOnItsFrames) {
  TTutorial& t = *tutorial;
  std::array<int, 16> firstStep{};
  int sparkleFrom = 0, sparkleFrames = 0, burstFrame = 0, pastThree = 0, resetFrame = 0;
  for (int frame = 1; frame <= 560 && resetFrame == 0; ++frame) {
    Runes()->Clear();
    // The comet count before the update lets a burst show up as an increase in that frame.
    const size_t comets = static_cast<size_t>(cometList->Count());
    const float clockBefore = t.bossValues[15];
    t.update2();
    for (int k = 0; k < 16; ++k)
      if (firstStep[k] == 0 && t.bossValues[k] > 0.0f) firstStep[k] = frame;
    // While the sparkle runs, each frame gives 24 sparks and all sixteen levels are equal to the
    // clock.
    if (!Runes()->sparks.empty()) {
      EXPECT_EQ(Runes()->sparks.size(), 24u) << frame;
      for (int k = 0; k < 15; ++k) EXPECT_EQ(t.bossValues[k], t.bossValues[15]) << frame;
      if (sparkleFrom == 0) sparkleFrom = frame;
      ++sparkleFrames;
    }
    if (static_cast<size_t>(cometList->Count()) > comets) {
      EXPECT_EQ(burstFrame, 0) << "one burst a cycle";
      burstFrame = frame;
      EXPECT_EQ(static_cast<size_t>(cometList->Count()) - comets, 14u);
    }
    if (pastThree == 0 && t.bossValues[15] > 3.0f) pastThree = frame;
    if (clockBefore > 0.0f && t.bossValues[15] == 0.0f) resetFrame = frame;
  }
  // Rune k first turns positive at frame 1 + 16k, so the clock (rune 15) starts at frame 241. The
  // long-frame cases imply a rise of 0.015 per unit of delta. Traced: by frame 307 the clock has
  // risen 67 times, about 1.005, and the sparkle starts. At frame 374 it passes 2 (134 × 0.015 =
  // 2.01), the sparkle ends and the burst fires. Frame 440 is about 3, and frame 540 is about 4.5,
  // where the reset comes.
  for (int k = 0; k < 16; ++k) EXPECT_EQ(firstStep[k], 1 + 16 * k) << "rune " << k;
  EXPECT_EQ(sparkleFrom, 307);
  EXPECT_EQ(sparkleFrames, 67);
  EXPECT_EQ(burstFrame, 374);
  EXPECT_EQ(pastThree, 440);
  EXPECT_EQ(resetFrame, 540);
  EXPECT_EQ(t.demoPhase, 1) << "the burst armed again";
  for (float v : t.bossValues) EXPECT_EQ(v, 0.0f);
}

TEST_F(BossTutorial, BurstSendsFourteenCometsOfOneShadeTowardTheBottom) {
  TTutorial& t = *tutorial;
  // At 1.99 a single update2 step takes the levels past 2, so this one call fires the burst.
  t.bossValues.fill(1.99f);
  SeedRnd(99);
  t.update2();
  ASSERT_EQ(cometList->Count(), 14);
  EXPECT_EQ(t.demoPhase, 0);
  std::vector<std::pair<int, int>> starts;
  // The start points are six columns (x 299 to 499, 40 apart) on rows 234 and 274, plus two at x
  // 379. That gives 12 + 2 = 14 comets.
  for (int x = 299; x <= 499; x += 40) {
    starts.push_back({x, 234});
    starts.push_back({x, 274});
  }
  starts.push_back({379, 154});
  starts.push_back({379, 194});
  // The same draws again: the sparkle's none (recorded), then per comet y before x.
  SeedRnd(99);
  size_t i = 0;
  for (const CometPtr& c : *cometList) {
    const auto [x, y] = starts[i++];
    const int controlY = Rand(200, 500);
    const int controlX = Rand(150, 350);
    SCOPED_TRACE(i);
    EXPECT_EQ(c->startX, x);
    EXPECT_EQ(c->startY, y);
    EXPECT_EQ(c->endX, 390);
    EXPECT_EQ(c->endY, 495);
    EXPECT_EQ(c->controlX, controlX);
    EXPECT_EQ(c->controlY, controlY);
    // The speed is measured to (400, 500), not to the end point (390, 495).
    EXPECT_EQ(c->speed, ExpectedSpeed(x, y, 400, 500));
    // The fixture answers colour × 100 + component × 10 + earlier reads. So 510, 520 and 530 are
    // the first reads of components 1 to 3 for colour 5, shared by every comet.
    EXPECT_EQ(c->red, 510);
    EXPECT_EQ(c->green, 520);
    EXPECT_EQ(c->blue, 530);
  }
  EXPECT_EQ(Runes()->asked.size(), 3u) << "the colour is read once";
}

TEST_F(BossTutorial, LongFramesStillBurstOnceAndMayResetInTheSameFrame) {
  struct Case {
    float before;
    double delta;
    int sparks;
    int comets;
    float after;
  };
  const Case cases[] = {
      {1.9f, 100.0, 0, 14, 3.4f},  // past 3 in one step: the burst still comes
      {1.9f, 200.0, 0, 14, 0.0f},  // past 4.5: burst and reset together
      {0.9f, 100.0, 0, 0, 2.4f},   // 0.9 to 2.4 skips the sparkle (burst already spent)
  };
  for (const Case& c : cases) {
    // A fresh scene for each case, so no comets, levels or phase carry over from the case before.
    MakeTutorialScene();
    TTutorial& t = *tutorial;
    // Only the cases that expect comets arm the burst. In the third case the burst is already
    // spent, so the jump past 2 adds nothing.
    t.demoPhase = c.comets > 0 ? 1 : 0;
    t.bossValues.fill(c.before);
    delta = c.delta;
    t.update2();
    SCOPED_TRACE(c.before);
    // Every case ends its step beyond the sparkle's span, so none of them sparkles.
    EXPECT_EQ(static_cast<int>(Runes()->sparks.size()), c.sparks);
    EXPECT_EQ(cometList->Count(), c.comets);
    EXPECT_FLOAT_EQ(t.bossValues[15], c.after);
    if (c.after == 0.0f) {
      EXPECT_EQ(t.demoPhase, 1);
    }
  }
}

TEST_F(BossTutorial, DrawsTheBossAndRunesAtTheirLevelsThenFadingAsThreeMinusLevel) {
  TTutorial& t = *tutorial;
  t.extraImage = SolidImage(80, 80, Argb(255, 250, 0, 0));
  // With every level zeroed except rune 0, rune 0 is drawn at alpha 0.6 and rune 1 at alpha 0.
  t.bossValues = {};
  t.bossValues[0] = 0.6f;
  t.draw2();
  ASSERT_EQ(Runes()->drawn.size(), 16u);
  EXPECT_EQ(Runes()->drawn[0].x, 280.0f);
  EXPECT_EQ(Runes()->drawn[15].y, 335);
  EXPECT_FLOAT_EQ(Runes()->drawn[0].alpha, 0.6f);
  EXPECT_FLOAT_EQ(Runes()->drawn[1].alpha, 0.0f);
  EXPECT_EQ(ScreenPixel(400, 250), Argb(255, 250, 0, 0)) << "the boss opaque";

  Runes()->Clear();
  // Above 2 the alpha is 3 minus the level: 2.5 gives 0.5 and 2.75 gives 0.25.
  t.bossValues.fill(2.5f);
  t.bossValues[3] = 2.75f;
  t.draw2();
  EXPECT_FLOAT_EQ(Runes()->drawn[0].alpha, 0.5f);
  EXPECT_FLOAT_EQ(Runes()->drawn[3].alpha, 0.25f);
}

TEST_F(BossTutorial, FromANewQuestFadesPlaysHelpMusicAndRestoresTheCellSize) {
  // A comet from the game is added beforehand, so that its removal on entry shows up in the first
  // recorded frame.
  TCometEmiter::start(10, 10, 20, 20, 15, 15, 0.01f, -6, 6, -6, 6, 0.8f);
  std::vector<int> comets, cellSizes;
  std::vector<bool> music;
  headless::SetFrameCallback([&](int) {
    comets.push_back(cometList->Count());
    cellSizes.push_back(board->cellSize);
    music.push_back(HelpMusicPlays());
  });
  headless::KeyPressAt(At(1), 27);
  EXPECT_EQ(tutorial->show2(0), 0);
  // 15 frames of fade-in, the one page frame in which Escape is read, then 15 frames of fade-out.
  EXPECT_EQ(Shown(), 15 + 1 + 15);
  EXPECT_EQ(comets.front(), 0) << "the game's comets removed on entry";
  for (int size : cellSizes) EXPECT_EQ(size, 40);
  EXPECT_TRUE(music.front());
  EXPECT_FALSE(HelpMusicPlays());
  EXPECT_TRUE(HelpSong());
  EXPECT_EQ(board->cellSize, 32);
  EXPECT_TRUE(tutorial->extraImage) << "the pictures stay loaded";
}

// One Escape leaves it; another, or a P, pressed as it fades out goes with it and does not
// reach the level that follows.
TEST_F(BossTutorial, KeysItDidNotReadGoWithIt) {
  headless::KeyPressAt(At(1), KEY_ESCAPE);
  // The fade-in takes 15 frames, the page one: these come as it fades out.
  headless::KeyPressAt(At(20), KEY_ESCAPE);
  headless::KeyPressAt(At(22), KEY_P);
  EXPECT_EQ(tutorial->show2(0), 0);
  EXPECT_EQ(Shown(), 15 + 1 + 15);
  EXPECT_EQ(KeyHit(KEY_ESCAPE), 0);
  EXPECT_EQ(KeyHit(KEY_P), 0);
}

TEST_F(BossTutorial, OverALevelNoFadeAndAClickOnPlayLeavesWithoutASound) {
  // Over a level, only the level music stream should be heard; its constant sound level is 10.
  level->music = LevelMusic(10);
  // (433, 593) is the bottom-right corner of the play button's zone, which counts as on the
  // button. The click given at frame 2 is seen in frame 3 and ends the loop, which is why three
  // frames are shown.
  headless::MouseMoveAt(At(1), 433, 593);
  headless::MouseClickAt(At(2), 1);
  EXPECT_EQ(tutorial->show2(1), 0);
  EXPECT_EQ(Shown(), 3);
  EXPECT_FALSE(HelpSong());
  EXPECT_EQ(app_test::MixedLevel(), 10) << "the level music alone, no click";
}

TEST_F(BossTutorial, CloseRequestEndsTheProgramAfterTheFadeOutAndCellSizeRestore) {
  // The close request comes at frame 20. The loop ends after frame 21, and then the full fade-out
  // runs before ProgramEnded is thrown. The cell size is restored and the help music stopped
  // before the throw.
  headless::CloseRequestAt(At(20));
  EXPECT_THROW(tutorial->show2(0), ProgramEnded);
  EXPECT_EQ(Shown(), 21 + 15);
  EXPECT_EQ(board->cellSize, 32);
  EXPECT_FALSE(HelpMusicPlays());
  EXPECT_TRUE(HelpSong());
}

}  // namespace
}  // namespace tutorial_test
