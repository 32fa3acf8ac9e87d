// Load over the game folder: the map's pictures, their handles, the header texts and the
// buttons, with pictures that do not load.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/data_folders.h"
#include "map_fixtures.h"
#include "platform/video/graphics.h"
#include "support/test_support.h"
#include "toolkit/font.h"

namespace {

using map_test::MapTest;
using test_support::Output;
using test_support::Store;

// Load over the built game folder.
class MapLoad : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    fonts[1] = map_test::DigitFont();
  }
};

TEST_F(MapLoad, PicturesHandlesHeaderTextsAndButtons) {
  EXPECT_EQ(Output([] { map->Load(); }), "");
  EXPECT_TRUE(headless::MessageBoxes().empty());
  ASSERT_TRUE(map->backgroundImage);
  EXPECT_EQ(ImageWidth(map->backgroundImage), 800);
  // Markers and glows are placed by their centres, the rest by the top-left corner.
  auto mid = [](const ImagePtr& image) {
    return image && image->handleX == image->width / 2.0f && image->handleY == image->height / 2.0f;
  };
  auto topLeft = [](const ImagePtr& image) {
    return image && image->handleX == 0.0f && image->handleY == 0.0f;
  };
  EXPECT_TRUE(topLeft(map->backgroundImage));
  EXPECT_TRUE(topLeft(map->headerImages[0]));
  EXPECT_TRUE(topLeft(map->headerImages[1]));
  for (const ImagePtr& glow : map->glowImages) EXPECT_TRUE(mid(glow));
  for (const auto& row : map->kindImages) {
    EXPECT_TRUE(mid(row[0]));
    EXPECT_TRUE(mid(row[1]));
    EXPECT_NE(row[0], row[1]);
  }
  EXPECT_EQ(map->kindImages[1], map->kindImages[0]);
  EXPECT_EQ(map->kindImages[3], map->kindImages[0]);
  EXPECT_NE(map->kindImages[2][0], map->kindImages[0][0]);
  EXPECT_NE(map->kindImages[4][0], map->kindImages[2][0]);
  EXPECT_EQ(ImageWidth(map->kindImages[4][0]), 48);  // the boss marker is the larger one

  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TextPtr& text = map->headerTexts[i];
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, String());
    EXPECT_EQ(text->font.bitmap, fonts[1]);
    EXPECT_EQ(text->dim->x, 400.0f);
    EXPECT_EQ(text->dim->y, 564.0f);
    EXPECT_EQ(text->dim->handleMode, 0);
    EXPECT_EQ(text->alpha, 1.0f);
  }
  EXPECT_FALSE(map->headerTexts[2]);
  EXPECT_FALSE(map->headerTexts[3]);

  ASSERT_EQ(map->buttons->items->Count(), 2);
  struct Expected {
    int id;
    float x;
  };
  const Expected buttons[] = {{kMapMenuButton, 194.0f}, {kMapPlayButton, 520.0f}};
  size_t i = 0;
  for (const ButtonPtr& button : *map->buttons->items) {
    SCOPED_TRACE(i);
    EXPECT_EQ(button->id, buttons[i].id);
    EXPECT_EQ(button->dim->x, buttons[i].x);
    EXPECT_EQ(button->dim->y, 566.0f);
    EXPECT_EQ(button->dim->width, 84.0f);
    EXPECT_EQ(button->dim->height, 28.0f);
    EXPECT_EQ(button->extraValue, 1.0f);
    auto image = std::dynamic_pointer_cast<TImageButton>(button);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->overStyle, 2);
    ++i;
  }
  // The shipped map file is read: a marker per level and a picture per stage, pictures loaded.
  EXPECT_GT(map->levels->Count(), 0);
  EXPECT_GT(map->stages->Count(), 0);
  for (const MapStagePtr& stage : *map->stages) EXPECT_TRUE(stage->image) << ToUtf8(stage->imagePath);
}

TEST_F(MapLoad, TheShippedMapShowsAfterEachOfTheFirstLevels) {
  for (int32_t finished : {1, 2, 3}) {
    SCOPED_TRACE(finished);
    NextCase();
    fonts[1] = map_test::DigitFont();
    map->Load();
    sequencer->Start(1);
    ClickInPass(20, 560, 580);  // Play
    EXPECT_EQ(ShowWith(finished), kMapPlayOn);
    EXPECT_EQ(map->currentLevel, finished + 1);
    EXPECT_EQ(map->currentStage, 1);
    EXPECT_EQ(map->headerTexts[0]->text, FromInt(finished + 1));
    EXPECT_EQ(map->headerTexts[1]->text, FromInt(sequencer->lastLevel));
  }
}

TEST_F(MapLoad, FixedPicturesThatDoNotLoadAreReportedOnceAndLeftOut) {
  // A game folder holding the archives but, of the map's own pictures, only the map picture
  // and the played marker of kind 1.
  namespace fs = std::filesystem;
  const fs::path root = fs::path(test_support::TempHome()) / "game";
  fs::create_directories(root / "gfx/mapa");
  fs::create_directory_symlink(fs::current_path() / "data", root / "data");
  fs::copy_file("gfx/mapa/mapa.jpg", root / "gfx/mapa/mapa.jpg");
  fs::copy_file("gfx/mapa/k1.png", root / "gfx/mapa/k1.png");
  bundleDir = root.string() + "/";
  const std::string output = Output([] { map->Load(); });
  const std::string prefix = "The map picture " + bundleDir + "gfx/mapa/";
  EXPECT_EQ(output, prefix + "k1c.png could not be loaded\n" + prefix + "k2c.png could not be loaded\n" +
                        prefix + "k3c.png could not be loaded\n" + prefix +
                        "level.png could not be loaded\n" + prefix + "of.png could not be loaded\n" +
                        prefix + "k1b.png could not be loaded\n" + prefix +
                        "k2b.png could not be loaded\n" + prefix + "k2.png could not be loaded\n" +
                        prefix + "k3b.png could not be loaded\n" + prefix +
                        "k3.png could not be loaded\n");
  EXPECT_TRUE(map->backgroundImage);
  ASSERT_TRUE(map->kindImages[0][1]);
  EXPECT_EQ(map->kindImages[0][1]->handleX, 20.0f);
  EXPECT_FALSE(map->kindImages[0][0]);
  // The buttons' own loader tells of their pictures; the map still has both buttons.
  EXPECT_EQ(headless::MessageBoxes().size(), 2u);
  EXPECT_EQ(map->buttons->items->Count(), 2);
  // The map draws and shows without the missing pictures.
  map->levels->AddLast(TMapLevel::Create(1, 1, 5, 100, 100, nullptr, nullptr));
  ClickInPass(20, 400, 300);
  EXPECT_EQ(ShowWith(0), kMapPlayOn);
}

}  // namespace
