/*
 * Tests the free drawing helpers by drawing on the headless screen and inspecting a capture of the
 * back buffer. The Drawing fixture opens the screen with solid blending before each test. Capture
 * must run after drawing and before At, Lit or Expect, which read only the stored shot_. Images
 * built by Bands or tk::SolidImage go to drawVial, drawCroppedImage, drawInViewPort and
 * DrawTexturedPoly, and findNextPowerOf2 and isTextInViewport are checked against tables. Tests
 * that change scale, rotation or the graphics driver set them back before ending.
 */
#include "toolkit/drawing.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/video/graphics.h"
#include "toolkit_fixtures.h"

namespace {

using tk::Near;
using tk::Rgb;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kR{255, 0, 0};
constexpr Rgb kG{0, 255, 0};
constexpr Rgb kB{0, 0, 255};
constexpr Rgb kW{255, 255, 255};

// An image of horizontal bands: each band `rows` high in its colour, top to bottom.
ImagePtr Bands(int width, std::initializer_list<std::pair<int, uint32_t>> bands) {
  // The image height is the sum of the band heights, for example 13 + 12 + 13 + 12 = 50.
  int height = 0;
  for (auto& b : bands) height += b.first;
  PixmapPtr p = CreatePixmap(width, height);
  int y = 0;
  for (auto& b : bands)
    for (int i = 0; i < b.first; ++i, ++y)
      for (int x = 0; x < width; ++x) WritePixel(p, x, y, b.second);
  return LoadImage(p, 0);
}

class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    tk::OpenScreen();
    // Every test starts from solid blending, so a blend mode set elsewhere does not carry in.
    SetBlend(SOLIDBLEND);
  }
  // At, Lit and Expect read only what the latest Capture stored, so probes taken after further
  // drawing need another Capture.
  void Capture() { shot_ = headless::CaptureBackBuffer(); }
  // Unpacks red, green and blue from bits 16, 8 and 0 of the pixel, dropping alpha.
  Rgb At(int x, int y) const {
    uint32_t v = ReadPixel(shot_, x, y);
    return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255),
            static_cast<int>(v & 255)};
  }
  // Counts pixels of the 800 x 600 shot whose RGB part is non-zero, ignoring alpha; a result of 0
  // means nothing was drawn.
  int Lit() const {
    int n = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        if (ReadPixel(shot_, x, y) & 0xFFFFFFu) ++n;
    return n;
  }
  struct Probe {
    int x, y;
    Rgb colour;
  };
  // Each probe must match within 8 per channel.
  void Expect(std::initializer_list<Probe> probes) const {
    for (const Probe& p : probes)
      EXPECT_TRUE(Near(At(p.x, p.y), p.colour, 8)) << "at " << p.x << ", " << p.y;
  }

  PixmapPtr shot_;
};

// Non-positive input gives 1 and exact powers map to themselves; for example, 100 gives 128 and
// 129 gives 256.
TEST_F(Drawing, NextPowerOfTwo) {
  const std::pair<int, int> cases[] = {{-5, 1},    {0, 1},     {1, 1},
                                       {2, 2},     {3, 4},     {100, 128},
                                       {128, 128}, {129, 256}, {1 << 30, 1 << 30}};
  for (auto [n, want] : cases) EXPECT_EQ(findNextPowerOf2(n), want) << n;
}

// With top 280 and height 40, y 235 is shown and 230 is not, and 329 is shown and 330 is not. So y
// must lie strictly between top - 50 and top + height + 10. With height 0 at top 300, that range
// narrows to 251 through 309.
TEST_F(Drawing, TextLineNearTheBandIsShown) {
  struct Case {
    int y, top, height, want;
  };
  for (const Case& c :
       {Case{235, 280, 40, 1}, Case{230, 280, 40, 0}, Case{329, 280, 40, 1}, Case{330, 280, 40, 0},
        Case{300, 300, 0, 1}, Case{251, 300, 0, 1}, Case{250, 300, 0, 0}, Case{310, 300, 0, 0}})
    EXPECT_EQ(isTextInViewport(c.y, c.top, c.height), c.want)
        << c.y << " " << c.top << " " << c.height;
}

TEST_F(Drawing, VialBandShowsThatPartOfTheImageInItsPlace) {
  // 100 x 50: rows 0-12 red, 13-24 green, 25-37 blue, 38-49 white (texture 128 x 64).
  ImagePtr img = Bands(100, {{13, tk::kRed}, {12, tk::kGreen}, {13, tk::kBlue}, {12, tk::kWhite}});
  drawVial(img, 10, 20, 0.5f, 1.0f);  // the lower half: screen rows 45 to 69
  Capture();
  // Only rows are cut: the probes at x 8 and 111 are dark while 12 and 108 are lit, so the full
  // width is drawn.
  Expect({{50, 43, kBlack},
          {50, 47, kB},
          {50, 56, kB},
          {50, 60, kW},
          {50, 68, kW},
          {50, 71, kBlack},
          {8, 60, kBlack},
          {12, 60, kW},
          {108, 60, kW},
          {111, 60, kBlack}});

  Cls();
  drawVial(img, 10, 20, 0.0f, 1.0f);  // the whole image at (10, 20)
  Capture();
  Expect(
      {{50, 18, kBlack}, {50, 22, kR}, {50, 38, kG}, {50, 50, kB}, {50, 68, kW}, {50, 71, kBlack}});

  Cls();
  // Equal start and end fractions give an empty band, and nothing is drawn.
  drawVial(img, 10, 20, 0.3f, 0.3f);
  Capture();
  EXPECT_EQ(Lit(), 0);
}

TEST_F(Drawing, CroppedRectangleStaysWhereTheWholeImageWouldPutIt) {
  PixmapPtr p = CreatePixmap(40, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      WritePixel(p, x, y,
                 y < 20 ? (x < 20 ? tk::kRed : tk::kGreen) : (x < 20 ? tk::kBlue : tk::kWhite));
  ImagePtr img = LoadImage(p, 0);
  // Columns 20 to 39 and rows 10 to 29 are drawn at (100 + 20, 100 + 10), covering 120 to 139 by
  // 110 to 129. The probes at x 118 and 142 and at y 108 and 132 are therefore dark.
  drawCroppedImage(img, 100, 100, 20, 10, 40, 30);  // green over white, right half
  Capture();
  Expect({{125, 112, kG},
          {138, 118, kG},
          {125, 122, kW},
          {138, 128, kW},
          {118, 120, kBlack},
          {125, 108, kBlack},
          {125, 132, kBlack},
          {142, 120, kBlack}});
}

TEST_F(Drawing, ViewportBandRevealsTheRowsItCovers) {
  // 200 x 100 with its handle at the centre: rows 0-29 red, 30-69 green, 70-99 blue.
  ImagePtr img = Bands(200, {{30, tk::kRed}, {40, tk::kGreen}, {30, tk::kBlue}});
  // Mid-handling puts the image's corner at (300, 250) when it is drawn at (400, 300), so screen
  // rows are image rows plus 250.
  MidHandleImage(img);
  drawInViewPort(img, 400, 300, 0, 280, 800, 40);  // rows 30 to 70, on screen 280 to 320
  Capture();
  Expect({{400, 278, kBlack},
          {400, 282, kG},
          {400, 300, kG},
          {400, 318, kG},
          {400, 322, kBlack},
          {298, 300, kBlack},
          {302, 300, kG},
          {498, 300, kG},
          {502, 300, kBlack}});

  // Wholly inside: the whole image.
  Cls();
  // The viewport, 100 to 700 by 100 to 500, encloses the image's 300 to 500 by 250 to 350, so red
  // starts near 250 and nothing is lit below 350.
  drawInViewPort(img, 400, 300, 100, 100, 600, 400);
  Capture();
  Expect({{400, 252, kR}, {400, 300, kG}, {400, 348, kB}, {298, 300, kBlack}, {400, 352, kBlack}});

  // A viewport cutting the left and top: rows and columns outside stay dark.
  Cls();
  // A viewport from (350, 260) trims image columns 0 to 49 and rows 0 to 9, which stay dark.
  drawInViewPort(img, 400, 300, 350, 260, 800, 800);
  Capture();
  Expect({{348, 300, kBlack}, {352, 300, kG}, {400, 258, kBlack}, {400, 262, kR}, {400, 345, kB}});
}

TEST_F(Drawing, ViewportOutsideOrFlatDrawsNothing) {
  ImagePtr img = tk::SolidImage(200, 100, tk::kWhite);
  MidHandleImage(img);  // corner (300, 250), right 500, bottom 350
  struct Case {
    int vx, vy, vw, vh;
  };
  // Each case misses the image: zero height, a band below 350, a band ending at 240 above 250, one
  // ending at x 290 left of 300, and one starting at x 510 right of 500.
  for (const Case& c : {Case{0, 280, 800, 0}, Case{0, 360, 800, 50}, Case{0, 100, 800, 140},
                        Case{0, 0, 290, 600}, Case{510, 0, 200, 600}}) {
    Cls();
    drawInViewPort(img, 400, 300, c.vx, c.vy, c.vw, c.vh);
    Capture();
    EXPECT_EQ(Lit(), 0) << c.vx << " " << c.vy << " " << c.vw << " " << c.vh;
  }
}

TEST_F(Drawing, PolygonsFollowFractionalScaleAndRotation) {
  ImagePtr img = tk::SolidImage(20, 20, tk::kWhite);
  // Half scale: the polygon is scaled about the screen origin, not collapsed to a point.
  SetScale(0.5f, 0.5f);
  // At half scale, the 20 x 20 square drawn at (200, 200) covers about 100 to 110, so (105, 105)
  // is lit and (205, 205), where it would sit unscaled, stays dark.
  drawCroppedImage(img, 200, 200, 0, 0, 20, 20);
  Capture();
  Expect({{105, 105, kW}, {98, 105, kBlack}, {112, 105, kBlack}, {205, 205, kBlack}});

  // Turned by 30 degrees about the origin: the square around (200, 0) lands around (173, 100).
  Cls();
  SetScale(1.0f, 1.0f);
  SetRotation(30.0f);
  drawCroppedImage(img, 190, -10, 0, 0, 20, 20);
  Capture();
  Expect({{173, 100, kW}, {173, 88, kBlack}, {185, 100, kBlack}});
  // Rotation is reset so that later tests draw unturned.
  SetRotation(0.0f);
}

TEST_F(Drawing, TexturedPolygonNeedsTwoVerticesAndAGlDriver) {
  ImagePtr img = tk::SolidImage(20, 20, tk::kWhite);
  // Each vertex is x, y, u, v. 0.625 is 20 / 32, the 20-pixel image inside a texture sized by
  // findNextPowerOf2(20) = 32, as with the 128 x 64 texture of the 100 x 50 band image.
  const std::vector<float> quad{10, 10, 0,      0,      30, 10, 0.625f, 0,
                                30, 30, 0.625f, 0.625f, 10, 30, 0,      0.625f};
  DrawTexturedPoly(img, quad, 0, 3);  // three vertices: the triangle above the diagonal
  Capture();
  Expect({{26, 14, kW}, {14, 26, kBlack}});

  Cls();
  // Five floats hold only one whole vertex, fewer than the two needed, so nothing is drawn.
  DrawTexturedPoly(img, std::vector<float>(quad.begin(), quad.begin() + 5), 0, -1);
  Capture();
  EXPECT_EQ(Lit(), 0);

  // This driver's IsGL answers false, and with it neither DrawTexturedPoly nor drawVial puts a
  // pixel on the screen.
  class OtherDriver : public TGraphicsDriver {
   public:
    bool IsGL() const override { return false; }
  };
  SetGraphicsDriver(std::make_shared<OtherDriver>());
  DrawTexturedPoly(img, quad, 0, -1);
  drawVial(img, 100, 100, 0.0f, 1.0f);
  Capture();
  EXPECT_EQ(Lit(), 0);
  // The GL driver is restored so that later tests draw again.
  SetGraphicsDriver(GLDriver2D());
}

}  // namespace
