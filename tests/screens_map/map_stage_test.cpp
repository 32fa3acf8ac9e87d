// Stage pictures as the map draws them: the plain, glowing and half-strength looks of a stage
// picture on a captured frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "map_fixtures.h"
#include "platform/video/graphics.h"

namespace {

using map_test::MapTest;
using map_test::Over;
using test_support::Argb;
using test_support::Blue;
using test_support::Green;
using test_support::Red;
using test_support::ScreenPixel;

using map_test::ExpectNear;

// A stage numbered 2 with a 10 x 10 grey picture at (50, 60). Alpha blending and a white colour
// are set, so a plain draw puts the picture's own colour on screen.
class MapStage : public MapTest {
 protected:
  static constexpr uint32_t kStageColour = Argb(255, 100, 100, 100);
  void SetUp() override {
    MapTest::SetUp();
    stage = std::make_shared<TMapStage>();
    stage->number = 2;
    stage->x = 50;
    stage->y = 60;
    stage->image = test_support::SolidImage(10, 10, kStageColour);
    SetBlend(ALPHABLEND);
    SetColor(255, 255, 255);
  }
  MapStagePtr stage;
};

// The look depends on currentStage against the stage's number 2: equal glows, greater (3) is
// plainly drawn as passed, and smaller (1) is drawn at half the alpha as ahead.
TEST_F(MapStage, CurrentPassedAndAheadStagesOnACapturedFrame) {
  // The current stage is drawn plainly, then added once more pale blue at 0.6 of the alpha.
  auto glowing = [](float alpha) {
    // At alpha 1 the glow is 0.6, so red and green are 100 + 100 * 200 / 255 * 0.6, about 147, and
    // blue is 100 + 60 = 160.
    const float glow = 0.6f * alpha;
    return Argb(255, static_cast<int>(std::lround(100 * alpha + 100 * 200 / 255.0 * glow)),
                static_cast<int>(std::lround(100 * alpha + 100 * 200 / 255.0 * glow)),
                static_cast<int>(std::lround(100 * alpha + 100 * glow)));
  };
  struct Case {
    const char* name;
    int32_t currentStage;
    float alpha;
    uint32_t expected;
  };
  const Case cases[] = {
      {"current", 2, 1.0f, glowing(1.0f)},
      {"current at half alpha", 2, 0.5f, glowing(0.5f)},
      {"passed", 3, 1.0f, kStageColour},
      {"passed at half alpha", 3, 0.5f, Over(kStageColour, 0.5f)},
      {"ahead", 1, 1.0f, Over(kStageColour, 0.5f)},
      {"ahead at half alpha", 1, 0.5f, Over(kStageColour, 0.25f)},
      {"ahead at alpha 0", 1, 0.0f, Argb(255, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears to black before each case, so the added glow of one case does not build on another.
    Cls();
    stage->Draw(c.currentStage, c.alpha);
    ExpectNear(ScreenPixel(55, 65), c.expected, "inside");
    // Placed by its top-left corner.
    ExpectNear(ScreenPixel(50, 60), c.expected, "top-left corner");
    // The picture covers x 50 to 59 and y 60 to 69, so (49, 59) and (60, 70) lie just outside it.
    ExpectNear(ScreenPixel(49, 59), Argb(255, 0, 0, 0), "outside");
    ExpectNear(ScreenPixel(60, 70), Argb(255, 0, 0, 0), "past the far corner");
  }
}

TEST_F(MapStage, GlowLeavesWhiteAlphaBlendingAndItsOwnAlpha) {
  SetColor(10, 20, 30);
  SetBlend(SHADEBLEND);
  stage->Draw(2, 0.5f);
  int r = 0, g = 0, b = 0;
  GetColor(r, g, b);
  // A sum of 765 is only possible when all three channels are 255.
  EXPECT_EQ(r + g + b, 3 * 255);
  EXPECT_EQ(GetBlend(), ALPHABLEND);
  EXPECT_EQ(GetAlpha(), 0.6f * 0.5f);
  // The other looks change neither the colour nor the blend mode.
  SetColor(10, 20, 30);
  SetBlend(SHADEBLEND);
  // Stage 2 is ahead of current stage 1, so its alpha is half of 0.5, which is 0.25, and the
  // colour and the blend mode stay as they were.
  stage->Draw(1, 0.5f);
  GetColor(r, g, b);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(GetBlend(), SHADEBLEND);
  EXPECT_EQ(GetAlpha(), 0.5f * 0.5f);
}

// The failed load is reported once, when AddStage runs. The stage is still kept with its number,
// path and position, but with a null image.
TEST_F(MapStage, APictureThatDoesNotLoadIsReportedOnceAndNotDrawn) {
  const std::string output = test_support::Output([] {
    map->AddStage(3, S("gfx/mapa/no-such-stage.png"), 5, 6);
  });
  EXPECT_EQ(output, "The map picture gfx/mapa/no-such-stage.png could not be loaded\n");
  ASSERT_EQ(map->stages->Count(), 1);
  const MapStagePtr missing = map->stages->First();
  EXPECT_EQ(missing->number, 3);
  EXPECT_EQ(missing->imagePath, S("gfx/mapa/no-such-stage.png"));
  EXPECT_EQ(missing->x, 5);
  EXPECT_EQ(missing->y, 6);
  EXPECT_FALSE(missing->image);
  Cls();
  EXPECT_EQ(test_support::Output([&] {
              // 2, 3 and 4 try the ahead, current and passed looks of stage 3; none of them prints
              // anything.
              for (int32_t current : {2, 3, 4}) missing->Draw(current, 1.0f);
            }),
            "");
  // (6, 7) would lie inside a picture placed at (5, 6), so black there shows that nothing was
  // drawn.
  ExpectNear(ScreenPixel(6, 7), Argb(255, 0, 0, 0), "nothing drawn");
}

}  // namespace
