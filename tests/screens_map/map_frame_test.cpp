// One frame of the map screen: its drawing order and alphas, and the editor's label.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "map_fixtures.h"
#include "platform/common/errors.h"
#include "platform/process/system.h"
#include "platform/video/graphics.h"

namespace {

using map_test::MapTest;
using test_support::Argb;
using test_support::Blue;
using test_support::Green;
using test_support::Red;
using test_support::ScreenPixel;

class MapFrame : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    FillLikeLoad();
    // A marker under a stage picture, and the cursor over both.
    map->AddLevel(3, 1, 1, 100, 100);
    auto stage = std::make_shared<TMapStage>();
    stage->number = 1;
    stage->x = 96;
    stage->y = 96;
    stage->image = test_support::SolidImage(4, 4, kStageColour);
    map->stages->AddLast(stage);
    map->currentLevel = 3;
    map->currentStage = 2;  // the picture is of a stage passed: drawn plainly
    map->headerTexts[0]->text = S("3");
    map->headerTexts[1]->text = S("10");
    map->layoutHeader();
    mouse->x = 700;
    mouse->y = 100;
  }
  static constexpr uint32_t kStageColour = Argb(255, 10, 200, 10);
};

TEST_F(MapFrame, EverythingButTheCursorAndTheLabelFadesWithTheMap) {
  for (float alpha : {0.0f, 0.3f, 1.0f}) {
    SCOPED_TRACE(alpha);
    map->fadeAlpha = alpha;
    map->editMode = 0;
    map->Draw();
    auto faded = [alpha](uint32_t c) {
      return Argb(255, static_cast<int>(std::lround(Red(c) * alpha)),
                  static_cast<int>(std::lround(Green(c) * alpha)),
                  static_cast<int>(std::lround(Blue(c) * alpha)));
    };
    EXPECT_TRUE(map_test::Near(ScreenPixel(400, 300), faded(map_test::kBackgroundColour)));
    // The stage picture lies over the marker.
    if (alpha == 1.0f) {
      EXPECT_TRUE(map_test::Near(ScreenPixel(98, 98), kStageColour));
    }
    EXPECT_TRUE(map_test::Near(ScreenPixel(701, 101), map_test::kCursorColour));
    // The texts and buttons keep this frame's alpha; the drawing alpha is back at 1.
    EXPECT_EQ(map->headerTexts[0]->alpha, alpha);
    EXPECT_EQ(map->headerTexts[1]->alpha, alpha);
    EXPECT_EQ(map->buttons->GetItem(kMapMenuButton)->extraValue, alpha);
    EXPECT_EQ(map->buttons->GetItem(kMapPlayButton)->extraValue, alpha);
    EXPECT_EQ(GetAlpha(), 1.0f);
    EXPECT_EQ(GetBlend(), ALPHABLEND);
  }
}

TEST_F(MapFrame, TheEditorLabelIsDrawnOpaqueOnlyInEditMode) {
  auto inkInLabel = [] {
    int ink = 0;
    PixmapPtr p = GrabPixmap(500, 50, 150, 20);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 150; ++x) ink += Red(p->Get(x, y)) > 128 ? 1 : 0;
    return ink;
  };
  map->fadeAlpha = 0.0f;
  map->Draw();
  EXPECT_EQ(inkInLabel(), 0);
  map->editMode = 1;
  map->currentStage = 0;
  map->Draw();
  EXPECT_GT(inkInLabel(), 20);
}

}  // namespace
