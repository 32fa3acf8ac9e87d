/*
 * Tests the floating captions that show points, matches, combos and pictures. SetUp opens a
 * headless screen and puts synthetic images in the static TCaptions slots: a digit strip, two
 * solid labels and a three-frame banner. Each test adds captions with addCaption, runs them with
 * updateAll under a chosen delta, and checks their fields or the screen through the scoring
 * helpers. TearDown empties the shared captions list and resets delta, because both are globals
 * that would otherwise carry over into the next test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "services/data_folders.h"
#include "services/delta_time.h"
#include "game/levels/captions.h"
#include "game/levels/points_manager.h"
#include "platform/headless/headless.h"
#include "platform/process/system.h"
#include "platform/video/graphics.h"
#include "scoring_fixtures.h"
#include "support/test_support.h"

namespace {

using scoring::Argb;

// Each label gets its own solid colour, so Shows can tell which image covers a pixel. The widths
// feed directly into the expected caption widths.
constexpr uint32_t kPointsLabel = Argb(255, 250, 120, 0);
constexpr uint32_t kMatchLabel = Argb(255, 0, 220, 90);
// Each banner frame has its own colour, so a test can see which frame a value picked: value 2
// draws frame 0 and value 4 draws frame 2.
constexpr uint32_t kComboCells[3] = {Argb(255, 200, 0, 0), Argb(255, 0, 200, 0), Argb(255, 0, 0, 200)};
constexpr int kPointsLabelWidth = 40;
constexpr int kMatchLabelWidth = 30;

class Captions : public ::testing::Test {
 protected:
  void SetUp() override {
    scoring::OpenScreen();
    // With delta at 1, each update moves a caption by exactly one unit of its per-update step.
    delta = 1.0;
    TCaptions::cyfry = scoring::DigitImage(32, 32);
    TCaptions::points = scoring::SolidImage(kPointsLabelWidth, 20, kPointsLabel);
    TCaptions::match = scoring::SolidImage(kMatchLabelWidth, 20, kMatchLabel);
    // The 768-pixel strip is cut into three 256x42 frames below, and MidHandleImage puts the
    // handle at their centre, so the banner is drawn centred on the caption's position.
    PixmapPtr combo = CreatePixmap(3 * 256, 42);
    for (int cell = 0; cell < 3; ++cell)
      for (int y = 0; y < 42; ++y)
        for (int x = 0; x < 256; ++x) combo->Set(cell * 256 + x, y, kComboCells[cell]);
    TCaptions::combo = LoadAnimImage(combo, 256, 42, 0, 3);
    MidHandleImage(TCaptions::combo);
  }
  void TearDown() override {
    TCaptions::destroyAll();
    delta = 1.0;
  }

  // A caption made ready to draw fully opaque in the next update.
  static CaptionsPtr Opaque(int kind, int value, int x, int y, float scale) {
    // Phase 87 plus the 3 that one update adds gives 90, where sin is 1. Alpha is set to 1 now
    // because drawing uses the alpha stored before the update.
    CaptionsPtr c = TCaptions::addCaption(kind, value, x, y, scale, 0, 0, nullptr);
    c->phase = 87.0f;
    c->alpha = 1.0f;
    return c;
  }
};

// A new caption starts with phase and alpha at 0, takes the current clock as startTime, and goes
// to the end of the list.
TEST_F(Captions, AddCaptionFillsTheRecordAndAppendsIt) {
  ImagePtr picture = scoring::SolidImage(8, 8, kMatchLabel);
  CaptionsPtr a = TCaptions::addCaption(1, 250, 400, 230, 1.3f, 0, 0, nullptr);
  CaptionsPtr b = TCaptions::addCaption(4, 0, 10, 20, 1.0f, 0, 800, picture);
  ASSERT_EQ(captions->Count(), 2);
  EXPECT_EQ(captions->First(), a);
  EXPECT_EQ(captions->Last(), b);
  EXPECT_EQ(a->x, 400.0f);
  EXPECT_EQ(a->y, 230.0f);
  EXPECT_EQ(a->value, 250);
  EXPECT_EQ(a->kind, 1);
  EXPECT_EQ(a->phase, 0.0f);
  EXPECT_EQ(a->alpha, 0.0f);
  EXPECT_EQ(a->scale, 1.3f);
  EXPECT_EQ(a->startTime, MilliSecs());
  EXPECT_EQ(b->delay, 800);
  EXPECT_EQ(b->image, picture);
}

TEST_F(Captions, WidthAndCentringCountDigitsGapAndLabelUnscaled) {
  struct Case {
    int kind, value;
    float scale;
    int width;
  };
  // The width is the digit advances plus a 12-pixel gap plus the label, all unscaled. For 50 that
  // is 19 + 22 + 12 + 40 = 93, at scale 1.6 as well, and centring at 301 gives x = 301 - 46 = 255.
  // Kind 2 adds the 256-pixel banner, and kind 4 with no picture adds nothing after the gap.
  const Case cases[] = {
      {1, 50, 1.0f, 19 + 22 + 12 + kPointsLabelWidth},
      {1, 50, 1.6f, 19 + 22 + 12 + kPointsLabelWidth},
      {3, 1234567890, 1.0f, 10 + 19 + 19 + 19 + 19 + 18 + 16 + 19 + 19 + 22 + 12 + kMatchLabelWidth},
      {2, 3, 1.0f, 19 + 12 + 256},
      {4, 12, 1.0f, 10 + 19 + 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + ":" + std::to_string(c.value));
    CaptionsPtr plain = TCaptions::addCaption(c.kind, c.value, 300, 100, c.scale, 0, 0, nullptr);
    EXPECT_EQ(plain->GetWidth(), c.width);
    CaptionsPtr centred = TCaptions::addCaption(c.kind, c.value, 301, 100, c.scale, 1, 0, nullptr);
    EXPECT_EQ(centred->x, static_cast<float>(301 - c.width / 2));
  }
}

TEST_F(Captions, LifeLastsOneHundredTwentyUnitsOfDelta) {
  struct Case {
    double delta;
    int updates;     // the update that removes the caption
    int fadedInAt;   // the update that brings the phase to 90
  };
  // Until phase reaches 90 it grows by 3*delta per update, and after that by delta. With delta 1
  // it reaches 90 at update 30, and with delta 2 at update 15.
  const Case cases[] = {{1.0, 120, 30}, {2.0, 60, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    delta = c.delta;
    CaptionsPtr rising = TCaptions::addCaption(1, 250, 100, 300, 1.0f, 0, 0, nullptr);
    CaptionsPtr growing = TCaptions::addCaption(2, 2, 400, 300, 1.2f, 0, 0, nullptr);
    for (int n = 1; n < c.updates; ++n) {
      float alphaBefore = rising->alpha;
      TCaptions::updateAll();
      ASSERT_EQ(captions->Count(), 2) << "update " << n;
      // Drawn with the alpha stored before: the first drawing is still invisible.
      EXPECT_EQ(GetAlpha(), n == 1 ? 0.0f : alphaBefore);
      if (n == c.fadedInAt) {
        EXPECT_FLOAT_EQ(rising->phase, 90.0f);
      }
      EXPECT_NEAR(rising->alpha, std::sin(rising->phase * M_PI / 180.0), 1e-6);
      EXPECT_NEAR(rising->y, 300.0 - 0.5 * c.delta * n, 1e-3);
      EXPECT_EQ(rising->scale, 1.0f);
      EXPECT_NEAR(growing->scale, 1.2 + 0.005 * c.delta * n, 1e-4);
      EXPECT_EQ(growing->y, 300.0f);
    }
    // After the second-to-last update the phase is 90 + (119 - 30) * 1 = 179 with delta 1, or 90 +
    // (59 - 15) * 2 = 178 with delta 2. The next update reaches 180 and removes the caption.
    EXPECT_FLOAT_EQ(rising->phase, static_cast<float>(180.0 - c.delta));
    TCaptions::updateAll();
    EXPECT_TRUE(captions->IsEmpty());
  }
}

TEST_F(Captions, DelayedCaptionWaitsFrozenThenRunsItsFullCourse) {
  // At 799 ms the caption with delay 800 is still frozen and keeps its delay. A negative delay is
  // set to 0 and that caption starts at once, so one update brings it to phase 3.
  CaptionsPtr waiting = TCaptions::addCaption(3, 4, 200, 200, 1.0f, 0, 800, nullptr);
  CaptionsPtr now = TCaptions::addCaption(3, 4, 200, 200, 1.0f, 0, -5, nullptr);
  headless::AdvanceClock(799);
  TCaptions::updateAll();
  EXPECT_EQ(waiting->phase, 0.0f);
  EXPECT_EQ(waiting->y, 200.0f);
  EXPECT_EQ(waiting->delay, 800);
  EXPECT_EQ(now->delay, 0);
  EXPECT_EQ(now->phase, 3.0f);
  // Once 800 ms have passed, the delay is cleared. The clock then stays still, so the remaining
  // life is counted in updates: a full 120.
  headless::AdvanceClock(1);
  int updates = 0;
  while (captions->Contains(waiting) && updates < 500) {
    TCaptions::updateAll();
    ++updates;
  }
  EXPECT_EQ(waiting->delay, 0);
  EXPECT_EQ(updates, 120);
}

TEST_F(Captions, PointsCaptionDrawsDigitsAtTheirAdvancesThenTheLabel) {
  struct Case {
    float scale;
    int offset;              // how far above y everything stands
    std::vector<int> digitX;  // left edges of 2, 5, 0 from x
    int labelX;
  };
  // Digit advances scale but the gap does not. At 1.5 the digits 2, 5 and 0 start at 0, 29 and 57,
  // and the label starts at 60 * 1.5 + 12 = 102. At scale 1 it starts at 19 + 19 + 22 + 12 = 72.
  const Case cases[] = {{1.0f, 0, {0, 19, 38}, 72}, {1.5f, 15, {0, 29, 57}, 102}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    Cls();
    CaptionsPtr cap = Opaque(1, 250, 200, 300, c.scale);
    TCaptions::updateAll();
    ASSERT_TRUE(captions->Contains(cap));
    const int top = 300 - c.offset - 1;  // the caption rose half a pixel before drawing
    const int row = top + 4;
    const int digits[3] = {2, 5, 0};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scoring::DigitAt(200 + c.digitX[i] + 2, row), digits[i]) << i;
    EXPECT_EQ(scoring::DigitAt(200 + c.labelX - 4, row), 0);
    EXPECT_EQ(scoring::DigitAt(198, row), -1);
    EXPECT_EQ(scoring::DigitAt(200 + 10, top - 3), -1);
    EXPECT_EQ(scoring::DigitAt(200 + 10, top + static_cast<int>(32 * c.scale) + 3), -1);
    EXPECT_TRUE(scoring::Shows(200 + c.labelX + 2, row, kPointsLabel));
    EXPECT_FALSE(scoring::Shows(200 + c.labelX + 2, top - 3, kPointsLabel));
    TCaptions::destroyAll();
  }
}

TEST_F(Captions, MatchCaptionDrawsItsLabelAfterTheDigitsAtY) {
  // A match caption draws its digits at y itself and puts its label after one 19-pixel digit and
  // the 12-pixel gap.
  Opaque(3, 3, 100, 100, 1.0f);
  TCaptions::updateAll();
  EXPECT_EQ(scoring::DigitAt(102, 102), 3);
  EXPECT_TRUE(scoring::Shows(100 + 19 + 12 + 2, 102, kMatchLabel));
  EXPECT_EQ(scoring::DigitAt(102, 97), -1);
}

TEST_F(Captions, ComboBannerDrawsItsCellCentredOnItsPosition) {
  for (int value : {2, 3, 4}) {
    SCOPED_TRACE(value);
    Cls();
    CaptionsPtr c = Opaque(2, value, 400, 300, 1.0f);
    TCaptions::updateAll();
    // Value minus 2 picks the frame. The frame covers about 128 pixels either side and 21 above
    // and below, with background 4 pixels beyond that. One update has already raised the scale a
    // little above 1.
    EXPECT_TRUE(scoring::Shows(400, 300, kComboCells[value - 2]));
    EXPECT_TRUE(scoring::Shows(400 - 126, 300 - 19, kComboCells[value - 2]));
    EXPECT_TRUE(scoring::Shows(400 + 125, 300 + 18, kComboCells[value - 2]));
    EXPECT_TRUE(scoring::Shows(400 - 130, 300, 0));
    EXPECT_TRUE(scoring::Shows(400 + 130, 300, 0));
    EXPECT_GT(c->scale, 1.0f);
    TCaptions::destroyAll();
  }
}

TEST_F(Captions, PictureCaptionGrowsAndWithoutPictureStillRunsItsCourse) {
  ImagePtr picture = scoring::SolidImage(10, 10, kMatchLabel);
  // A handle of 5,5 centres the 10x10 picture on 500,100, so it covers 495 to 504 and nothing at
  // 493.
  SetImageHandle(picture, 5, 5);
  CaptionsPtr shown = Opaque(4, 0, 500, 100, 1.0f);
  shown->image = picture;
  CaptionsPtr empty = TCaptions::addCaption(4, 0, 600, 100, 1.0f, 0, 0, nullptr);
  TCaptions::updateAll();
  EXPECT_TRUE(scoring::Shows(496, 96, kMatchLabel));
  EXPECT_TRUE(scoring::Shows(504, 104, kMatchLabel));
  EXPECT_TRUE(scoring::Shows(493, 100, 0));
  int updates = 1;
  while (captions->Contains(empty) && updates < 500) {
    TCaptions::updateAll();
    ++updates;
  }
  // A picture caption with no image still lives for 120 updates, and its scale grows by 0.005 each
  // update, reaching 1.6.
  EXPECT_EQ(updates, 120);
  EXPECT_NEAR(empty->scale, 1.0 + 0.005 * 120, 1e-4);
}

TEST_F(Captions, DestroyAllEmptiesTheListAndLaterCaptionsAnimate) {
  for (int i = 0; i < 4; ++i) TCaptions::addCaption(1 + i, 2, 10 * i, 10, 1.0f, 0, 0, nullptr);
  TCaptions::updateAll();
  TCaptions::destroyAll();
  EXPECT_TRUE(captions->IsEmpty());
  // A caption added after destroyAll starts from scratch: one update gives phase 3 and moves it up
  // half a pixel to 49.5.
  CaptionsPtr later = TCaptions::addCaption(1, 10, 0, 50, 1.0f, 0, 0, nullptr);
  TCaptions::updateAll();
  EXPECT_EQ(captions->Count(), 1);
  EXPECT_EQ(later->phase, 3.0f);
  EXPECT_EQ(later->y, 49.5f);
  later->Destroy();
  EXPECT_TRUE(captions->IsEmpty());
}

TEST_F(Captions, EmptyListOnlySetsWhiteAndAlphaBlending) {
  SetColor(10, 20, 30);
  SetBlend(LIGHTBLEND);
  SetAlpha(0.25f);
  SetScale(2.0f, 2.0f);
  // With no captions, updateAll still sets the colour to white and the blend to alpha, but leaves
  // alpha and scale as they were.
  TCaptions::updateAll();
  int r = 0, g = 0, b = 0;
  GetColor(r, g, b);
  EXPECT_EQ(r + g + b, 3 * 255);
  EXPECT_EQ(GetBlend(), ALPHABLEND);
  EXPECT_EQ(GetAlpha(), 0.25f);
  float sx = 0, sy = 0;
  GetScale(sx, sy);
  EXPECT_EQ(sx, 2.0f);
}

// The digit pictures hold no minus sign: a negative number draws and measures its digits only.
TEST_F(Captions, NegativeNumberDrawsItsDigitsWithoutLeavingTheWidthTable) {
  CaptionsPtr c = Opaque(1, -250, 200, 300, 1.0f);
  EXPECT_EQ(c->GetWidth(), 19 + 19 + 22 + 12 + kPointsLabelWidth);
  TCaptions::updateAll();
  EXPECT_EQ(scoring::DigitAt(202, 302), 2);
  EXPECT_EQ(scoring::DigitAt(221, 302), 5);
  EXPECT_EQ(scoring::DigitAt(240, 302), 0);
  EXPECT_TRUE(scoring::Shows(274, 302, kPointsLabel));
  // INT32_MIN is measured as the ten digits of 2147483648, so its magnitude is taken without
  // overflowing.
  CaptionsPtr centred = TCaptions::addCaption(3, INT32_MIN, 500, 100, 1.0f, 1, 0, nullptr);
  EXPECT_EQ(centred->GetWidth(), 19 + 10 + 19 + 16 + 19 + 19 + 19 + 18 + 19 + 19 + 12 + kMatchLabelWidth);
}

TEST_F(Captions, LoadGfxCutsTheBannerAndDigitStrips) {
  const std::string root = test_support::TempHome() + "/bundle/";
  std::filesystem::create_directories(root + "gfx/fonts");
  ASSERT_TRUE(SavePixmapPNG(scoring::SolidPixmap(90, 32, kMatchLabel), root + "gfx/fonts/match.png"));
  ASSERT_TRUE(SavePixmapPNG(scoring::SolidPixmap(768, 42, kComboCells[0]), root + "gfx/fonts/combo.png"));
  ASSERT_TRUE(SavePixmapPNG(scoring::SolidPixmap(70, 30, kPointsLabel), root + "gfx/fonts/points.png"));
  ASSERT_TRUE(SavePixmapPNG(scoring::DigitStrip(32, 32), root + "gfx/fonts/CYFRY2.png"));
  // loadGfx reads from bundleDir/gfx/fonts. Clearing bundleDir afterwards keeps later tests from
  // reading the temporary folder.
  bundleDir = root;
  TCaptions::loadGfx();
  bundleDir.clear();
  EXPECT_EQ(ImageWidth(TCaptions::match), 90);
  EXPECT_EQ(ImageWidth(TCaptions::points), 70);
  EXPECT_EQ(TCaptions::points->handleX, 0.0f);
  // The 768-pixel banner strip is cut into three 256-pixel frames with a centred handle. The digit
  // strip gives ten 32-pixel frames, and the points label keeps its handle at 0.
  EXPECT_EQ(ImageWidth(TCaptions::combo), 256);
  EXPECT_EQ(ImageFrames(TCaptions::combo), 3);
  EXPECT_EQ(TCaptions::combo->handleX, 128.0f);
  EXPECT_EQ(TCaptions::combo->handleY, 21.0f);
  EXPECT_EQ(ImageWidth(TCaptions::cyfry), 32);
  EXPECT_EQ(ImageFrames(TCaptions::cyfry), 10);
}

}  // namespace
