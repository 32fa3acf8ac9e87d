// Text drawn in an image font: glyphs in a captured frame, placed, turned, coloured and blended.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/headless/headless.h"
#include "platform/video/graphics.h"
#include "platform/video/drawing/image_font.h"
#include "platform/video/pictures/pixmap.h"
#include "platform_video_drawing/image_font_fixtures.h"

namespace {

struct Box {
  int left = 800, top = 600, right = -1, bottom = -1;  // inclusive
};

// The smallest box around every pixel that differs from the background.
Box LitBox(const PixmapPtr& frame, uint32_t background) {
  Box box;
  for (int y = 0; y < frame->height; ++y) {
    for (int x = 0; x < frame->width; ++x) {
      if ((ReadPixel(frame, x, y) & 0xFFFFFFu) == (background & 0xFFFFFFu)) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

class TextDrawing : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Graphics(800, 600, 0));
    ResetDrawingState();
    ASSERT_TRUE(font = LoadImageFont(kSans, 20));
    SetImageFont(font);
  }
  void Clear(int r, int g, int b) {
    SetClsColor(r, g, b);
    Cls();
  }
  ImageFontPtr font;
};

struct PlacementCase {
  float scale;
  float rotation;
  Box expected;
};

TEST_F(TextDrawing, GlyphSitsWithItsTopLeftAtThePointAndTurnsAboutIt) {
  // At 20 pixels the block is 24 rows from the ascender down, and its edges spill one column to
  // the left of the pen; scale and rotation turn the whole line about the text's origin.
  const PlacementCase cases[] = {
      {1.0f, 0.0f, {99, 50, 115, 73}},
      {2.0f, 0.0f, {98, 50, 131, 97}},
      {1.0f, 90.0f, {76, 49, 99, 65}},
  };
  for (const auto& c : cases) {
    Clear(0, 0, 0);
    SetBlend(ALPHABLEND);
    SetScale(c.scale, c.scale);
    SetRotation(c.rotation);
    DrawText(kBlock, 100.0f, 50.0f);
    SetTransform();
    const Box box = LitBox(headless::CaptureBackBuffer(), 0);
    EXPECT_NEAR(box.left, c.expected.left, 1) << c.scale << " " << c.rotation;
    EXPECT_NEAR(box.top, c.expected.top, 1) << c.scale << " " << c.rotation;
    EXPECT_NEAR(box.right, c.expected.right, 1) << c.scale << " " << c.rotation;
    EXPECT_NEAR(box.bottom, c.expected.bottom, 1) << c.scale << " " << c.rotation;
  }
}

TEST_F(TextDrawing, DigitLandsInsideItsMeasuredBox) {
  Clear(0, 0, 0);
  SetBlend(ALPHABLEND);
  DrawText(u"0", 300.0f, 200.0f);
  // At 20 pixels "0" is 11 x 15 pixels, one column in from the pen, its top 4 rows below the
  // ascender.
  const Box box = LitBox(headless::CaptureBackBuffer(), 0);
  EXPECT_NEAR(box.left, 301, 1);
  EXPECT_NEAR(box.right, 311, 1);
  EXPECT_NEAR(box.top, 204, 1);
  EXPECT_NEAR(box.bottom, 218, 1);
  EXPECT_LE(box.right, 300 + TextWidth(u"0"));
  EXPECT_LT(box.bottom, 200 + TextHeight(u"0"));
}

struct ColourCase {
  int blend;
  float alpha;
  int background[3];
  int colour[3];
  int expected[3];
};

TEST_F(TextDrawing, GlyphTakesTheColourAlphaAndBlend) {
  const ColourCase cases[] = {
      {ALPHABLEND, 1.0f, {0, 0, 0}, {255, 128, 0}, {255, 128, 0}},
      {MASKBLEND, 1.0f, {0, 0, 0}, {20, 200, 90}, {20, 200, 90}},
      {ALPHABLEND, 0.5f, {0, 0, 0}, {255, 128, 0}, {128, 64, 0}},
      {ALPHABLEND, 0.5f, {0, 0, 200}, {200, 0, 0}, {100, 0, 100}},
      {LIGHTBLEND, 1.0f, {0, 0, 100}, {255, 128, 0}, {255, 128, 100}},
      {SHADEBLEND, 1.0f, {200, 200, 200}, {255, 128, 0}, {200, 100, 0}},
  };
  for (const auto& c : cases) {
    Clear(c.background[0], c.background[1], c.background[2]);
    SetBlend(c.blend);
    SetAlpha(c.alpha);
    SetColor(c.colour[0], c.colour[1], c.colour[2]);
    DrawText(kBlock, 100.0f, 50.0f);
    const PixmapPtr frame = headless::CaptureBackBuffer();
    ASSERT_TRUE(frame);
    const uint32_t inside = ReadPixel(frame, 107, 62);
    const int got[3] = {static_cast<int>((inside >> 16) & 255),
                        static_cast<int>((inside >> 8) & 255), static_cast<int>(inside & 255)};
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(got[i], c.expected[i], 2) << "blend " << c.blend << " channel " << i;
    // Nothing is drawn beyond the text's box.
    const uint32_t outside = ReadPixel(frame, 130, 62);
    const uint32_t bg = (static_cast<uint32_t>(c.background[0]) << 16) |
                        (static_cast<uint32_t>(c.background[1]) << 8) |
                        static_cast<uint32_t>(c.background[2]);
    EXPECT_EQ(outside & 0xFFFFFFu, bg);
  }
}

TEST_F(TextDrawing, LineAdvancesGlyphByGlyph) {
  Clear(0, 0, 0);
  SetBlend(ALPHABLEND);
  DrawText(kBlock + u" " + kBlock, 10.0f, 10.0f);
  const PixmapPtr frame = headless::CaptureBackBuffer();
  const int advance = TextWidth(kBlock);
  const int space = TextWidth(u" ");
  // The middle of each block is lit, the middle of the gap between them is not.
  EXPECT_EQ(ReadPixel(frame, 10 + advance / 2, 20) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(ReadPixel(frame, 10 + advance + space + advance / 2, 20) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(ReadPixel(frame, 10 + advance + space / 2, 20) & 0xFFFFFFu, 0u);
  EXPECT_EQ(LitBox(frame, 0).right, 10 + 2 * advance + space);  // the last block's spill
}

TEST_F(TextDrawing, DefaultFontDraws) {
  SetImageFont(nullptr);
  Clear(0, 0, 0);
  SetBlend(ALPHABLEND);
  DrawText(u"Mirethorn", 40.0f, 40.0f);
  const Box box = LitBox(headless::CaptureBackBuffer(), 0);
  EXPECT_GE(box.left, 39);
  EXPECT_GE(box.top, 40);
  EXPECT_LE(box.right, 40 + TextWidth(u"Mirethorn"));
  EXPECT_LT(box.bottom, 40 + TextHeight(u"Mirethorn"));
  EXPECT_GT(box.right - box.left, TextWidth(u"Mirethorn") / 2);
}

}  // namespace
