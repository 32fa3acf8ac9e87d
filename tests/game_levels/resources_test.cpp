// The level's background search, its music, the summary's resources, Draw and finish.
#include <filesystem>
#include <fstream>

#include "levels_fixtures.h"
#include "game/quest_flow.h"
#include "platform/sound/sound.h"
#include "platform/video/graphics.h"
#include "services/custom_file_notices.h"
#include "services/save_notices.h"
#include "toolkit/spark.h"

namespace {

class Resources : public testing::Test {
 protected:
  void SetUp() override {
    levels::MakeSingletons();
    bundleDir = test_support::TempHome() + "/game/";
    levels::WritePicture(bundleDir + "gfx/slides/1a.jpg", 0xFF102030u);
  }
  // loadGfx for a background name; true when it loaded a new picture.
  static bool LoadBackground(const std::string& name) {
    level->backgroundImage = FromUtf8(name);
    const ImagePtr before = level->background;
    level->loadGfx();
    return level->background != before;
  }
};

TEST_F(Resources, TheBackgroundIsSearchedInFourPlaces) {
  const std::string own =
      levels::WritePicture(test_support::TempHome() + "/own/sky.jpg", 0xFF0000FFu);
  levels::WritePicture(myDocsFolder + "/custom-art/mine.jpg", 0xFF00FF00u);
  levels::WritePicture(myDocsFolder + "/custom-art/both.jpg", 0xFF00FF00u);
  levels::WritePicture(bundleDir + "gfx/slides/both.jpg", 0xFFFF0000u);
  levels::WritePicture(bundleDir + "gfx/slides/7a.jpg", 0xFFFF0000u);
  struct Case {
    std::string name;
    std::string loadedFrom;
  };
  for (const Case& c : {Case{own, own}, Case{"art/mine.jpg", myDocsFolder + "/custom-art/mine.jpg"},
                        Case{"x/both.jpg", myDocsFolder + "/custom-art/both.jpg"},
                        Case{"levels/7a.jpg", bundleDir + "gfx/slides/7a.jpg"},
                        Case{"missing.jpg", bundleDir + "gfx/slides/1a.jpg"},
                        Case{"", bundleDir + "gfx/slides/1a.jpg"}}) {
    EXPECT_TRUE(LoadBackground(c.name)) << c.name;
    EXPECT_EQ(level->loadedBackground, c.loadedFrom) << c.name;
    EXPECT_NE(level->background, nullptr) << c.name;
  }
}

// A picture of the player's own that cannot be shown, from custom-art or named by a full path
// outside the game's folder, is told once, naming it, and the level is played over the game's
// first picture instead of black.
TEST_F(Resources, APlayersOwnBackgroundThatCannotBeShownIsToldAndTheGamesOwnTakesItsPlace) {
  const std::string damaged = myDocsFolder + "/custom-art/broken.jpg";
  std::filesystem::create_directories(myDocsFolder + "/custom-art");
  std::ofstream(damaged, std::ios::binary) << "\xFF\xD8\xFF\xE0 no more of a JPEG";
  const std::string pictures = test_support::TempHome() + "/Pictures/";
  std::filesystem::create_directories(pictures);
  std::ofstream(pictures + "lake.webp", std::ios::binary) << "RIFF\x10\0\0\0WEBPVP8 not shown";
  std::ofstream(pictures + "notes.jpg") << "a shopping list, not a picture\n";
  const struct {
    std::string name;
    std::string file;
  } cases[] = {
      {"broken.jpg", damaged},
      {pictures + "lake.webp", pictures + "lake.webp"},
      {pictures + "notes.jpg", pictures + "notes.jpg"},
      {bundleDir + "../Pictures/notes.jpg", bundleDir + "../Pictures/notes.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TakeNotices();
    const std::string out = test_support::Output([&] { EXPECT_TRUE(LoadBackground(c.name)); });
    EXPECT_EQ(level->loadedBackground, c.file);
    ASSERT_NE(level->background, nullptr);
    EXPECT_EQ(LockImage(level->background)->Get(0, 0), 0xFF102030u) << "the game's first picture";
    const std::vector<std::vector<String>> told = TakeNotices();
    ASSERT_EQ(told.size(), 1u);
    String text;
    for (const String& line : told[0]) text += line;
    EXPECT_NE(text.find(FromUtf8(StripDir(c.file))), String::npos);
    EXPECT_NE(out.find("The custom picture " + c.file + " is not shown"), std::string::npos) << out;
  }
}

// The game's own pictures are the game's, wherever its folder is and however a level names
// them: nothing is told of them, and a full path outside its folder is the player's own.
TEST_F(Resources, AFileIsThePlayersOwnInCustomArtOrOutsideTheGamesFolder) {
  const std::string home = test_support::TempHome();
  const struct {
    std::string path;
    bool own;
  } cases[] = {
      {myDocsFolder + "/custom-art/lake.jpg", true},
      {home + "/Pictures/lake.webp", true},
      {"/lake.jpg", true},
      {bundleDir + "../lake.jpg", true},
      {bundleDir + "gfx/../../lake.jpg", true},
      {home + "/game-other/lake.jpg", true},
      {bundleDir + "gfx/slides/1a.jpg", false},
      {bundleDir + "./gfx//slides/../slides/2a.jpg", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(PlayersOwnFile(c.path), c.own) << c.path;
  // With the game's folder the working one, as the game runs it.
  const std::string working = CurrentDir();
  const std::string game = bundleDir;
  ASSERT_TRUE(ChangeDir(bundleDir));
  bundleDir.clear();
  const struct {
    std::string path;
    bool own;
  } relative[] = {
      {"gfx/slides/1a.jpg", false},
      {CurrentDir() + "/gfx/slides/1a.jpg", false},
      {"../lake.jpg", true},
      {"gfx/../../game-other/lake.jpg", true},
      {home + "/Pictures/lake.webp", true},
  };
  for (const auto& c : relative) EXPECT_EQ(PlayersOwnFile(c.path), c.own) << c.path;
  bundleDir = game;
  ASSERT_TRUE(ChangeDir(working));
}

// A level that names no song (no Music group, no Song key, an empty one, or a folder) plays one
// of the game's own songs and tells nothing: the custom-art folder was taken for its song and
// told as "not a plain file".
TEST_F(Resources, ALevelWithoutASongPlaysAGameSongAndTellsNothing) {
  std::filesystem::create_directories(myDocsFolder + "/custom-art");
  const std::string level = levels::LevelText("    Number = 1\n    GoalType = 1\n");
  const std::string music = "  Music {\n    Song = \"sfx/game-song-2.ogg\"\n  }\n";
  ASSERT_NE(level.find(music), std::string::npos);
  auto withMusic = [&](const std::string& group) {
    std::string text = level;
    return text.replace(text.find(music), music.size(), group);
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"no Music group", withMusic("")},
      {"no Song key", withMusic("  Music {\n  }\n")},
      {"an empty Song", withMusic("  Music {\n    Song = \"\"\n  }\n")},
      {"a folder", withMusic("  Music {\n    Song = \"songs/\"\n  }\n")},
  };
  gameState = kGameStatePlay;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TakeNotices();
    ::level->Set(FromUtf8(levels::WriteHomeFile("levels/no-song.tsc", c.text)));
    const std::string out = test_support::Output([] {
      ::level->Load(1);
      ::level->loadGfx();
    });
    ASSERT_TRUE(::level->music && ::level->music->song);
    const std::string played = ::level->music->song->name;
    EXPECT_EQ(played.rfind(bundleDir + "sfx/game-song-", 0), 0u) << played;
    EXPECT_TRUE(TakeNotices().empty());
    EXPECT_EQ(out.find("custom"), std::string::npos) << out;
  }
}

// The whole level that the README gives players as its example loads with every key the game
// reads, on its eight by eight board, with the picture and the song it names from custom-art.
TEST_F(Resources, TheReadmesExampleLevelLoadsWholeWithItsOwnPictureAndSong) {
  const std::string readme = ToUtf8(LoadText(test_support::SourceDir() + "/README.md"));
  const size_t from = readme.find("```\n// Lake:");
  ASSERT_NE(from, std::string::npos);
  const size_t to = readme.find("```", from + 3);
  ASSERT_NE(to, std::string::npos);
  const std::string text = readme.substr(from + 4, to - from - 4);
  const std::string art = myDocsFolder + "/custom-art/";
  levels::WritePicture(art + "lake.jpg", 0xFF336699u);
  std::filesystem::copy_file(test_support::GameDir() + "/sfx/game-song-1.ogg", art + "evening.ogg");
  const std::string path = myDocsFolder + "/custom-levels/lake.tsc";
  std::filesystem::create_directories(myDocsFolder + "/custom-levels");
  ASSERT_TRUE(SaveText(FromUtf8(text), path));
  TakeNotices();
  gameState = kGameStatePlay;
  ::level->Set(FromUtf8(path));
  const std::string out = test_support::Output([] {
    ::level->Load(1);
    ::level->loadGfx();
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(::level->levelNumber, 301);
  EXPECT_EQ(board->freeCells(), 58.0f / 64.0f) << "six runes lie on its 64 cells";
  EXPECT_EQ(timeManager->limit, 240000);
  EXPECT_EQ(::level->loadedBackground, art + "lake.jpg");
  ASSERT_TRUE(::level->music && ::level->music->song);
  EXPECT_EQ(::level->music->song->name, art + "evening.ogg");
  EXPECT_NE(::level->music->song->sound, nullptr);
  EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(Resources, APictureUnderItsOwnPathIsLoadedOnceWhileFoundOnesAreLoadedAgain) {
  const std::string own =
      levels::WritePicture(test_support::TempHome() + "/own/sky.jpg", 0xFF0000FFu);
  levels::WritePicture(bundleDir + "gfx/slides/7a.jpg", 0xFFFF0000u);
  EXPECT_TRUE(LoadBackground(own));
  EXPECT_FALSE(LoadBackground(own)) << "same name, same picture";
  EXPECT_TRUE(LoadBackground("7a.jpg"));
  EXPECT_TRUE(LoadBackground("7a.jpg")) << "the found path differs from the name";
  const std::string letterCase = own.substr(0, own.size() - 7) + "SKY.jpg";
  EXPECT_TRUE(LoadBackground(own));
  EXPECT_TRUE(LoadBackground(letterCase)) << "the comparison counts letter case";
}

TEST_F(Resources, MusicIsCreatedPausedOnlyWhileALevelIsPlayed) {
  level->songName = S("sfx/none.ogg");
  struct Case {
    int32_t state;
    bool music;
  };
  for (const Case& c :
       {Case{0, false}, Case{2, false}, Case{10, false}, Case{1, true}, Case{-3, true}}) {
    level->music = nullptr;
    gameState = c.state;
    level->loadGfx();
    EXPECT_EQ(level->music != nullptr, c.music) << "state " << c.state;
  }
  // Without music the music operations do nothing.
  level->music = nullptr;
  level->pauseMusic();
  level->continueMusic();
  level->stopAndFreeMusic();
  EXPECT_EQ(level->music, nullptr);
}

TEST_F(Resources, DrawShowsTheBackgroundOpaqueAndNothingWithout) {
  ASSERT_TRUE(Graphics(800, 600, 0) != nullptr);
  SetClsColor(0, 0, 0);
  Cls();
  level->Draw();  // no picture yet
  EXPECT_EQ(ReadPixel(headless::CaptureBackBuffer(), 1, 1) & 0xFFFFFFu, 0u);
  PixmapPtr half = test_support::SolidPixmap(4, 4, 0x80FF0000u);
  level->background = LoadImage(half);
  SetColor(0, 0, 0);
  SetAlpha(0.2f);
  SetScale(3.0f, 3.0f);
  level->Draw();
  EXPECT_EQ(ReadPixel(headless::CaptureBackBuffer(), 1, 1) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(ReadPixel(headless::CaptureBackBuffer(), 6, 6) & 0xFFFFFFu, 0u) << "scale 1";
}

// A camera's photo of the player's own as a level's background fills the screen with its middle:
// a 3840 x 2160 one covered 960 x 540 from the top left, 60 lines black below.
TEST_F(Resources, APhotoAsABackgroundFillsTheScreenWithItsMiddle) {
  std::filesystem::create_directories(myDocsFolder + "/custom-art");
  ASSERT_TRUE(SaveBytesSafely(
      myDocsFolder + "/custom-art/wide.jpg",
      test_support::JpegBytes(3840, 2160, test_support::MiddleMarked(3840, 2160, 800, 600))));
  ASSERT_TRUE(LoadBackground("wide.jpg"));
  ASSERT_TRUE(Graphics(800, 600, 0) != nullptr);
  SetClsColor(0, 0, 0);
  Cls();
  level->Draw();
  EXPECT_TRUE(test_support::ShowsTheMarkedMiddle(headless::CaptureBackBuffer(), 800, 600));
}

TEST_F(Resources, FinishBanksTheLevelPoints) {
  points->totalPoints = 3000;
  points->levelPoints = 120;
  blocks->currentBlock = std::make_shared<TBlock>();
  TSpark::Create(nullptr, 1, 1, 1.0f, 10, 255, 255, 255, 1, 0);
  level->finish();
  EXPECT_EQ(points->totalPoints, 3120);
  EXPECT_EQ(points->levelPoints, 0);
  EXPECT_EQ(blocks->currentBlock, nullptr);
  EXPECT_EQ(TSpark::allDestroyed(), 1);
}

TEST_F(Resources, TheSummaryResourcesLoadFromTheGameFolder) {
  levels::MakeSingletons();
  level->loadSfx();
  for (const SoundPtr& sound : {level->endLoopSound, level->endHitSound, level->endMusic,
                                level->countOutSound, level->countShowSound, level->countSound})
    EXPECT_NE(sound, nullptr);
  for (const auto& side : level->doorsImages)
    for (const ImagePtr& piece : side) EXPECT_NE(piece, nullptr);
  for (const ImagePtr& image : level->summaryImages) EXPECT_NE(image, nullptr);
  ASSERT_NE(level->levelCompleteImage, nullptr);
  ASSERT_NE(level->newHiscoreImage, nullptr);
  EXPECT_EQ(ImageWidth(level->doorsImages[1][4]), 128) << "the right door's second lower piece";
  for (const ImagePtr& centred : {level->levelCompleteImage, level->newHiscoreImage}) {
    EXPECT_EQ(centred->handleX, centred->width / 2.0f);
    EXPECT_EQ(centred->handleY, centred->height / 2.0f);
  }
}

}  // namespace
