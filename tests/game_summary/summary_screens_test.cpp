/*
 * Tests for drawing the end-of-level summary on an 800x600 screen made of plain coloured images,
 * so that each piece of the scene can be told apart by the colour of a pixel. The fixture loads
 * the scroll pieces, the door tiles and the new-best caption, then starts the summary. Each test
 * sets the phase, opening and fade fields by hand and calls summaryDisplay (quest) or
 * summaryDisplayET (endless and time attack). It then reads back screen pixels, counts dark ink
 * pixels in rectangles, or counts the sparks made. The helpers summaryRowShown, questSummaryRows
 * and endlessSummaryRows are checked directly, without drawing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/levels/summary_screens.h"
#include "game/levels/level_timer.h"
#include "platform/video/graphics.h"
#include "platform/video/pictures/pixmap.h"
#include "summary_fixtures.h"
#include "support/game_fixtures.h"
#include "toolkit/container.h"

namespace {

using summary_test::SummaryTest;

using test_support::Argb;
using test_support::Blue;
using test_support::Green;
using test_support::Red;
using test_support::ScreenPixel;
using test_support::SolidImage;

// Each colour is distinct, so Near can tell which piece covers a pixel; kBackdrop is the clear
// colour that untouched pixels keep.
constexpr uint32_t kBackdrop = Argb(255, 30, 30, 140);
constexpr uint32_t kParchment = Argb(255, 230, 210, 160);
constexpr uint32_t kRoller = Argb(255, 120, 70, 20);
constexpr uint32_t kLeftDoor = Argb(255, 200, 40, 40);
constexpr uint32_t kRightDoor = Argb(255, 40, 200, 40);
constexpr uint32_t kNewBest = Argb(255, 250, 250, 0);

// Compares only the red, green and blue channels and ignores alpha; for example (250,250,0) and
// (247,252,3) count as near under the default tolerance of 4.
bool Near(uint32_t a, uint32_t b, int tolerance = 4) {
  return std::abs(Red(a) - Red(b)) <= tolerance && std::abs(Green(a) - Green(b)) <= tolerance &&
         std::abs(Blue(a) - Blue(b)) <= tolerance;
}

// Pixels of black ink (text) inside the rectangle.
int InkIn(int x, int y, int w, int h) {
  // Ink is any pixel with all three channels below 60; none of the fixture colours qualify, since
  // each has at least one channel of 120 or more, so only drawn text counts.
  PixmapPtr p = GrabPixmap(x, y, w, h);
  int ink = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const uint32_t c = p->Get(i, j);
      if (Red(c) < 60 && Green(c) < 60 && Blue(c) < 60) ++ink;
    }
  return ink;
}

// The summary drawn on a screen made in code: plain coloured scroll pieces and door tiles, the
// default font for the texts.
class SummaryScreens : public SummaryTest {
 protected:
  void SetUp() override {
    SummaryTest::SetUp();
    ASSERT_TRUE(Graphics(800, 600, 0) != nullptr);
    data = std::make_shared<TContainer>();
    ImagePtr top = SolidImage(350, 70, kRoller);
    SetImageHandle(top, 175, 55);
    ImagePtr middle = SolidImage(330, 320, kParchment);
    MidHandleImage(middle);
    ImagePtr bottom = SolidImage(350, 60, kRoller);
    SetImageHandle(bottom, 175, 0);
    data->Add(top, kScrollTopRoller);
    data->Add(middle, kScrollParchment);
    data->Add(bottom, kScrollBottomRoller);
    // Widths 256, 128 and 16 sum to 400, and heights 512 and 88 sum to 600, so each door's six
    // tiles span one half of the 800x600 screen.
    for (int tile = 0; tile < 6; ++tile) {
      const int w = tile % 3 == 0 ? 256 : tile % 3 == 1 ? 128 : 16;
      const int h = tile < 3 ? 512 : 88;
      lv().doorsImages[0][tile] = SolidImage(w, h, kLeftDoor);
      lv().doorsImages[1][tile] = SolidImage(w, h, kRightDoor);
    }
    lv().newHiscoreImage = SolidImage(300, 50, kNewBest);
    MidHandleImage(lv().newHiscoreImage);
    timeManager = std::make_shared<TTimeManager>();
    lv().startSummary();
  }

  // Clears to kBackdrop after resetting the drawing state, so any pixel the summary leaves alone
  // reads back as the backdrop.
  void Backdrop() {
    ResetDrawingState();
    SetClsColor(Red(kBackdrop), Green(kBackdrop), Blue(kBackdrop));
    Cls();
  }

  // The scroll fully open in the transfer, rollers shown.
  void OpenScroll() {
    // Opening 155 is the largest value the row test walks through, where every row is shown;
    // doorsOffset 400 is the fully closed case of the door test.
    lv().summaryPhase = 7;
    lv().scrollOpening = 155.0f;
    lv().scrollAlpha = 1.0f;
    lv().doorsOffset = 400.0f;
  }

  void ExpectRowsWritten(bool written) {
    // These are the eight row heights from the row tables; the 150x22 box at x 285 covers each
    // label, and written means more than 20 ink pixels.
    for (int y : {175, 225, 258, 291, 324, 357, 390, 430}) {
      SCOPED_TRACE(y);
      if (written) {
        EXPECT_GT(InkIn(285, y, 150, 22), 20);
      } else {
        EXPECT_EQ(InkIn(285, y, 150, 22), 0);
      }
    }
  }
};

TEST_F(SummaryScreens, RowsComeInAsTheScrollOpens) {
  // Each entry is the smallest integer opening at which the row passes. The values fit a band of
  // 250 − v < y < 310 + v; for example, y 324 first passes at v 15, since 310 + 15 > 324.
  const std::map<int, int> firstOpening = {{258, 0},  {291, 0},  {324, 15},  {225, 26},
                                           {357, 48}, {175, 76}, {390, 81}, {430, 121}};
  for (auto [y, opening] : firstOpening) {
    SCOPED_TRACE(y);
    int first = -1;
    for (int v = 0; v <= 155 && first < 0; ++v)
      if (summaryRowShown(y, static_cast<float>(v))) first = v;
    EXPECT_EQ(first, opening);
    // Once a row is shown it stays shown for every larger opening up to 155.
    for (int v = first; v <= 155; ++v) EXPECT_TRUE(summaryRowShown(y, static_cast<float>(v)));
  }
  // The band test at a closed scroll: strictly between 250 and 310.
  struct Case {
    int y;
    bool shown;
  };
  // Both edges of the band are strict, so 250 and 310 fail while 251 and 309 pass.
  for (Case c : std::vector<Case>{{250, false}, {251, true}, {309, true}, {310, false}})
    EXPECT_EQ(summaryRowShown(c.y, 0.0f), c.shown) << c.y;
  // Fully open: 95 < y < 465.
  for (Case c : std::vector<Case>{{95, false}, {96, true}, {464, true}, {465, false}})
    EXPECT_EQ(summaryRowShown(c.y, 155.0f), c.shown) << c.y;
}

TEST_F(SummaryScreens, TheQuestAndTheEndlessScrollsListTheirFigures) {
  // This local manager shadows the fixture's lv() accessor; the row builders get it directly.
  TLevelManager lv;
  lv.matches = 14;
  lv.combos = 3;
  lv.spellsCast = 2;
  lv.receivedSpells = 5;
  lv.bonusPoints = 175;
  lv.totalShown = 12850;
  struct Expected {
    int y;
    const char* label;
    const char* value;
  };
  // 125 seconds gives 2:05; in the endless table, 3725 seconds is 1 hour, 2 minutes and 5 seconds,
  // so it reads 1:02:05.
  const std::vector<Expected> quest = {
      {175, "Well done!", ""},         {225, "Matches:", "14"},
      {258, "Combos:", "3"},           {291, "Spells cast:", "2"},
      {324, "Time:", "2:05"},          {357, "Bonus points:", "175"},
      {390, "Total points:", "12850"}, {430, "Click to continue", ""},
  };
  const std::vector<Expected> endless = {
      {175, "Well done!", ""},         {225, "Received spells:", "5"},
      {258, "Used blocks", "61"},      {291, "Time:", "1:02:05"},
      {324, "Bonus points:", "175"},   {357, "Total points:", "12850"},
      {390, "Best result:", "9000"},   {430, "Click to continue", ""},
  };
  const auto q = questSummaryRows(lv, 125);
  // The last three arguments become the time, the "Used blocks" value (written without a colon)
  // and the best result.
  const auto e = endlessSummaryRows(lv, 3725, 61, 9000);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(q[i].y, quest[i].y);
    EXPECT_EQ(q[i].label, S(quest[i].label));
    EXPECT_EQ(q[i].value, S(quest[i].value));
    EXPECT_EQ(e[i].y, endless[i].y);
    EXPECT_EQ(e[i].label, S(endless[i].label));
    EXPECT_EQ(e[i].value, S(endless[i].value));
    // Only the heading and the footer are centred, and they use their own fonts; every other row
    // uses the row font.
    const bool edge = i == 0 || i == 7;
    EXPECT_EQ(q[i].centred, edge);
    EXPECT_EQ(e[i].centred, edge);
    const int font = i == 0 ? kSummaryHeadingFont : i == 7 ? kSummaryFooterFont : kSummaryRowFont;
    EXPECT_EQ(q[i].fontId, font);
    EXPECT_EQ(e[i].fontId, q[i].fontId);
  }
}

TEST_F(SummaryScreens, TheOpenScrollShowsItsTextsForTheQuestAndTheEndlessModes) {
  lv().matches = 14;
  lv().totalShown = 12850;
  timeManager->elapsed = 125400;
  for (int mode = 0; mode < 2; ++mode) {
    SCOPED_TRACE(mode == 0 ? "quest" : "endless");
    Backdrop();
    OpenScroll();
    if (mode == 0) {
      lv().summaryDisplay();
    } else {
      lv().summaryDisplayET(125, 61, 9000);
    }
    // The door points at x 100 and x 700 lie outside the scroll, where the closed doors show
    // through.
    EXPECT_TRUE(Near(ScreenPixel(250, 200), kParchment));
    EXPECT_TRUE(Near(ScreenPixel(250, 420), kParchment));
    EXPECT_TRUE(Near(ScreenPixel(400, 140), kRoller));  // the top roller over the band's upper edge
    EXPECT_TRUE(Near(ScreenPixel(400, 460), kRoller));
    EXPECT_TRUE(Near(ScreenPixel(100, 300), kLeftDoor));
    EXPECT_TRUE(Near(ScreenPixel(700, 300), kRightDoor));
    ExpectRowsWritten(true);
    // The value column starts near x 445, and every figure row has ink there.
    for (int y : {225, 258, 291, 324, 357, 390}) EXPECT_GT(InkIn(445, y, 100, 22), 5) << y;
    EXPECT_EQ(InkIn(445, 175, 120, 22), 0);  // the heading and footer have no value
    // The heading is centred on x 400.
    const int left = InkIn(300, 175, 100, 40);
    const int right = InkIn(400, 175, 100, 40);
    EXPECT_GT(left, 0);
    EXPECT_NEAR(left, right, (left + right) / 3);
  }
}

TEST_F(SummaryScreens, TheTextsFollowTheBandAndVanishOnceTheScrollHasClosed) {
  // Phase 4 at a closed scroll: only the rows at 258 and 291 pass the band test.
  Backdrop();
  // The scroll was left closed by startSummary, so only rows 258 and 291 lie inside 250 < y < 310.
  lv().summaryPhase = 4;
  lv().summaryDisplay();
  EXPECT_GT(InkIn(285, 258, 150, 22), 20);
  EXPECT_GT(InkIn(285, 291, 150, 22), 20);
  for (int y : {175, 225, 324, 357, 390, 430}) EXPECT_EQ(InkIn(285, y, 150, 22), 0) << y;
  EXPECT_TRUE(Near(ScreenPixel(250, 300), kBackdrop));  // no band of parchment yet
  // From phase 10 the texts are drawn with alpha 0.
  Backdrop();
  OpenScroll();
  // Phase 10 still draws the parchment but not the text.
  lv().summaryPhase = 10;
  lv().summaryDisplayET(0, 0, 0);
  ExpectRowsWritten(false);
  EXPECT_TRUE(Near(ScreenPixel(250, 300), kParchment));
}

TEST_F(SummaryScreens, DoorsCloseOverTheScreenAndTheBlackoutCoversAll) {
  struct Case {
    float offset;
    std::vector<std::pair<int, int>> left, right, open;
  };
  // At offset 400 each door reaches the middle, so together they cover the screen. At offset 100
  // each door covers 100 pixels from its own edge, leaving x 100 to 699 as backdrop.
  const std::vector<Case> cases = {
      {400.0f,
       {{0, 0}, {255, 300}, {399, 511}, {399, 599}},
       {{400, 0}, {700, 520}, {799, 599}},
       {}},
      {100.0f, {{0, 0}, {99, 590}}, {{700, 0}, {799, 599}}, {{100, 300}, {699, 300}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    Backdrop();
    lv().summaryPhase = 2;
    lv().doorsOffset = c.offset;
    lv().summaryDisplay();
    for (auto [x, y] : c.left) EXPECT_TRUE(Near(ScreenPixel(x, y), kLeftDoor)) << x << "," << y;
    for (auto [x, y] : c.right) EXPECT_TRUE(Near(ScreenPixel(x, y), kRightDoor)) << x << "," << y;
    for (auto [x, y] : c.open) EXPECT_TRUE(Near(ScreenPixel(x, y), kBackdrop)) << x << "," << y;
  }
  // Open doors in phase 2 are not drawn; the black fade goes over everything.
  Backdrop();
  // With the offset at 0 no door is drawn, and a blackout alpha of 1 turns both corners black.
  lv().doorsOffset = 0.0f;
  lv().blackoutAlpha = 1.0f;
  lv().summaryDisplay();
  EXPECT_TRUE(Near(ScreenPixel(10, 10), 0xFF000000u));
  EXPECT_TRUE(Near(ScreenPixel(790, 590), 0xFF000000u));
}

TEST_F(SummaryScreens, TheQuestScrollSparksEveryFortiethFrame) {
  // Phase 3 neither makes sparks nor advances the counter.
  lv().summaryPhase = 3;
  for (int i = 0; i < 5; ++i) lv().summaryDisplay();
  EXPECT_EQ(SparkList->Count(), 0);
  EXPECT_EQ(lv().summarySparkCounter, 0);
  lv().summaryPhase = 4;
  // The counter rises once per call and a spark appears when it is a multiple of 40, so 81 calls
  // (counter 0 to 80) make sparks at 0, 40 and 80.
  for (int i = 0; i < 81; ++i) lv().summaryDisplay();
  EXPECT_EQ(SparkList->Count(), 3);  // frames 0, 40 and 80
  EXPECT_EQ(lv().summarySparkCounter, 81);
  for (const SparkPtr& s : *SparkList) {
    EXPECT_GE(s->x, 205.0f);
    EXPECT_LE(s->x, 208.0f);
    EXPECT_GE(s->y, 433.0f);
    EXPECT_LE(s->y, 436.0f);
    EXPECT_GT(s->vx, 0.0f);
    EXPECT_GT(s->vy, 0.0f);
  }
  // The endless and time-attack scroll makes none.
  TSpark::destroyAll();
  OpenScroll();
  // Even with an unbeatable best, the ET display makes no sparks and leaves the quest counter at
  // 81.
  for (int i = 0; i < 50; ++i) lv().summaryDisplayET(0, 0, 1000000);
  EXPECT_EQ(SparkList->Count(), 0);
  EXPECT_EQ(lv().summarySparkCounter, 81);
}

// The new-best caption needs a score strictly above the best; it counts in over 41 frames of
// the transfer and the click wait, two sparks a frame, and freezes once the scroll closes.
TEST_F(SummaryScreens, TheNewBestCaptionCountsInWhenTheBestIsBeaten) {
  struct Case {
    int32_t score, best;
    bool shown;
  };
  // The score must be strictly above the best: 5000 against 5000 and 0 against 0 show nothing.
  for (Case c : std::vector<Case>{{5000, 5000, false}, {5001, 5000, true}, {25, 0, true},
                                  {0, 0, false}}) {
    SCOPED_TRACE(c.score);
    TSpark::destroyAll();
    lv().startSummary();
    OpenScroll();
    points->levelPoints = c.score;
    // The countdown falls by 2 per frame from 82, reaching 0 after 41 frames with 2 sparks each,
    // so 82 sparks. The remaining frames add none.
    for (int i = 0; i < 60; ++i) lv().summaryDisplayET(0, 0, c.best);
    EXPECT_EQ(lv().newBestCountdown, c.shown ? 0 : 82);
    EXPECT_EQ(SparkList->Count(), c.shown ? 82 : 0);
    EXPECT_EQ(Near(ScreenPixel(400, 540), kNewBest), c.shown);
  }

  lv().startSummary();
  points->levelPoints = 100;
  // Phase 6 comes before the transfer, so the countdown stays at its start value of 82.
  lv().summaryPhase = 6;  // not before the transfer
  lv().summaryDisplayET(0, 0, 50);
  EXPECT_EQ(lv().newBestCountdown, 82);
  lv().summaryPhase = 8;
  for (int frame = 1; frame <= 22; ++frame) {
    Backdrop();
    lv().summaryDisplayET(0, 0, 50);
    EXPECT_EQ(lv().newBestCountdown, 82 - 2 * frame);
    // On frame 21 the countdown is 40 and the alpha is 0. On frame 22 it is 38, and even 0.05
    // alpha moves red by about 11 from the backdrop, beyond the tolerance of 2.
    const bool visible = frame >= 22;  // alpha 1 - 38 / 40 = 0.05 on the 22nd frame
    EXPECT_EQ(!Near(ScreenPixel(400, 540), kBackdrop, 2), visible) << frame;
  }
  // The scroll closing stops the count where it is.
  lv().summaryPhase = 9;
  for (int i = 0; i < 10; ++i) lv().summaryDisplayET(0, 0, 50);
  EXPECT_EQ(lv().newBestCountdown, 38);
  EXPECT_EQ(SparkList->Count(), 44);
  // Caption sparks start inside the caption area and rise straight up, at an upward speed between
  // 1 and 2.5 per frame.
  for (const SparkPtr& s : *SparkList) {
    EXPECT_GE(s->x, 175.0f);
    EXPECT_LE(s->x, 500.0f);
    EXPECT_GE(s->y, 475.0f);
    EXPECT_LE(s->y, 525.0f);
    EXPECT_EQ(s->vx, 0.0f);
    EXPECT_GE(s->vy, -2.5f);
    EXPECT_LE(s->vy, -1.0f);
  }
  // The quest summary has no such caption.
  lv().startSummary();
  OpenScroll();
  // The quest display leaves the countdown at the 82 that startSummary set.
  for (int i = 0; i < 10; ++i) lv().summaryDisplay();
  EXPECT_EQ(lv().newBestCountdown, 82);
}

}  // namespace
