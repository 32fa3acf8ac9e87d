/*
 * Tests TSpark, whose sparks live in the shared SparkList with the newest at the front. In each
 * UpdateAll pass, every spark is moved, drawn and aged, and dropped once its life runs out. SetUp
 * clears the list and sets delta to 1, because both persist across tests in the process, and delta
 * scales movement and ageing in each pass. The cases cover the alpha modes, linear and circular
 * motion, draw order, blend codes, the graphics state a pass leaves, and how Destroy unlinks and
 * frees a spark.
 */
#include "toolkit/spark.h"

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "services/delta_time.h"
#include "platform/numbers/degrees.h"
#include "platform/video/graphics.h"
#include "toolkit_fixtures.h"

namespace {

class Sparks : public ::testing::Test {
 protected:
  void SetUp() override {
    tk::OpenScreen();
    TSpark::destroyAll();  // the sparks of a test before in this process go
    delta = 1.0;
    image = tk::SolidImage(4, 4, tk::kWhite);
  }
  // delta is shared by the process, so it goes back to 1 for whatever runs next.
  void TearDown() override { delta = 1.0; }

  // A white 4x4 spark at (100, 100) with scale 1 and full colour. alphaMode picks the alpha curve
  // that the tests read.
  SparkPtr Make(int life, int alphaMode, int blend = 1) {
    return TSpark::Create(image, 100, 100, 1.0f, life, 255, 255, 255, blend, alphaMode);
  }

  // Runs UpdateAll until the spark list is empty, answering the alpha in force after each pass.
  static std::vector<float> AlphasUntilGone(int cap = 1000) {
    std::vector<float> out;
    // cap ends the loop for a spark that never expires.
    while (!TSpark::allDestroyed() && cap-- > 0) {
      TSpark::UpdateAll();
      out.push_back(GetAlpha());
    }
    return out;
  }

  ImagePtr image;
};

TEST_F(Sparks, FadingSparkDrawsOncePerFrameOfLifeWithFallingAlpha) {
  struct Case {
    double delta;
    std::vector<float> alphas;
  };
  // In mode 0 the alpha is life/maxLife − 0.2 before ageing. For example, life 10 gives 0.8 and
  // life 1 gives −0.1. At delta 2 the spark lasts 5 passes, and the alpha falls by 0.2 each pass.
  const Case cases[] = {
      {1.0, {0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f, -0.1f}},
      {2.0, {0.8f, 0.6f, 0.4f, 0.2f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    delta = c.delta;
    Make(10, 0);
    std::vector<float> got = AlphasUntilGone();
    ASSERT_EQ(got.size(), c.alphas.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.alphas[i], 1e-5) << "frame " << i;
  }
}

TEST_F(Sparks, FadeInHoldFadeOutCurveFollowsTheFramesLeft) {
  Make(100, 1);
  std::vector<float> got = AlphasUntilGone();
  ASSERT_EQ(got.size(), 100u);
  // got[i] is drawn with 100 - i frames left.
  auto at = [&](int left) { return got[static_cast<size_t>(100 - left)]; };
  for (int left = 100; left >= 94; --left) EXPECT_LE(at(left), 1e-5f) << left;
  EXPECT_NEAR(at(100), -0.2f, 1e-5);
  EXPECT_NEAR(at(85), 0.3f, 1e-5);
  EXPECT_GT(at(93), 0.0f);
  EXPECT_NEAR(at(70), 0.8f, 1e-5);
  for (int left = 69; left >= 30; --left) EXPECT_FLOAT_EQ(at(left), 0.8f) << left;
  EXPECT_NEAR(at(29), 29.0f / 30.0f - 0.2f, 1e-5);
  EXPECT_NEAR(at(15), 0.3f, 1e-5);
  EXPECT_NEAR(at(6), 0.0f, 1e-5);
  EXPECT_NEAR(at(1), 1.0f / 30.0f - 0.2f, 1e-5);
}

// Linear motion adds velocity × delta in each pass. Circular motion sets the angle to the pass
// count whatever the delta, places the spark on a circle of radius 10 about (200, 300), and
// ignores the velocity. Life 20 lasts 20 passes at delta 1 and 10 at delta 2.
TEST_F(Sparks, LinearMotionScalesWithDeltaCircularMotionTurnsOneDegreePerFrame) {
  for (double d : {1.0, 2.0}) {
    SCOPED_TRACE(d);
    delta = d;
    SparkPtr line = Make(20, 0);
    line->setVelocity(0.5f, -1.5f);
    SparkPtr circle = Make(20, 0);
    circle->setVelocity(9.0f, 9.0f);  // ignored on the circle
    // Type 0, radius 10 and centre (200, 300), as the expectations below read it.
    circle->setMovementType(0, 10, 200, 300);
    int frames = 0;
    while (!TSpark::allDestroyed()) {
      TSpark::UpdateAll();
      ++frames;
      if (frames <= 3) {
        EXPECT_FLOAT_EQ(line->x, static_cast<float>(100 + 0.5 * d * frames));
        EXPECT_FLOAT_EQ(line->y, static_cast<float>(100 - 1.5 * d * frames));
        EXPECT_EQ(circle->angle, frames);
        EXPECT_FLOAT_EQ(circle->x, static_cast<float>(Cos(frames) * 10 + 200));
        EXPECT_FLOAT_EQ(circle->y, static_cast<float>(Sin(frames) * 10 + 300));
      }
    }
    EXPECT_EQ(frames, d == 1.0 ? 20 : 10);
  }
}

TEST_F(Sparks, NewSparksGoInFrontAndAreDrawnUnderTheOlderOnes) {
  ImagePtr red = tk::SolidImage(10, 10, tk::kRed);
  ImagePtr green = tk::SolidImage(10, 10, tk::kGreen);
  // Alpha blend, and an alpha mode that keeps the alpha in force (1).
  SparkPtr older = TSpark::Create(red, 50, 50, 1.0f, 10, 255, 255, 255, 2, 7);
  SparkPtr newer = TSpark::Create(green, 50, 50, 1.0f, 10, 255, 255, 255, 2, 7);
  EXPECT_EQ(SparkList->First(), newer);
  EXPECT_EQ(SparkList->Last(), older);
  SetAlpha(1.0f);
  TSpark::UpdateAll();
  // The pass draws from the front of the list to the back, so the older red spark lands over the
  // newer green one.
  EXPECT_TRUE(tk::Near(tk::PixelAt(55, 55), {255, 0, 0}));
}

// a and c expire during the pass, yet every spark moved once and b aged by one. Taking a spark out
// in the middle of a pass does not make the pass skip its neighbours.
TEST_F(Sparks, SparksThatExpireMidPassLeaveTheOthersUpdated) {
  SparkPtr a = Make(1, 0);
  SparkPtr b = Make(5, 0);
  SparkPtr c = Make(1, 0);
  for (const SparkPtr& s : {a, b, c}) s->setVelocity(1.0f, 0.0f);
  TSpark::UpdateAll();
  EXPECT_EQ(SparkList->Count(), 1);
  EXPECT_EQ(SparkList->First(), b);
  for (const SparkPtr& s : {a, b, c}) EXPECT_FLOAT_EQ(s->x, 101.0f);
  EXPECT_FLOAT_EQ(b->life, 4.0f);
}

// Blend 1 gives LIGHTBLEND and 2 gives ALPHABLEND. Codes 0, 3 and 4 end the pass with SHADEBLEND,
// the blend set before it.
TEST_F(Sparks, BlendCodesAreTheSparksOwn) {
  struct Case {
    int blend;
    int expected;
  };
  for (const Case& c : {Case{1, LIGHTBLEND}, Case{2, ALPHABLEND}, Case{3, SHADEBLEND},
                        Case{4, SHADEBLEND}, Case{0, SHADEBLEND}}) {
    SCOPED_TRACE(c.blend);
    SetBlend(SHADEBLEND);
    SetAlpha(0.33f);
    Make(10, 9, c.blend);
    TSpark::UpdateAll();
    EXPECT_EQ(GetBlend(), c.expected);
    EXPECT_FLOAT_EQ(GetAlpha(), 0.33f);  // alpha mode 9 leaves the alpha alone
    TSpark::destroyAll();
  }
}

// With an empty list a pass changes no blend, alpha, colour or scale. With one spark, the pass
// leaves that spark's colour clamped to 0..255 (300 to 255, −4 to 0), its scale on both axes, and
// its blend.
TEST_F(Sparks, PassLeavesTheLastSparksStateAndAnEmptyListTouchesNothing) {
  SetBlend(SHADEBLEND);
  SetAlpha(0.4f);
  SetColor(1, 2, 3);
  SetScale(3.0f, 4.0f);
  TSpark::UpdateAll();
  int r, g, b;
  GetColor(r, g, b);
  float sx, sy;
  GetScale(sx, sy);
  EXPECT_EQ(GetBlend(), SHADEBLEND);
  EXPECT_FLOAT_EQ(GetAlpha(), 0.4f);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ((std::vector<float>{sx, sy}), (std::vector<float>{3.0f, 4.0f}));

  TSpark::Create(image, 10, 10, 0.5f, 10, 300, -4, 70, 1, 0);
  TSpark::UpdateAll();
  GetColor(r, g, b);
  GetScale(sx, sy);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 0, 70}));
  EXPECT_EQ((std::vector<float>{sx, sy}), (std::vector<float>{0.5f, 0.5f}));
  EXPECT_EQ(GetBlend(), LIGHTBLEND);
}

// allDestroyed answers 1 for an empty list and 0 otherwise, and Destroy removes only the spark it
// is called on.
TEST_F(Sparks, DestroyAllEmptiesTheListAndOneSparkCanLeaveByItself) {
  EXPECT_EQ(TSpark::allDestroyed(), 1);
  SparkPtr a = Make(10, 0);
  SparkPtr b = Make(10, 0);
  EXPECT_EQ(TSpark::allDestroyed(), 0);
  a->Destroy();
  EXPECT_EQ(SparkList->Count(), 1);
  EXPECT_EQ(SparkList->First(), b);
  TSpark::destroyAll();
  EXPECT_EQ(TSpark::allDestroyed(), 1);
}

// The thread's CPU time for destroying `count` sparks oldest first (the far end of the list from
// where sparks go in), per spark: the best of three rounds.
double DestroyNsPerSpark(const ImagePtr& image, int count) {
  // The loop measures thread CPU time and keeps the best of three rounds, which keeps other
  // threads and scheduling noise out of the figure. Dividing by count lets runs of different sizes
  // be compared.
  double best = 1e18;
  for (int round = 0; round < 3; ++round) {
    std::vector<SparkPtr> sparks;
    for (int i = 0; i < count; ++i)
      sparks.push_back(TSpark::Create(image, 0, 0, 1.0f, 10, 255, 255, 255, 1, 0));
    timespec t0{}, t1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    // sparks holds them oldest first, which is the far end of the list.
    for (const SparkPtr& s : sparks) s->Destroy();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    EXPECT_EQ(SparkList->Count(), 0);
    const double ns = (t1.tv_sec - t0.tv_sec) * 1e9 + static_cast<double>(t1.tv_nsec - t0.tv_nsec);
    best = std::min(best, ns / count);
  }
  return best;
}

TEST_F(Sparks, DestroyTakesASparkOutAtOnceWhereverItLiesKeepingTheOrderAndFreeingIt) {
  std::vector<SparkPtr> sparks;
  for (int i = 0; i < 5; ++i) sparks.push_back(Make(10, 0));  // list: 4 3 2 1 0
  // The weak_ptr watches spark 2 without keeping it alive.
  const std::weak_ptr<TSpark> gone = sparks[2];
  sparks[2]->Destroy();
  sparks[0]->Destroy();
  sparks[0]->Destroy();  // twice: nothing more goes
  std::vector<SparkPtr> left;
  for (const SparkPtr& s : *SparkList) left.push_back(s);
  EXPECT_EQ(left, (std::vector<SparkPtr>{sparks[4], sparks[3], sparks[1]}));
  left.clear();
  // This drops the test's last strong reference, so the spark can only be freed if the list kept
  // none after Destroy.
  sparks[2] = nullptr;
  EXPECT_TRUE(gone.expired()) << "a destroyed spark is freed";
  // A list put in the old one's place is not touched by a spark of the old one.
  const TListPtr<SparkPtr> old = SparkList;
  SparkList = CreateList<SparkPtr>();
  SparkPtr fresh = Make(10, 0);
  // sparks[1] belongs to the old list, and its Destroy touches neither the new list nor the old
  // one, which still holds 3.
  sparks[1]->Destroy();
  EXPECT_EQ(SparkList->Count(), 1);
  EXPECT_EQ(SparkList->First(), fresh);
  EXPECT_EQ(old->Count(), 3);
  // The cost of a destroy does not grow with the sparks in front of it.
  TSpark::destroyAll();
  // Sixteen times as many sparks must cost less than four times as much per spark. A destroy whose
  // cost grew with the sparks ahead of it would break that bound.
  const double few = DestroyNsPerSpark(image, 1000), many = DestroyNsPerSpark(image, 16000);
  EXPECT_LT(many, 4 * few) << few << " ns a spark among 1000, " << many << " among 16000";
}

// loadSparkImage answers 0 and loads into the given slot with filtering and mipmaps. A missing
// file leaves that slot null, and the other slots are untouched.
TEST_F(Sparks, SparkImagesLoadFilteredIntoTheirSlot) {
  std::string path = tk::SavePng(tk::SolidPixmap(8, 6, tk::kWhite), "spark.png");
  EXPECT_EQ(loadSparkImage(1, path), 0);
  ASSERT_NE(sparkImages[1], nullptr);
  EXPECT_EQ(sparkImages[1]->flags, FILTEREDIMAGE | MIPMAPPEDIMAGE);
  EXPECT_EQ(ImageWidth(sparkImages[1]), 8);
  EXPECT_EQ(sparkImages[0], nullptr);
  loadSparkImage(1, "missing.png");
  EXPECT_EQ(sparkImages[1], nullptr);
}

}  // namespace
