// Loading picture files (PNG, JPEG): their pixels and alpha, paths of any letter case, damaged,
// huge and unreadable files refused with the reason.
#include <cstdio>
// libjpeg needs FILE and size_t declared first.
#include <jpeglib.h>
#include <png.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/media_file.h"
#include "support/drawing_fixtures.h"
#include "support/file_text.h"
#include "support/game_fixtures.h"
#include "support/test_support.h"

namespace gfx_test {
namespace {

// An RGB PNG (no alpha channel) of w x h pixels given as R, G, B bytes.
void WriteRgbPng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGB;
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr));
}

TEST(PictureFiles, PngKeepsEveryPixelAndItsAlpha) {
  PixmapPtr p = CreatePixmap(3, 2);
  const uint32_t colours[6] = {Argb(255, 1, 2, 3), Argb(0, 0, 0, 0), Argb(128, 255, 0, 255),
                               Argb(255, 255, 255, 255), Argb(10, 20, 30, 40), Argb(200, 9, 8, 7)};
  for (int i = 0; i < 6; ++i) p->Set(i % 3, i / 3, colours[i]);
  std::string path = HomeFile("round.png");
  ASSERT_TRUE(SavePixmapPNG(p, path));
  PixmapPtr back = LoadPixmap(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  EXPECT_TRUE(back->hadAlpha);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back->Get(i % 3, i / 3), colours[i]) << i;
  // The same through a stream.
  PixmapPtr viaStream = LoadPixmap(ReadFile(path));
  ASSERT_TRUE(viaStream);
  EXPECT_EQ(viaStream->pixels, back->pixels);
}

TEST(PictureFiles, RgbPngAndJpegHaveNoAlpha) {
  std::string png = HomeFile("rgb.png");
  WriteRgbPng(png, 2, 1, {10, 20, 30, 255, 0, 255});
  PixmapPtr p = LoadPixmap(png);
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->hadAlpha);
  EXPECT_EQ(p->Get(0, 0), Opaque(10, 20, 30));
  EXPECT_EQ(p->Get(1, 0), Opaque(255, 0, 255));

  std::string jpg = HomeFile("plain.jpg");
  WriteJpeg(jpg, 16, 8, 200, 100, 50);
  PixmapPtr j = LoadPixmap(jpg);
  ASSERT_TRUE(j);
  EXPECT_FALSE(j->hadAlpha);
  EXPECT_EQ(j->width, 16);
  EXPECT_EQ(j->height, 8);
  EXPECT_EQ(j->Get(5, 5) >> 24, 255u);
  EXPECT_TRUE(ColorNear(j->Get(5, 5), 200, 100, 50, 3));
}

TEST(PictureFiles, PathsAreMatchedWithoutRegardToCase) {
  CreateDir(HomeFile("Gfx"));
  ASSERT_TRUE(SavePixmapPNG(SolidPixmap(2, 2, Opaque(1, 2, 3)), HomeFile("Gfx/Tile.png")));
  EXPECT_TRUE(LoadPixmap(HomeFile("gfx/tile.png")));
  EXPECT_TRUE(LoadImage(HomeFile("gfx\\TILE.png")));
}

TEST(PictureFiles, DamagedOrMissingFilesGiveNull) {
  ASSERT_TRUE(SavePixmapPNG(SolidPixmap(20, 20, Opaque(1, 2, 3)), HomeFile("whole.png")));
  std::vector<uint8_t> whole = test_support::FileBytes(HomeFile("whole.png"));
  WriteJpeg(HomeFile("whole.jpg"), 8, 8, 1, 2, 3);
  std::vector<uint8_t> jpeg = test_support::FileBytes(HomeFile("whole.jpg"));
  const std::vector<std::vector<uint8_t>> damaged = {
      {},
      {'h', 'e', 'l', 'l', 'o'},
      std::vector<uint8_t>(whole.begin(), whole.begin() + 30),         // a PNG cut short
      std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20),           // a JPEG cut inside its header
      {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1},  // a JPEG header only
  };
  for (size_t i = 0; i < damaged.size(); ++i) {
    std::string path = HomeFile("damaged" + std::to_string(i) + ".png");
    WriteBytesTo(path, damaged[i]);
    EXPECT_FALSE(LoadPixmap(path)) << i;
    EXPECT_FALSE(LoadImage(path)) << i;
    EXPECT_FALSE(LoadAnimImage(path, 2, 2, 0, 1)) << i;
  }
  EXPECT_FALSE(LoadPixmap(HomeFile("missing.png")));
  EXPECT_FALSE(LoadImage(S("no/such/picture.jpg")));
}

// Files that are not plain files on a disk (a link into /proc, whose files tell no size and
// read for ever; a FIFO), and one larger than any picture a player could mean (a sparse file of
// 1 GB and a byte, a PNG at its start), with what each is refused for.
std::vector<std::pair<std::string, std::string>> UnreadablePictures() {
  const std::string past = HomeFile("past.png");
  WriteBytesTo(past, test_support::PictureClaimingSize(false, 16, 16));
  EXPECT_EQ(truncate(past.c_str(), kMostMediaBytes + 1), 0);
  const std::string pagemap = HomeFile("pagemap.png");
  std::filesystem::remove(pagemap);
  std::filesystem::create_symlink("/proc/self/pagemap", pagemap);
  const std::string fifo = HomeFile("fifo.png");
  std::filesystem::remove(fifo);
  EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  return {{past, "it is larger than 1 GB"},
          {pagemap, "it is not a plain file"},
          {fifo, "it is not a plain file"}};
}

// Such files are refused unread: the link into /proc was read until memory ran out, the large
// file whole into memory.
TEST(PictureFiles, PicturesPastTheBoundOrNotPlainFilesAreRefusedUnread) {
  test_support::BoundMemoryFromHere();
  for (const auto& [path, problem] : UnreadablePictures()) EXPECT_FALSE(LoadPixmap(path)) << path;
  EXPECT_LT(test_support::PeakResidentMb(), 200.0);
}

// A JPEG whose data ends before its picture does is damaged; headers that claim 15,000 x 15,000
// (just under the most pixels taken) over the data of a few rows are decoded down as far as
// their data goes, and are damaged, in bounded memory (refused from the header they took
// gigabytes). Each refusal says what was wrong.
TEST(PictureFiles, DamagedHugeAndUnreadablePicturesSayWhy) {
  test_support::BoundMemoryFromHere();
  const std::vector<uint8_t> jpeg = test_support::JpegBytes(64, 64, 0xFF336699u);
  std::vector<std::pair<std::string, std::string>> cases = UnreadablePictures();
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* problem;
  } damaged[] = {
      {"cut.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size()) * 3 / 4),
       "it is damaged"},
      {"huge.png", test_support::PictureClaimingSize(false, 15000, 15000), "it is damaged"},
      {"huge.jpg", test_support::PictureClaimingSize(true, 15000, 15000), "it is damaged"},
      {"text.png", {'h', 'e', 'l', 'l', 'o'}, "it is not a PNG or JPEG picture"},
  };
  for (const auto& c : damaged) {
    WriteBytesTo(HomeFile(c.name), c.bytes);
    cases.emplace_back(HomeFile(c.name), c.problem);
  }
  for (const auto& [path, problem] : cases) {
    std::string said = "unchanged";
    EXPECT_FALSE(LoadPixmap(path, said)) << path;
    EXPECT_EQ(said, problem) << path;
    EXPECT_FALSE(LoadImage(path)) << path;
  }
  WriteBytesTo(HomeFile("whole.jpg"), jpeg);
  std::string said = "unchanged";
  EXPECT_TRUE(LoadPixmap(HomeFile("whole.jpg"), said));
  EXPECT_EQ(said, "");
  EXPECT_LT(test_support::PeakResidentMb(), 200.0);
}

}  // namespace
}  // namespace gfx_test
