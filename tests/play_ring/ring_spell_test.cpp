// The ring's spell icons and the spark bursts: icons animate only once won, frames step every
// 101st draw, icons stand where the ring's turn puts them, bursts keep their defaults and live
// 109 updates.
#include "ring_fixtures.h"

namespace ring_test {
namespace {

using RingSpell = RingGame;

TEST_F(RingSpell, AnIconDrawsAndAnimatesOnlyOnceItsSpellIsWon) {
  TRingSpell icon;
  // A spell not yet won (count 0) leaves frame and alpha unchanged however often it draws.
  for (int n = 0; n < 300; ++n) icon.Draw(400, 260, 1.0f, 0.0f, 1.0f);
  EXPECT_EQ(icon.frame, 0);
  EXPECT_EQ(icon.alpha, 1.0f) << "count 0: frozen";
  icon.count = 1;
  for (int n = 0; n < 100; ++n) icon.Draw(400, 260, 1.0f, 0.0f, 1.0f);
  EXPECT_EQ(icon.frame, 0) << "alpha is still just above 0 after 100 steps";
  EXPECT_GT(icon.alpha, 0.0f);
  // The 101st draw steps the frame to 1, with nextFrame 2, alpha back at 1 and nextAlpha 0.
  icon.Draw(400, 260, 1.0f, 0.0f, 1.0f);
  EXPECT_EQ(icon.frame, 1);
  EXPECT_EQ(icon.nextFrame, 2);
  EXPECT_EQ(icon.alpha, 1.0f);
  EXPECT_EQ(icon.nextAlpha, 0.0f);
  for (int n = 0; n < 4 * 101; ++n) icon.Draw(400, 260, 1.0f, 0.0f, 1.0f);
  EXPECT_EQ(icon.frame, 0) << "five frames in a loop";
  EXPECT_EQ(icon.nextFrame, 1);
}

TEST_F(RingSpell, IconsStandWhereTheRingsTurnAndZoomPutThem) {
  struct Case {
    float radius, angle, zoom, ringAngle;
    int x, y;
  } cases[] = {
      {-97.899f, -60.366f, 1.0f, 0.0f, 400 - 48, 260 + 85},  // below left, the far side
      {-97.899f, -60.366f, 2.0f, 0.0f, 400 - 96, 260 + 170},
      {-98.199f, 1.206f, 1.0f, 0.0f, 400 - 98, 260 - 2},     // to the left
      {-98.199f, 1.206f, 1.0f, 180.0f, 400 + 98, 260 + 2},
  };
  // The expected points fit x = 400 + radius·cos(angle + ringAngle)·zoom and y = 260 +
  // radius·sin(angle + ringAngle)·zoom in degrees: -97.899 at -60.366° gives about -48.4 and
  // +85.1, doubled at zoom 2, and a ringAngle of 180 moves the left icon to the right.
  for (const Case& c : cases) {
    ringEmiterList->Clear();
    TRingSpell icon;
    icon.radius = c.radius;
    icon.angle = c.angle;
    icon.MakeSparks(400, 260, c.zoom, c.ringAngle);
    ASSERT_EQ(ringEmiterList->Count(), 1);
    const RingEmiterPtr burst = ringEmiterList->First();
    EXPECT_EQ(burst->x, static_cast<float>(c.x)) << c.radius << " " << c.zoom;
    EXPECT_EQ(burst->y, static_cast<float>(c.y)) << c.radius << " " << c.zoom;
    EXPECT_EQ(burst->radius, 26.0f);
  }
}

TEST_F(RingSpell, BurstsKeepTheirDefaultsOnlyForTheMarkedArguments) {
  struct Case {
    float radius;
    int32_t red;
    float minScale;
    float wantRadius;
    int32_t wantRed;
    float wantMin;
  } cases[] = {
      {0.0f, -1, -1.0f, 26.0f, 255, 0.5f},
      {5.0f, 10, 0.0f, 5.0f, 10, 0.0f},
      {-3.0f, 0, 0.8f, -3.0f, 0, 0.8f},
  };
  for (const Case& c : cases) {
    ringEmiterList->Clear();
    // -1 marks a default for red, green, minScale and maxScale, and 0 does so for radius; only
    // these take 255, 150, 0.5, 1 and 26, while a zero or negative value elsewhere stands as
    // given.
    TRingEmiter::Create(10, 20, c.radius, c.red, -1, -1, c.minScale, -1.0f, 2);
    const RingEmiterPtr burst = ringEmiterList->First();
    EXPECT_EQ(burst->radius, c.wantRadius);
    EXPECT_EQ(burst->red, c.wantRed);
    EXPECT_EQ(burst->green, 150);
    EXPECT_EQ(burst->minScale, c.wantMin);
    EXPECT_EQ(burst->maxScale, 1.0f);
    EXPECT_EQ(burst->image, 2);
  }
}

TEST_F(RingSpell, ABurstLivesOneHundredAndNineUpdatesAndItsSparksFifty) {
  sparkImages[1] = test_support::SolidImage(4, 4, 0xFFFFFFFFu);
  // A delta of 1.0 makes each UpdateAll one whole step; each burst adds one spark per update, so
  // 108 updates give 2 × 108.
  delta = 1.0;
  TRingEmiter::Create(400, 260, 0.0f, -1, -1, -1, -1.0f, -1.0f, 1);
  TRingEmiter::Create(100, 100, 0.0f, -1, -1, -1, -1.0f, -1.0f, 1);
  // The held pointer keeps the first burst readable after it leaves the list.
  const RingEmiterPtr first = ringEmiterList->First();
  for (int n = 0; n < 108; ++n) TRingEmiter::UpdateAll();
  EXPECT_EQ(ringEmiterList->Count(), 2);
  EXPECT_EQ(SparkList->Count(), 2 * 108);
  // The first removes itself mid-walk; the walk still reaches the second.
  TRingEmiter::UpdateAll();
  EXPECT_EQ(ringEmiterList->Count(), 0);
  EXPECT_EQ(SparkList->Count(), 2 * 109);
  EXPECT_GT(first->angle, 1080.0f);
  // First is the spark added last.
  const SparkPtr newest = SparkList->First();
  EXPECT_EQ(newest->maxLife, 50.0f);
  EXPECT_LT(newest->red, 255 / 2) << "the last sparks dim to half the colour and below";
}

}  // namespace
}  // namespace ring_test
