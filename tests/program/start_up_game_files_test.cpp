// The start's check of the game folder's pictures, sounds and fonts: every file the manifests
// name, and each kind of damage found.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/game_files.h"
#include "support/process_fixtures.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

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

}  // namespace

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

// Each kind of file damaged at its head or its tail, or of another kind than its name says, or
// not a plain file, is found; a whole one of each kind is not, and a picture is a picture
// whether PNG or JPEG and at any size, as the picture loader takes it. The files are made from
// the built ones.
TEST(StartUpGameFiles, AFileDamagedAtItsHeadOrTailOrOfAnotherKindIsFound) {
  const std::string png = test_support::FileText("gfx/gui/LC.png");
  const std::string jpg = test_support::FileText("gfx/gui/doors-left-1.jpg");
  const std::string ogg = test_support::FileText("sfx/game-song-1.ogg");
  const std::string ttf = test_support::FileText("gfx/fonts/Lombardic.ttf");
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
