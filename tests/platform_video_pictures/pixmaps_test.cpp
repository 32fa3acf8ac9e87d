// Pixmaps: windows onto their pixels and reads outside them, pictures not written whole, copies,
// resizing and the pixel layouts converted.
#include <vector>

#include "support/drawing_fixtures.h"

namespace gfx_test {
namespace {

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
