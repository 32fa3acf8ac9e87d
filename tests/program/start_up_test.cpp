// The start-up run in this process, headless: a first start in a fresh home up to the entry of
// the first profile's name, the profile a later start loads, and the failures that end the
// start-up or that it survives.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/process_fixtures.h"
#include "datafiles/bca_archive.h"
#include "datafiles/game_files.h"
#include "datafiles/lp_check.h"
#include "services/data_folders.h"
#include "services/delta_time.h"
#include "program/main_loop.h"
#include "services/options.h"
#include "program/start_up.h"
#include "game/levels/level_sequencer.h"
#include "game/saved/new_profile.h"
#include "platform/common/errors.h"
#include "platform/files/files.h"
#include "platform/headless/headless.h"
#include "platform/process/system.h"
#include "profiles/profile_manager.h"
#include "screens/profiles/profile_loader.h"
#include "support/game_fixtures.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using app_test::ReadText;
using app_test::UserFolder;

using app_test::kDefaultOptionsFile;

// Generous: the loading and portal screens take a few hundred frames for each start.
constexpr int kStartUpFrames = 10000;

class StartUpRun : public testing::Test {
 protected:
  // The runs read no pixels: nine frames in ten are left undrawn.
  void SetUp() override {
    headless::SetFrameCap(headless::FrameNumber() + kStartUpFrames);
    headless::SetSparseDrawing(10);
  }
  void TearDown() override {
    headless::SetFrameCallback(nullptr);
    if (chdir(test_support::GameDir().c_str()) != 0) ADD_FAILURE() << "back to the game folder";
  }
  static size_t Boxes() { return headless::MessageBoxes().size(); }
};

TEST_F(StartUpRun, FirstStartInAFreshHomeReachesTheFirstProfileEntry) {
  StartUp();
  const std::string user = UserFolder(test_support::TempHome());
  EXPECT_EQ(myDocsFolder, user);
  EXPECT_EQ(FileType(user + "/profiles-levelpack"), FILETYPE_DIR);
  EXPECT_EQ(ReadText(user + "/data/options.tsc"), kDefaultOptionsFile);
  EXPECT_EQ(FileType(user + "/data/hiscores.dat"), FILETYPE_FILE);
  EXPECT_EQ(Boxes(), 0u);
  EXPECT_EQ(AppTitle, u"Mirethorn");
  EXPECT_EQ(gameState, 0);
  EXPECT_EQ(saveToProfile, 0);
  ASSERT_TRUE(deltaTime);
  EXPECT_EQ(deltaTime->targetFps, 60.0f);
  EXPECT_EQ(profile->profiles->Count(), 0);

  // The title asks for the first player's name before anything else; a close request there ends
  // the program with the options saved (by the end hook: no profile to name yet).
  bool entryShown = false;
  headless::SetFrameCallback([&](int frame) {
    if (!entryShown && profileLoader->mode == TProfileLoader::kFirstRun) {
      entryShown = true;
      headless::CloseRequestAt(frame + 1);
    }
  });
  DeleteFile(user + "/data/options.tsc");
  EXPECT_THROW(RunGame(), ProgramEnded);
  EXPECT_TRUE(entryShown);
  EXPECT_EQ(ReadText(user + "/data/options.tsc"),
            "Settings{\n\tscreenMode=0.00000000\n\tmusicVol=0.500000000\n"
            "\tsoundVol=0.699999988\n\tstartingLevel=0.00000000\n}\n");
  EXPECT_EQ(profile->profiles->Count(), 0);
  EXPECT_EQ(Boxes(), 0u);
}

// The start's check of the archives keeps what it read for the start's own loads; what they
// did not take is let go once the start is done, so that every later load reads the archive as
// it is then (a player's own levels put in meanwhile) and the memory is free again.
TEST_F(StartUpRun, AfterTheStartEveryLoadReadsTheArchiveAsItIsThen) {
  StartUp();
  int64_t entries = 0;
  const int64_t before = BBEntriesExpanded();
  for (const GameArchive& archive : GameArchives())
    for (const String& entry : archive.entries) {
      ++entries;
      EXPECT_EQ(LoadTSCFileBB(CreateTSCFile(), archive.path, entry), 1) << ToUtf8(entry);
    }
  ASSERT_GT(entries, 50);
  EXPECT_EQ(BBEntriesExpanded() - before, entries) << "each load read its archive";
}

// The options' last profile picks the profile a start loads; one it does not name leaves the
// first found.
TEST_F(StartUpRun, LoadsTheLastProfileOrElseTheFirstFound) {
  struct Case {
    const char* lastProfile;
    const char16_t* loaded;
    int32_t level;
  };
  // Names are compared exactly: "Wren" names no profile.
  const Case cases[] = {{"wren", u"wren", 4}, {"Wren", u"ash", 2}};
  GetDataFolders();
  profile = TProfileManager::Create(myDocsFolder + "/profiles-levelpack", "dat");
  sequencer = std::make_shared<TLevelSequencer>();
  for (const auto& [name, level] : {std::pair{u"ash", 2}, std::pair{u"wren", 4}}) {
    ASSERT_EQ(profile->NewProfile(name), 1);
    profile->SetNumber(u"level", level, 0);
    profile->SetNumber(u"gameState", 1, 1);
  }
  for (const Case& c : cases) {
    const std::string text = std::string("Settings{\n\tscreenMode=0\n\tlastProfile=\"") +
                             c.lastProfile + "\"\n}\n";
    ASSERT_TRUE(SaveBytesSafely(OptionsFilePath(), std::vector<uint8_t>(text.begin(), text.end())));
    StartUp();
    ASSERT_TRUE(profile->current);
    EXPECT_EQ(profile->current->name, c.loaded) << c.lastProfile;
    EXPECT_EQ(sequencer->currentLevel, c.level) << c.lastProfile;
    EXPECT_EQ(gameState, 1) << c.lastProfile;
  }
}

// A damaged options file is set aside and the start goes on with the defaults.
TEST_F(StartUpRun, SurvivesADamagedOptionsFile) {
  GetDataFolders();
  const std::string damaged = "Settings{\n\tscreenMode=\"unterminated\n";
  ASSERT_TRUE(SaveBytesSafely(OptionsFilePath(), std::vector<uint8_t>(damaged.begin(), damaged.end())));
  test_support::Output([] { StartUp(); });
  EXPECT_EQ(ReadText(OptionsFilePath() + ".bad"), damaged);
  EXPECT_EQ(ReadText(OptionsFilePath()), kDefaultOptionsFile);
  EXPECT_EQ(Boxes(), 0u);
  ASSERT_TRUE(deltaTime);
}

// Failures that end the start-up: the status, the text on standard error, the notice shown, and
// what was left in the home folder.
TEST_F(StartUpRun, FailuresThatEndTheStartUp) {
  struct Case {
    const char* name;
    std::function<void(const std::string& game, const std::string& home)> damage;
    int status;
    const char* err;      // on standard error
    const char16_t* box;  // the start of the notice shown, or none
    bool userFolder;      // the user data folder exists afterwards
    const char* options;  // a line of the options file afterwards, or none
  };
  const Case cases[] = {
      {"no settings archive",
       [](const std::string& game, const std::string&) {
         fs::remove(game + "/data/settings_lp.bca");
       },
       255, "", u"Files corrupted\ndata/settings_lp.bca", false, nullptr},
      {"a pack without its pack entry",
       [](const std::string& game, const std::string&) {
         app_test::ArchiveWithoutPackEntry(game, "popups_lp.bca");
       },
       255, "", u"Files corrupted\ndata/popups_lp.bca", false, nullptr},
      // The start names the folder and the cause, before anything is read or written there.
      {"profiles folder is a file",
       [](const std::string&, const std::string& home) {
         fs::create_directories(UserFolder(home));
         std::ofstream(UserFolder(home) + "/profiles-levelpack") << "not a folder";
       },
       255, "/Library/Preferences/.Glyphor/profiles-levelpack is not a folder",
       u"Mirethorn cannot keep the player's files.\nThe folder ", true, nullptr},
      // Full screen asked for: the fall-back to a window is what the end hook saves.
      {"no window",
       [](const std::string&, const std::string& home) {
         fs::create_directories(UserFolder(home) + "/data");
         std::ofstream(UserFolder(home) + "/data/options.tsc") << "Settings{\n\tscreenMode=1\n}\n";
         headless::FailGraphics(10);
       },
       255, "", u"Graphics initiation error! The game will close.", true,
       "\tscreenMode=2.00000000\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string game = app_test::ScratchGame("game" + std::to_string(n));
    const std::string home = test_support::TempHome() + "/home" + std::to_string(n++);
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    c.damage(game, home);
    ASSERT_EQ(chdir(game.c_str()), 0);
    const size_t boxesBefore = Boxes();
    testing::internal::CaptureStderr();
    const int status = RunProgram();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_NE(err.find(c.err), std::string::npos) << c.name << ": " << err;
    if (c.box) {
      ASSERT_EQ(Boxes(), boxesBefore + 1) << c.name;
      // The box's text begins so (the rest names this test's home).
      EXPECT_EQ(headless::MessageBoxes().back().text.substr(0, String(c.box).size()), c.box)
          << c.name;
      EXPECT_FALSE(headless::MessageBoxes().back().serious) << c.name;
    } else {
      EXPECT_EQ(Boxes(), boxesBefore) << c.name;
    }
    EXPECT_EQ(fs::exists(UserFolder(home)), c.userFolder) << c.name;
    if (c.options) {
      const std::string written = ReadText(UserFolder(home) + "/data/options.tsc");
      EXPECT_NE(written.find(c.options), std::string::npos) << c.name << ": " << written;
    }
  }
  setenv("HOME", test_support::TempHome().c_str(), 1);
}

}  // namespace

// The start checks every archive of the game folder for every entry its manifest says the game
// reads (content/manifest/data.txt, from which the build packs them), and finds the built ones whole.
TEST(StartUpArchives, TheStartChecksEveryEntryTheManifestNamesAndTheBuiltArchivesAreWhole) {
  std::ifstream manifest(test_support::SourceDir() + "/content/manifest/data.txt");
  std::vector<std::vector<std::string>> listed;
  for (std::string line; std::getline(manifest, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string word; words >> word;) row.push_back(word);
    listed.push_back(row);
  }
  std::vector<std::vector<std::string>> checked;
  for (const GameArchive& archive : GameArchives()) {
    std::vector<std::string> row = {archive.path};
    for (const String& entry : archive.entries) row.push_back(ToUtf8(entry));
    checked.push_back(row);
  }
  auto sorted = [](std::vector<std::vector<std::string>> rows) {
    for (auto& row : rows) std::sort(row.begin() + 1, row.end());
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  EXPECT_EQ(sorted(checked), sorted(listed));
  EXPECT_EQ(DamagedGameArchives(), std::vector<std::string>());
}


// The start checks every picture, sound and font the manifests of the game's content name (the
// lists the build makes the game folder from), and finds the built ones whole.
TEST(StartUpGameFiles, TheStartChecksEveryPictureSoundAndFontTheManifestsNameAndTheBuiltOnesAreWhole) {
  std::vector<std::string> listed;
  for (const char* manifest : {"images", "sounds", "fonts"}) {
    std::ifstream in(test_support::SourceDir() + "/content/manifest/" + manifest + ".txt");
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line.substr(0, line.find('#')));
      std::string path;
      if (words >> path) listed.push_back(path);
    }
  }
  const std::vector<std::string> checked(GameFiles().begin(), GameFiles().end());
  EXPECT_EQ(checked.size(), 483u + 72u + 3u);
  EXPECT_EQ(checked, listed);
  EXPECT_EQ(DamagedGameFiles(), std::vector<std::string>());
}

// An Ogg page of `body` bytes (one packet), marked as the stream's last when `last`, with its
// checksum: Ogg's CRC-32, unreflected, with neither a start nor an end value.
std::string OggPage(size_t body, bool last) {
  std::string page = std::string("OggS", 4) + '\0' + static_cast<char>(last ? 4 : 0);
  page += std::string(8, '\x01') + std::string("\x2a\0\0\0", 4) + std::string("\x07\0\0\0", 4);
  page += std::string(4, '\0');  // the checksum, computed with these bytes zero
  const size_t segments = body / 255 + 1;
  page += static_cast<char>(segments);
  page += std::string(segments - 1, '\xff') + static_cast<char>(body % 255);
  for (size_t i = 0; i < body; ++i) page += static_cast<char>(i * 7 + 3);
  uint32_t crc = 0;
  for (const char byte : page) {
    crc ^= static_cast<uint32_t>(static_cast<uint8_t>(byte)) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  }
  for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<char>(crc >> (8 * i));
  return page;
}

// Each kind of file damaged at its head or its tail, or of another kind than its name says, or
// not a plain file, is found; a whole one of each kind is not, and a picture is a picture
// whether PNG or JPEG and at any size, as the picture loader takes it. The files are made from
// the built ones.
TEST(StartUpGameFiles, AFileDamagedAtItsHeadOrTailOrOfAnotherKindIsFound) {
  const std::string png = ReadText("gfx/gui/LC.png");
  const std::string jpg = ReadText("gfx/gui/doors-left-1.jpg");
  const std::string ogg = ReadText("sfx/game-song-1.ogg");
  const std::string ttf = ReadText("gfx/fonts/Lombardic.ttf");
  ASSERT_FALSE(png.empty() || jpg.empty() || ogg.empty() || ttf.empty());
  std::string oggNotEnded = ogg;  // the last page's mark of the stream's end cleared
  oggNotEnded[oggNotEnded.rfind("OggS") + 5] &= ~0x04;
  // A last page of 20,000 bytes: its start lies before the last kilobytes the check reads first.
  const std::string longLastPage = ogg + OggPage(20000, true);
  std::string longLastPageChanged = longLastPage;
  longLastPageChanged[longLastPageChanged.size() - 100] ^= 1;
  std::string pngWithoutWidth = png;
  pngWithoutWidth.replace(16, 4, std::string(4, '\0'));
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;  // what the file holds; a folder when "/"
    bool whole;
  };
  const Case cases[] = {
      {"a whole PNG", "a.png", png, true},
      {"a PNG without its last byte", "a.png", png.substr(0, png.size() - 1), false},
      {"a PNG cut to half", "a.png", png.substr(0, png.size() / 2), false},
      {"a PNG without its signature", "a.png", png.substr(8), false},
      {"a PNG of no width", "a.png", pngWithoutWidth, false},
      {"a whole JPEG", "a.jpg", jpg, true},
      {"a JPEG without its end marker", "a.jpg", jpg.substr(0, jpg.size() - 2), false},
      {"a JPEG cut to half", "a.jpg", jpg.substr(0, jpg.size() / 2), false},
      {"a JPEG with more after its end, as some cameras write", "a.jpg", jpg + "film", true},
      {"a JPEG without its start marker", "a.jpg", jpg.substr(2), false},
      {"a PNG picture named as a JPEG", "a.jpg", png, true},
      {"a JPEG picture named as a PNG", "a.png", jpg, true},
      {"an Ogg named as a picture", "a.png", ogg, false},
      {"a whole Ogg", "a.ogg", ogg, true},
      {"an Ogg cut short by a byte", "a.ogg", ogg.substr(0, ogg.size() - 1), false},
      {"an Ogg cut to half", "a.ogg", ogg.substr(0, ogg.size() / 2), false},
      {"an Ogg whose last page does not end the stream", "a.ogg", oggNotEnded, false},
      {"an Ogg with a byte of its last page changed", "a.ogg",
       ogg.substr(0, ogg.size() - 1) + static_cast<char>(ogg.back() ^ 1), false},
      {"an Ogg whose last page is long", "a.ogg", longLastPage, true},
      {"an Ogg whose long last page does not end the stream", "a.ogg", ogg + OggPage(20000, false),
       false},
      {"an Ogg with a byte of its long last page changed", "a.ogg", longLastPageChanged, false},
      {"an Ogg of one short page", "a.ogg", OggPage(100, true), true},
      {"a PNG named as an Ogg", "a.ogg", png, false},
      {"a whole font", "a.ttf", ttf, true},
      {"a font cut to half", "a.ttf", ttf.substr(0, ttf.size() / 2), false},
      {"a font without its table directory", "a.ttf", ttf.substr(0, 20), false},
      {"an Ogg named as a font", "a.ttf", ogg, false},
      {"an empty file", "a.png", "", false},
      {"a folder", "a.png", "/", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string folder = test_support::TempHome() + "/files" + std::to_string(n++);
    fs::create_directories(folder);
    const std::string path = folder + "/" + c.file;
    if (c.bytes == "/")
      fs::create_directory(path);
    else
      std::ofstream(path, std::ios::binary) << c.bytes;
    EXPECT_EQ(GameFileWhole(path), c.whole) << c.name;
  }
  EXPECT_FALSE(GameFileWhole("gfx/gui/no-such-picture.png")) << "a missing file";
}
