/*
 * Checks SparksOnPlace, which bursts 101 sparks from the centre of an image button. Replay reseeds
 * the random source and draws values in the order the burst takes them, so each spark's colour,
 * life, scale and velocity can be compared exactly. Any change to the order or ranges of the
 * burst's draws breaks the replay.
 */
#include "toolkit/spark_burst.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/numbers/random_numbers.h"
#include "toolkit/button.h"
#include "toolkit/spark.h"
#include "toolkit_fixtures.h"

namespace {

struct Expected {
  int red, green, blue, life;
  float scale, vx, vy;
};

// The draws of one burst, replayed in the order the burst takes them.
std::vector<Expected> Replay(int32_t seed) {
  SeedRnd(seed);
  std::vector<Expected> out;
  // Each draw moves the shared random sequence on, so the seven draws per spark must keep the
  // burst's exact order and ranges.
  for (int i = 0; i < 101; ++i) {
    Expected e{};
    e.blue = Rand(100, 255);
    e.green = Rand(100, 150);
    e.red = Rand(100, 150);
    e.life = Rand(20, 80);
    e.scale = static_cast<float>(Rnd(0.5, 1.0));
    e.vy = static_cast<float>(Rnd(-1.5, 1.5));
    e.vx = static_cast<float>(Rnd(-1.5, 1.5));
    out.push_back(e);
  }
  return out;
}

// Every test starts with no sparks, as a process just started has none.
class SparkBurst : public ::testing::Test {
 protected:
  void SetUp() override { TSpark::destroyAll(); }
};

TEST_F(SparkBurst, HundredAndOneSparksFromTheButtonsCentreWithTheirDrawsInOrder) {
  // Slot 2 holds the image that every spark of the burst is expected to carry.
  sparkImages[2] = tk::SolidImage(32, 32, tk::kWhite);
  ImageButtonPtr button = CreateImageButton(tk::SolidImage(100, 60, tk::kWhite),
                                            CreateDim(200, 150, 100, 60), 1, 1.0f, 0);
  button->dim->width = 100;
  button->dim->height = 60;
  const std::vector<Expected> expected = Replay(77);
  // Reseeding with the same seed after Replay makes the burst draw the same sequence.
  SeedRnd(77);
  EXPECT_EQ(SparksOnPlace(button), 0);
  ASSERT_EQ(SparkList->Count(), 101);
  // Newest first: walk the expectations backwards.
  size_t i = expected.size();
  for (const SparkPtr& s : *SparkList) {
    const Expected& e = expected[--i];
    SCOPED_TRACE(i);
    // The button's centre is (200 + 50, 150 + 30). Less half of the 32x32 spark image, that gives
    // 250 − 16 = 234 and 180 − 16 = 164.
    EXPECT_EQ(s->x, 234.0f);
    EXPECT_EQ(s->y, 164.0f);
    EXPECT_EQ((std::vector<int>{s->red, s->green, s->blue}),
              (std::vector<int>{e.red, e.green, e.blue}));
    EXPECT_EQ(s->life, static_cast<float>(e.life));
    EXPECT_EQ(s->maxLife, static_cast<float>(e.life));
    EXPECT_EQ(s->scale, e.scale);
    EXPECT_EQ(s->vx, e.vx);
    EXPECT_EQ(s->vy, e.vy);
    EXPECT_EQ(s->blend, 1);
    EXPECT_EQ(s->alphaMode, 1);
    EXPECT_EQ(s->image, sparkImages[2]);
  }
}

TEST_F(SparkBurst, CentreComesFromTheUnscaledRectangle) {
  sparkImages[2] = tk::SolidImage(10, 6, tk::kWhite);
  // Centre-handled and scaled: the left and top edges follow the scale, the size does not.
  DimPtr dim = CreateDim(300, 200, 101, 51, 0, 2.0f, 2.0f, 1);
  ImageButtonPtr button = CreateImageButton(tk::SolidImage(4, 4, tk::kWhite), dim, 1, 1.0f, 0);
  dim->width = 101;
  dim->height = 51;
  SparksOnPlace(button);
  const int left = static_cast<int>(dim->Left());
  const int top = static_cast<int>(dim->Top());
  ASSERT_EQ(SparkList->Count(), 101);
  // The unscaled 101x51 size halves and truncates to 50 and 25, and half of the 10x6 spark image
  // is taken off.
  EXPECT_EQ(SparkList->First()->x, static_cast<float>(left + 50 - 5));
  EXPECT_EQ(SparkList->First()->y, static_cast<float>(top + 25 - 3));
}

}  // namespace
