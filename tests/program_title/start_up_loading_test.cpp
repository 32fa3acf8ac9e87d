// The start-up loading over the built game folder: its stages between the ball fades, the
// shared items of `data` with their handles, the cached songs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/data_folders.h"
#include "services/mouse.h"
#include "services/sfx.h"
#include "services/song_manager.h"
#include "game/board/board_manager.h"
#include "game/levels/captions.h"
#include "platform/common/errors.h"
#include "platform/headless/headless.h"
#include "platform/input/input.h"
#include "platform/input/mouse_pointer.h"
#include "profiles/profile_manager.h"
#include "program/gallery.h"
#include "screens/menu/options_window.h"
#include "program/loading.h"
#include "program/title_screen.h"
#include "program_title/title_fixtures.h"
#include "support/game_fixtures.h"
#include "toolkit/container.h"
#include "toolkit/font.h"
#include "toolkit/spark.h"

namespace {

class StartUpLoading : public testing::Test {
 protected:
  void SetUp() override {
    title_test::MakeSingletons();
    headless::SetFrameCap(headless::FrameNumber() + 5000);
    loading->setup();
    loading->fadeInBg();
  }
  // Clears the frame callback so that a lambda holding references to one test's locals, such as
  // `atBall`, cannot run after those locals are gone.
  void TearDown() override { headless::SetFrameCallback(nullptr); }
};

// What is loaded when each ball's fade begins.
struct Loaded {
  // Each flag is true once one sample item of a stage is loaded, so a snapshot tells how far the
  // loading has got.
  bool captions, fonts, menuWindow, gallery, sparks, title, shared, songs, boardSounds, uiSounds;
};

// Reads the load state at the moment of the call. Fonts and sparks are checked only at the ends of
// their arrays (0 and 1, 0 and 3), and songs only once all six are cached.
Loaded Now() {
  return {TCaptions::match != nullptr,
          fonts[0] != nullptr && fonts[1] != nullptr,
          optionsWindow->background != nullptr,
          gallery->backgroundPixmap != nullptr,
          sparkImages[0] != nullptr && sparkImages[3] != nullptr,
          titleScreen->titleImage != nullptr,
          data->GetImage(5000) != nullptr,
          songManager->songs->Count() == 6,
          board->explosionSound != nullptr,
          globalSnd->sounds[6] != nullptr};
}

TEST_F(StartUpLoading, StagesLoadInOrderBetweenTheFiveBallFades) {
  const int base = headless::FrameNumber();
  std::vector<Loaded> atBall(5);
  // Frames are counted from `base`, so a ball's fade begins at shown 1, 11, 21, 31 and 41, and
  // shown / 10 picks its slot. For example, shown 21 fills atBall[2].
  headless::SetFrameCallback([&](int frame) {
    const int shown = frame - base;
    if (shown % 10 == 1 && shown <= 41) atBall[shown / 10] = Now();
  });
  // The whole load should take exactly 50 frames, ten for each of the five balls, and return 0.
  EXPECT_EQ(title_test::FramesOf([] { EXPECT_EQ(loading->loadEverything(), 0); }), 50);
  // When loading ends, the last ball is current and fully opaque.
  EXPECT_EQ(loading->currentBall, 4);
  EXPECT_EQ(loading->ballAlpha, 1.0f);
  // Ball 0 before anything; each later ball after one more stage.
  EXPECT_FALSE(atBall[0].captions);
  // By ball 1 only the first stage, the captions, has run.
  EXPECT_TRUE(atBall[1].captions);
  EXPECT_FALSE(atBall[1].fonts);
  // The second stage loads the fonts, the menu window and the gallery together.
  EXPECT_TRUE(atBall[2].fonts && atBall[2].menuWindow && atBall[2].gallery);
  EXPECT_FALSE(atBall[2].sparks || atBall[2].title || atBall[2].shared || atBall[2].songs);
  // The third stage loads the sparks, the title, shared item 5000 and all six songs.
  EXPECT_TRUE(atBall[3].sparks && atBall[3].title && atBall[3].shared && atBall[3].songs);
  EXPECT_FALSE(atBall[3].boardSounds || atBall[3].uiSounds);
  // The last stage's sounds are checked only after loadEverything has returned.
  const Loaded end = Now();
  EXPECT_TRUE(end.boardSounds && end.uiSounds);
}

TEST_F(StartUpLoading, SharedItemsCarryTheirHandlesAndSongsAreCachedInOrder) {
  loading->loadEverything();
  struct Handle {
    int id;
    float x, y;
  };
  // The parchment's expected handle is its centre, so its size is read first. The ASSERT stops the
  // test before a null image is used.
  const ImagePtr parchment = data->GetImage(2002);
  ASSERT_TRUE(parchment);
  // Items 2001 and 2003 have fixed handles, 2002 is centred and 5000 sits at the origin. For
  // example, a parchment 401 wide and 300 high would expect (200.5, 150).
  const Handle handles[] = {{2001, 175, 55},
                            {2002, parchment->width / 2.0f, parchment->height / 2.0f},
                            {2003, 175, 0},
                            {5000, 0, 0}};
  for (const Handle& h : handles) {
    const ImagePtr image = data->GetImage(h.id);
    ASSERT_TRUE(image) << h.id;
    // Floats are compared exactly, so the stored handle must equal width / 2.0f bit for bit.
    EXPECT_EQ(image->handleX, h.x) << h.id;
    EXPECT_EQ(image->handleY, h.y) << h.id;
  }
  // Lookups depend on the kind of item. 4001 is a font but not an image, and 2001 is an image but
  // not a font.
  for (int id : {4000, 4001, 4002, 4005}) EXPECT_TRUE(data->GetTTFont(id)) << id;
  EXPECT_FALSE(data->GetImage(4001));
  EXPECT_FALSE(data->GetTTFont(2001));
  EXPECT_EQ(data->GetTTFont(4001)->size, 40);
  // The order of this list is the order in which the manager caches the songs.
  const std::vector<std::string> songs = {
      "sfx/glyphor-song.ogg", "sfx/runes-lost-in-velmar.ogg", "sfx/help2.ogg",
      "sfx/game-song-1.ogg",  "sfx/glyphor-help.ogg",         "sfx/glyphor-map.ogg"};
  std::vector<std::string> cached;
  // Each song must be fully loaded and hold its sound, not just be listed.
  for (const MusicFilePtr& song : *songManager->songs) {
    cached.push_back(song->name);
    EXPECT_EQ(song->loaded, 1);
    EXPECT_TRUE(song->sound) << song->name;
  }
  EXPECT_EQ(cached, songs);
  // The menu window holds the same plate object as the title: the pointers compare equal.
  EXPECT_EQ(optionsWindow->selectorBackground, titleScreen->levelSelectorPlate);
  EXPECT_TRUE(titleScreen->selectorCaption && titleScreen->hiscoresImage &&
              titleScreen->creditsImage);
}

}  // namespace
