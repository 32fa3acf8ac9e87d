// Loading pictures (PNG, JPEG), masks, strips of cells, locking and grabbing images, pixmaps.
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

#include "support/drawing_fixtures.h"
#include "platform/files/files.h"
#include "platform/files/media_file.h"
#include "support/game_fixtures.h"
#include "support/test_support.h"

namespace gfx_test {
namespace {

std::string HomeFile(const std::string& name) { return test_support::TempHome() + "/" + name; }

void WriteBytesTo(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadBytesFrom(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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

// A JPEG of w x h pixels, every pixel (r, g, b), written with libjpeg.
void WriteJpeg(const std::string& path, int w, int h, int r, int g, int b) {
  WriteBytesTo(path, test_support::JpegBytes(w, h, Argb(255, r, g, b)));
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
  std::vector<uint8_t> whole = ReadBytesFrom(HomeFile("whole.png"));
  WriteJpeg(HomeFile("whole.jpg"), 8, 8, 1, 2, 3);
  std::vector<uint8_t> jpeg = ReadBytesFrom(HomeFile("whole.jpg"));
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
  for (const auto& [path, problem] : UnreadablePictures()) EXPECT_FALSE(LoadPixmap(path)) << path;
  EXPECT_LT(test_support::PeakResidentMb(), 200.0);
}

// A JPEG whose data ends before its picture does is damaged; headers that claim 15,000 x 15,000
// (just under the most pixels taken) over the data of a few rows are decoded down as far as
// their data goes, and are damaged, in bounded memory (refused from the header they took
// gigabytes). Each refusal says what was wrong.
TEST(PictureFiles, DamagedHugeAndUnreadablePicturesSayWhy) {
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

TEST(Images, MaskColourIsTransparentOnlyInPicturesWithoutAlpha) {
  SetMaskColor(255, 0, 255);
  PixmapPtr rgb = SolidPixmap(2, 1, Opaque(255, 0, 255), PF_RGB888);  // no alpha of its own
  rgb->Set(1, 0, Opaque(254, 0, 255));
  PixmapPtr rgba = SolidPixmap(2, 1, Opaque(255, 0, 255));

  ImagePtr masked = LoadImage(rgb, DEFAULT_IMAGE_FLAGS);
  ASSERT_TRUE(masked);
  EXPECT_EQ(masked->flags, MASKEDIMAGE | FILTEREDIMAGE);
  EXPECT_EQ(LockImage(masked)->Get(0, 0) >> 24, 0u);
  EXPECT_EQ(LockImage(masked)->Get(1, 0), Opaque(254, 0, 255));
  EXPECT_EQ(rgb->Get(0, 0), Opaque(255, 0, 255)) << "the source pixmap is left alone";

  EXPECT_EQ(LockImage(LoadImage(rgb, FILTEREDIMAGE))->Get(0, 0), Opaque(255, 0, 255));
  ImagePtr fromRgba = LoadImage(rgba, DEFAULT_IMAGE_FLAGS);
  EXPECT_EQ(LockImage(fromRgba)->Get(0, 0), Opaque(255, 0, 255));
  rgba->Set(0, 0, Opaque(1, 2, 3));
  EXPECT_EQ(LockImage(fromRgba)->Get(0, 0), Opaque(255, 0, 255)) << "the image keeps pixels of its own";

  // A window of a picture without alpha is still a picture without alpha.
  ImagePtr part = LoadImage(PixmapWindow(CopyPixmap(rgb), 0, 0, 1, 1), -1);
  EXPECT_EQ(LockImage(part)->Get(0, 0) >> 24, 0u);

  // The mask colour at start is black, and a JPEG is masked by it.
  SetMaskColor(0, 0, 0);
  std::string jpg = HomeFile("black.jpg");
  WriteJpeg(jpg, 8, 8, 0, 0, 0);
  EXPECT_EQ(LockImage(LoadImage(jpg))->Get(3, 3) >> 24, 0u);
}

TEST(Images, MaskedImageShowsTheScreenThroughItsMaskPixels) {
  OpenScreen();
  SetClsColor(0, 0, 90);
  Cls();
  SetMaskColor(255, 0, 255);
  PixmapPtr p = SolidPixmap(4, 4, Opaque(255, 0, 255), PF_RGB888);
  p->Set(0, 0, Opaque(0, 255, 0));
  DrawImage(LoadImage(p, -1), 10, 10);
  PixmapPtr shot = headless::CaptureBackBuffer();
  EXPECT_TRUE(ColorNear(ReadPixel(shot, 10, 10), 0, 255, 0));
  EXPECT_TRUE(ColorNear(ReadPixel(shot, 12, 12), 0, 0, 90));
}

TEST(Images, AnimStripIsCutLeftToRightThenTopToBottom) {
  // Three cells per row, two rows; cell i is grey level 10 * (i + 1).
  PixmapPtr strip = CreatePixmap(6, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      int cell = (y / 2) * 3 + x / 2;
      int v = 10 * (cell + 1);
      strip->Set(x, y, Opaque(v, v, v));
    }
  }
  ImagePtr image = LoadAnimImage(strip, 2, 2, 1, 4, 0);
  ASSERT_TRUE(image);
  EXPECT_EQ(ImageFrames(image), 4);
  EXPECT_EQ(ImageWidth(image), 2);
  EXPECT_EQ(ImageHeight(image), 2);
  for (int f = 0; f < 4; ++f) {
    PixmapPtr frame = LockImage(image, f);
    EXPECT_EQ(frame->Get(1, 1), Opaque(10 * (f + 2), 10 * (f + 2), 10 * (f + 2))) << f;
  }
  // Through a file, all cells.
  std::string path = HomeFile("strip.png");
  ASSERT_TRUE(SavePixmapPNG(strip, path));
  ImagePtr all = LoadAnimImage(path, 2, 2, 0, 6);
  ASSERT_TRUE(all);
  EXPECT_EQ(LockImage(all, 5)->Get(0, 0), Opaque(60, 60, 60));
  // More cells than the strip holds, or no cell size.
  EXPECT_FALSE(LoadAnimImage(strip, 2, 2, 3, 4));
  EXPECT_FALSE(LoadAnimImage(strip, 0, 2, 0, 1));
  EXPECT_FALSE(LoadAnimImage(strip, 7, 2, 0, 1));
}

TEST(Images, SizesOfNullAndMadeImages) {
  EXPECT_EQ(ImageWidth(nullptr), 0);
  EXPECT_EQ(ImageHeight(nullptr), 0);
  EXPECT_EQ(ImageFrames(nullptr), 0);
  ImagePtr image = CreateImage(5, 3, 2);
  ASSERT_TRUE(image);
  EXPECT_EQ(ImageWidth(image), 5);
  EXPECT_EQ(ImageHeight(image), 3);
  EXPECT_EQ(ImageFrames(image), 2);
  EXPECT_EQ(LockImage(image, 1)->Get(4, 2), 0u);
  EXPECT_FALSE(LockImage(image, 2));
  EXPECT_FALSE(CreateImage(0, 3));
  // Drawing nothing, or a frame that does not exist, is harmless.
  OpenScreen();
  DrawImage(nullptr, 0, 0);
  DrawImage(image, 0, 0, 7);
  DrawTexturedPoly(nullptr, {{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}});
}

TEST(Images, TextureSideIsTheNextPowerOfTwo) {
  const int cases[][2] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {100, 128}, {128, 128}, {129, 256}, {800, 1024}};
  for (const auto& c : cases) EXPECT_EQ(TextureSide(c[0]), c[1]) << c[0];
}

TEST(Images, UnlockShowsChangedPixelsAndGrabReadsTheScreen) {
  OpenScreen();
  ImagePtr image = SolidImage(4, 4, Opaque(255, 0, 0));
  DrawImage(image, 0, 0);
  LockImage(image)->Set(1, 1, Opaque(0, 255, 0));
  UnlockImage(image);
  DrawImage(image, 10, 0);
  PixmapPtr shot = headless::CaptureBackBuffer();
  EXPECT_TRUE(ColorNear(ReadPixel(shot, 1, 1), 255, 0, 0));
  EXPECT_TRUE(ColorNear(ReadPixel(shot, 11, 1), 0, 255, 0));

  ImagePtr grabbed = CreateImage(6, 2, 1, 0);
  PixmapPtr before = LockImage(grabbed);
  GrabImage(grabbed, 9, 0);
  EXPECT_EQ(before->Get(0, 1), Opaque(0, 0, 0));
  EXPECT_EQ(before->Get(1, 1), Opaque(255, 0, 0));
  EXPECT_EQ(before->Get(2, 1), Opaque(0, 255, 0));
  DrawImage(grabbed, 100, 100);
  EXPECT_TRUE(ColorNear(ReadPixel(headless::CaptureBackBuffer(), 102, 101), 0, 255, 0));

  PixmapPtr part = GrabPixmap(-1, 0, 3, 2);  // one column off the screen
  EXPECT_EQ(ReadPixel(part, 0, 0), 0u);
  EXPECT_EQ(ReadPixel(part, 1, 1), Opaque(255, 0, 0));
}

// One picture kept and grabbed into again and again, as a check of every frame does, holds each
// time what the screen shows in the rectangle and nothing of what it held before: clear off the
// screen, and clear wholly without one. Its own format and alpha flag stay.
TEST(Images, AGrabIntoAKeptPictureHoldsOnlyThatGrab) {
  OpenScreen();
  PixmapPtr pattern = CreatePixmap(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) pattern->Set(x, y, Opaque(x & 255, y & 255, (x + y) & 255));
  SetBlend(SOLIDBLEND);
  DrawImage(LoadImage(pattern, 0), 0, 0);
  const PixmapPtr screen = GrabPixmap(0, 0, 800, 600);
  ASSERT_EQ(screen->pixels.size(), 800u * 600u);
  TPixmap kept(900, 700);
  std::fill(kept.pixels.begin(), kept.pixels.end(), 0xDEADBEEFu);
  kept.format = PF_RGBA8888;
  const struct {
    int x, y, width, height;
  } grabs[] = {{0, 0, 800, 600}, {5, 3, 4, 2},      {-2, -1, 5, 4},  {797, 598, 6, 5},
               {-3, 10, 806, 2}, {900, 0, 3, 3},    {-10, -10, 4, 4}, {1, 1, 0, 7},
               {2, 2, -1, 3},    {300, 200, 64, 48}};
  for (const auto& g : grabs) {
    GrabPixmap(g.x, g.y, g.width, g.height, kept);
    ASSERT_EQ(kept.width, std::max(g.width, 0));
    ASSERT_EQ(kept.height, std::max(g.height, 0));
    ASSERT_EQ(kept.pixels.size(), static_cast<size_t>(kept.width) * kept.height);
    int wrong = 0;
    for (int y = 0; y < kept.height; ++y)
      for (int x = 0; x < kept.width; ++x)
        wrong += kept.Get(x, y) != ReadPixel(screen, g.x + x, g.y + y);
    EXPECT_EQ(wrong, 0) << "the grab of " << g.width << " x " << g.height << " at " << g.x << ", "
                        << g.y;
  }
  EXPECT_EQ(kept.format, PF_RGBA8888);
  EXPECT_TRUE(kept.hadAlpha);
  EndGraphics();
  GrabPixmap(0, 0, 5, 5, kept);
  for (uint32_t px : kept.pixels) EXPECT_EQ(px, 0u);
}

TEST(Pixmaps, WindowsPixelsAndOutsideReads) {
  PixmapPtr p = SolidPixmap(4, 3, Opaque(9, 9, 9));
  WritePixel(p, 3, 2, Opaque(1, 2, 3));
  WritePixel(p, 4, 0, Opaque(7, 7, 7));  // outside: ignored
  WritePixel(p, -1, 0, Opaque(7, 7, 7));
  EXPECT_EQ(ReadPixel(p, 3, 2), Opaque(1, 2, 3));
  EXPECT_EQ(ReadPixel(p, 4, 2), 0u);
  EXPECT_EQ(ReadPixel(p, 0, -1), 0u);
  EXPECT_EQ(ReadPixel(nullptr, 0, 0), 0u);
  EXPECT_EQ(PixmapWidth(p), 4);
  EXPECT_EQ(PixmapHeight(nullptr), 0);

  PixmapPtr w = PixmapWindow(p, 2, 1, 4, 4);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->width, 4);
  EXPECT_EQ(w->Get(1, 1), Opaque(1, 2, 3));
  EXPECT_EQ(w->Get(0, 0), Opaque(9, 9, 9));
  EXPECT_EQ(w->Get(2, 0), 0u);
  EXPECT_EQ(w->Get(0, 2), 0u);

  PixmapPtr copy = CopyPixmap(p);
  copy->Set(0, 0, 0);
  EXPECT_EQ(p->Get(0, 0), Opaque(9, 9, 9));
}

// A new picture that is not written whole is clear wherever nothing was written: a blank one, a
// window reaching past its source, one resampled from nothing, a made image's frame. Each is made
// right after a picture of its size filled and freed, whose memory the new one may be given.
TEST(Pixmaps, PicturesNotWrittenWholeStartClear) {
  constexpr int kW = 640, kH = 480;
  const std::pair<const char*, std::function<PixmapPtr()>> makers[] = {
      {"blank", [] { return CreatePixmap(kW, kH); }},
      {"window past its source",
       [] { return PixmapWindow(SolidPixmap(2, 2, Opaque(1, 2, 3)), 1, 1, kW, kH); }},
      {"resampled from nothing", [] { return ResizePixmap(CreatePixmap(0, 0), kW, kH); }},
      {"made image", [] { return LockImage(CreateImage(kW, kH)); }},
  };
  for (const auto& [name, make] : makers) {
    SolidPixmap(kW, kH, 0xDEADBEEFu).reset();
    PixmapPtr p = make();
    ASSERT_TRUE(p) << name;
    ASSERT_EQ(p->pixels.size(), static_cast<size_t>(kW) * kH) << name;
    size_t set = 0;
    for (uint32_t px : p->pixels) set += px != 0;
    // The window's one pixel from its source.
    EXPECT_EQ(set, p->Get(0, 0) != 0 ? 1u : 0u) << name;
  }
}

// A copy holds every pixel of its original and its layout, at every size: the small ones, and the
// large ones whose memory is made ready in bulk (a board's background, 800 x 600).
TEST(Pixmaps, ACopyHoldsEveryPixelAndTheLayout) {
  const struct {
    int width, height;
  } sizes[] = {{0, 0}, {3, 2}, {800, 600}};
  for (const auto& size : sizes) {
    PixmapPtr p = CreatePixmap(size.width, size.height, PF_RGB888);
    for (size_t i = 0; i < p->pixels.size(); ++i) p->pixels[i] = static_cast<uint32_t>(0x9E3779B9u * (i + 1));
    PixmapPtr copy = CopyPixmap(p);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->width, size.width);
    EXPECT_EQ(copy->height, size.height);
    EXPECT_EQ(copy->format, PF_RGB888);
    EXPECT_FALSE(copy->hadAlpha);
    EXPECT_TRUE(copy->pixels == p->pixels) << size.width << " x " << size.height;
  }
}

TEST(Pixmaps, ResizeIsBilinear) {
  PixmapPtr p = CreatePixmap(2, 1);
  p->Set(0, 0, Opaque(0, 0, 0));
  p->Set(1, 0, Opaque(200, 100, 40));
  PixmapPtr r = ResizePixmap(p, 4, 2);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->width, 4);
  EXPECT_EQ(r->height, 2);
  EXPECT_EQ(r->Get(0, 0), Opaque(0, 0, 0));
  EXPECT_EQ(r->Get(1, 1), Opaque(50, 25, 10));
  EXPECT_EQ(r->Get(2, 0), Opaque(150, 75, 30));
  EXPECT_EQ(r->Get(3, 1), Opaque(200, 100, 40));
  PixmapPtr flat = ResizePixmap(SolidPixmap(7, 5, Argb(100, 1, 2, 3)), 3, 11);
  for (uint32_t px : flat->pixels) EXPECT_EQ(px, Argb(100, 1, 2, 3));
}

TEST(Pixmaps, PixelLayoutsConvert) {
  PixmapPtr p = SolidPixmap(2, 1, Argb(0x40, 0x11, 0x22, 0x33));
  uint8_t* bytes = PixelPtr(p, 1, 0);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes[0], 0x33);  // B, G, R, A
  EXPECT_EQ(bytes[3], 0x40);
  EXPECT_FALSE(PixelPtr(p, 2, 0));

  struct Case {
    int format;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {PF_BGRA8888, {0x33, 0x22, 0x11, 0x40}}, {PF_RGBA8888, {0x11, 0x22, 0x33, 0x40}},
      {PF_RGB888, {0x11, 0x22, 0x33}},         {PF_BGR888, {0x33, 0x22, 0x11}},
      {PF_A8, {0x40}},                         {PF_I8, {0x22}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BytesPerPixel(c.format), static_cast<int>(c.bytes.size()));
    std::vector<uint8_t> out(c.bytes.size() * 2, 0);
    ConvertPixels(PixelPtr(p, 0, 0), PF_BGRA8888, out.data(), c.format, 2);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + c.bytes.size()), c.bytes) << c.format;
  }
  // Back from RGB: opaque.
  const uint8_t rgb[3] = {1, 2, 3};
  uint8_t bgra[4];
  ConvertPixels(rgb, PF_RGB888, bgra, PF_BGRA8888, 1);
  EXPECT_EQ(bgra[0] + bgra[1] * 256 + bgra[2] * 65536 + (bgra[3] << 24), static_cast<int>(Opaque(1, 2, 3)));
}

}  // namespace
}  // namespace gfx_test
