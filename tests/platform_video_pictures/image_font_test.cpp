// TrueType image fonts: metrics of a known font, glyphs drawn into a captured frame, the default.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/video/graphics.h"
#include "platform/video/pictures/image_font.h"
#include "platform/video/pictures/pixmap.h"
#include "support/test_support.h"

namespace {

// The font is loaded from this absolute system path; if the file is absent, LoadImageFont gives no
// font, so every ASSERT_TRUE on a loaded font stops its test.
const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const String kBlock = u"\u2588";  // a full block: solid from the ascender down to the descender

// Writes `text` in binary mode, so bytes go out unchanged, to `name` under TempHome and returns
// the path; the stream is a temporary closed at the end of its statement, so the file is complete
// before the path is returned.
std::string WriteText(const std::string& name, const std::string& text) {
  const std::string path = test_support::TempHome() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// DejaVu Sans: 2048 units to the em, ascender 1901, descender 483, digits 1303 units wide.
struct MetricsCase {
  int size;
  // For size 20: 1901 * 20 / 2048 = 18.6 rounds up to 19 and 483 * 20 / 2048 = 4.7 rounds up to 5,
  // giving 24; size 12 gives 12 + 3 = 15 and size 32 gives 30 + 8 = 38.
  int height;      // ascender and descender, each rounded outwards
  // For size 20: 1303 * 20 / 2048 = 12.7, rounded to 13; size 12 gives 7.6 to 8, and size 32 gives
  // 20.4 to 20.
  int digitWidth;  // one digit's advance, rounded
};

class FontMetrics : public testing::TestWithParam<MetricsCase> {};

TEST_P(FontMetrics, MatchTheFontAtItsSize) {
  const MetricsCase c = GetParam();
  ImageFontPtr font = LoadImageFont(kSans, c.size);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->size, c.size);
  SetImageFont(font);
  EXPECT_EQ(GetImageFont(), font);
  // The height is the same for "Hello" and for empty text, so TextHeight reports the font's line
  // height, not the height of the glyphs drawn.
  EXPECT_EQ(TextHeight(u"Hello"), c.height);
  EXPECT_EQ(TextHeight(u""), c.height);
  EXPECT_EQ(TextWidth(u""), 0);
  EXPECT_EQ(TextWidth(u"0"), c.digitWidth);
  EXPECT_EQ(TextWidth(u"0123456789"), 10 * c.digitWidth);
  // Widths add up across the split points, so measuring pieces and summing them gives the same
  // result as measuring the whole line.
  EXPECT_EQ(TextWidth(u"Wave to it"),
            TextWidth(u"Wave") + TextWidth(u" ") + TextWidth(u"to") + TextWidth(u" it"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FontMetrics,
                         testing::Values(MetricsCase{12, 15, 8}, MetricsCase{20, 24, 13},
                                         MetricsCase{32, 38, 20}));

TEST(ImageFont, MeasuresInTheSelectedFontUnscaled) {
  ImageFontPtr small = LoadImageFont(kSans, 12);
  ImageFontPtr large = LoadImageFont(kSans, 32);
  ImageFontPtr bold = LoadImageFont(kSans, 32, BOLDFONT | SMOOTHFONT);
  ASSERT_TRUE(small && large && bold);
  SetImageFont(small);
  const int smallWidth = TextWidth(u"Mirethorn");
  SetImageFont(large);
  const int largeWidth = TextWidth(u"Mirethorn");
  // 32 / 12 is about 2.67, so the large width must be more than double even after each glyph's
  // advance is rounded.
  EXPECT_GT(largeWidth, smallWidth * 2);
  SetScale(3.0f, 3.0f);
  SetRotation(45.0f);
  // Measuring ignores the scale and rotation set for drawing: the width and the height of 38 match
  // the unscaled size-32 font.
  EXPECT_EQ(TextWidth(u"Mirethorn"), largeWidth);
  EXPECT_EQ(TextHeight(u"Mirethorn"), 38);
  SetTransform();
  SetImageFont(bold);
  // Bold at the same size widens the text but leaves the line height unchanged.
  EXPECT_GT(TextWidth(u"Mirethorn"), largeWidth);
  EXPECT_EQ(TextHeight(u"Mirethorn"), 38);
}

TEST(ImageFont, TextIsReadAsSixteenBitUnits) {
  SetImageFont(LoadImageFont(kSans, 20));
  // A pair of surrogates is one character; an unpaired one still takes a place.
  const String pair = u"\U0001D400";
  EXPECT_EQ(TextWidth(pair + u"0"), TextWidth(pair) + TextWidth(u"0"));
  const String lone(1, static_cast<char16_t>(0xD800));
  EXPECT_GT(TextWidth(lone), 0);
  // U+00E9 is a single 16-bit unit, so "été" must measure as two of it plus one "t".
  EXPECT_EQ(TextWidth(u"\u00e9t\u00e9"), TextWidth(u"\u00e9") * 2 + TextWidth(u"t"));
}

TEST(ImageFont, FilesThatAreNotFontsGiveNoFont) {
  const std::string cases[] = {
      test_support::TempHome() + "/missing.ttf",
      WriteText("empty.ttf", ""),
      WriteText("text.ttf", "this is not a font\n"),
      WriteText("cut.ttf", std::string("\0\1\0\0\0\x10\0\x80", 8)),
      test_support::TempHome(),
      "",
  };
  // The cases are a missing file, an empty file, plain text, eight bytes that stop short, a
  // directory and an empty path; each must give a null font.
  for (const std::string& path : cases) EXPECT_FALSE(LoadImageFont(path, 20)) << path;
  EXPECT_FALSE(LoadImageFont(kSans, 0));
  // A readable font file is still refused at a size of zero or below.
  EXPECT_FALSE(LoadImageFont(kSans, -5));
}

TEST(ImageFont, FontPathIsMatchedWithoutRegardToCase) {
  const std::string dir = test_support::TempHome() + "/Gfx";
  std::filesystem::create_directories(dir);
  // copy_file with default options fails if the target already exists, so this relies on TempHome
  // starting without it.
  std::filesystem::copy_file(kSans, dir + "/Title.TTF");
  // The file exists only as Gfx/Title.TTF; on a case-sensitive file system this lowercase path
  // resolves only if both the directory and the file name are matched without regard to case.
  EXPECT_TRUE(LoadImageFont(test_support::TempHome() + "/gfx/title.ttf", 20));
}

TEST(ImageFont, NoFontSelectsTheDefaultFont) {
  // Before any font is chosen, text is measured in the default font.
  ASSERT_TRUE(GetImageFont());
  const int defaultHeight = TextHeight(u"A");
  const int defaultWidth = TextWidth(u"0000");
  EXPECT_EQ(defaultHeight, 15);
  // Four digits at 32 gives 8 per digit; with height 15 this matches the size-12 row of the
  // metrics table.
  EXPECT_EQ(defaultWidth, 32);
  SetImageFont(LoadImageFont(kSans, 32));
  EXPECT_EQ(TextHeight(u"A"), 38);
  SetImageFont(nullptr);
  EXPECT_EQ(TextHeight(u"A"), defaultHeight);
  EXPECT_EQ(TextWidth(u"0000"), defaultWidth);
  // A missing file loads as null, so selecting it behaves like SetImageFont(nullptr) and falls
  // back to the default font.
  SetImageFont(LoadImageFont(test_support::TempHome() + "/missing.ttf", 20));
  EXPECT_EQ(TextHeight(u"A"), defaultHeight);
}

// ---- Drawing ---------------------------------------------------------------------------------

struct Box {
  // Starts as an empty box: left and top sit past an 800 x 600 frame and right and bottom at -1,
  // so the first lit pixel sets all four; if nothing is lit, right stays below left.
  int left = 800, top = 600, right = -1, bottom = -1;  // inclusive
};

// The smallest box around every pixel that differs from the background.
Box LitBox(const PixmapPtr& frame, uint32_t background) {
  Box box;
  for (int y = 0; y < frame->height; ++y) {
    for (int x = 0; x < frame->width; ++x) {
      // Alpha is masked off on both sides, so only the colour decides whether a pixel is lit.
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
  // Each test opens its own 800 x 600 screen and resets drawing state, so blend, alpha and colour
  // from earlier cases do not carry over; the size-20 font is kept in `font`.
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

// Case one spans 17 columns by 24 rows; scale 2 doubles both to 34 by 48; turning by 90 degrees
// about (100, 50) lays the 24 rows leftwards (76 to 99) and the 17 columns downwards (49 to 65).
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
  // The ink must stay inside the measured box: right edge 311 is no more than 300 plus the
  // 13-pixel advance, and bottom 218 is below 200 plus the 24-row height.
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
    // Point (107, 62) lies inside the block's box from the placement test (99 to 115, 50 to 73),
    // and (130, 62) lies to its right; channels are read as red in bits 16 to 23, then green, then
    // blue.
    const uint32_t inside = ReadPixel(frame, 107, 62);
    const int got[3] = {static_cast<int>((inside >> 16) & 255),
                        static_cast<int>((inside >> 8) & 255), static_cast<int>(inside & 255)};
    // Worked examples: half alpha gives 200 * 0.5 red plus 200 * 0.5 of the blue background, so
    // (100, 0, 100); light adds to (0, 0, 100); shade multiplies 200 by 255/255 and by 128/255,
    // giving (200, 100, 0); the tolerance of 2 covers rounding.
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
  // The lower bound of 39 allows the one-column spill to the left of the pen; the other checks
  // only require the ink to stay inside the measured box and to cover more than half of its width.
  EXPECT_GE(box.left, 39);
  EXPECT_GE(box.top, 40);
  EXPECT_LE(box.right, 40 + TextWidth(u"Mirethorn"));
  EXPECT_LT(box.bottom, 40 + TextHeight(u"Mirethorn"));
  EXPECT_GT(box.right - box.left, TextWidth(u"Mirethorn") / 2);
}

}  // namespace
