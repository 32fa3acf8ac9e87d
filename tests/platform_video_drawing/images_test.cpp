// Images made from pictures: the mask colour, strips of cells, sizes, locking and grabbing the
// screen.
#include <algorithm>
#include <string>
#include <vector>

#include "support/drawing_fixtures.h"

namespace gfx_test {
namespace {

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

}  // namespace
}  // namespace gfx_test
