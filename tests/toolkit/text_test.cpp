/*
 * Tests TText, memos, shadowed text and DrawImageText, using either a bitmap font built by
 * tk::GlyphRow or an image font loaded from a TrueType file. A bitmap font shares one letter
 * object per character, and each draw moves that letter's rectangle, so the tests read where each
 * letter was last placed through GetLetter. Image fonts are checked by measuring with TextWidth
 * and TextHeight and by scanning captured pixels. Several tests also check the colour, alpha and
 * selected image font left behind after drawing.
 */
#include <gtest/gtest.h>

#include "platform/video/drawing/image_font.h"
#include "toolkit/memo.h"
#include "toolkit/shadowed_text.h"
#include "toolkit/text.h"
#include "toolkit_fixtures.h"

namespace {

// "a" advances 10 (red), "b" 12 (green), "c" 8 (blue), "d" 30 (white); line height 30.
FontPtr TestFont(float lineHeight = 30) {
  // The glyph strip is as tall as the line height, so TestFont(25) keeps the same advances with a
  // 25-pixel line.
  return CreateFont(tk::GlyphRow(static_cast<int>(lineHeight),
                                 {{10, tk::kRed}, {12, tk::kGreen}, {8, tk::kBlue},
                                  {30, tk::kWhite}}),
                    u"abcd", lineHeight, 0);
}

// CreateText keeps the given rectangle and writes the handle mode and offsets into it, and the
// default colour is white 0x00FFFFFF. A TText made without CreateText has alpha 0 but is still
// white.
TEST(Text, CreationKeepsTheRectangleAndWritesItsHandleAndOffsets) {
  DimPtr dim = CreateDim(100, 50);
  FontPtr font = TestFont();
  TextPtr t = CreateText(u"ab", dim, font, 0.7f, 1, 3, -4);
  EXPECT_EQ(t->dim, dim);
  EXPECT_EQ(dim->handleMode, 1);
  EXPECT_FLOAT_EQ(dim->offsetX, 3);
  EXPECT_FLOAT_EQ(dim->offsetY, -4);
  EXPECT_FLOAT_EQ(t->alpha, 0.7f);
  EXPECT_EQ(t->visible, 1);
  EXPECT_EQ(t->color->packed, 0x00FFFFFF);
  EXPECT_EQ(t->font.bitmap, font);
  TText plain;
  EXPECT_FLOAT_EQ(plain.alpha, 0.0f);
  EXPECT_EQ(plain.color->red, 255);
}

// A space, or a character the font lacks, advances half the line height. So "a b" is 10 + 15 + 12
// = 37 and "aZ" is 10 + 15, while at line height 25 the space is 12.5. Width takes no account of
// visible.
TEST(Text, BitmapWidthAddsAdvancesAndHeightIsTheLineHeight) {
  FontPtr font = TestFont();
  struct {
    String text;
    float width;
  } cases[] = {{u"", 0}, {u"ab", 22}, {u"a b", 37}, {u"aZ", 25}, {u"abcd", 60}};
  for (auto& c : cases) {
    TextPtr t = CreateText(c.text, CreateDim(0, 0), font);
    EXPECT_FLOAT_EQ(t->Width(), c.width) << ToUtf8(c.text);
    EXPECT_FLOAT_EQ(t->Height(), 30.0f);
  }
  FontPtr half = TestFont(25);
  EXPECT_FLOAT_EQ(CreateText(u"a b c", CreateDim(0, 0), half)->Width(), 10 + 12.5f + 12 + 12.5f + 8);
  TextPtr hidden = CreateText(u"ab", CreateDim(0, 0), font);
  hidden->visible = 0;
  EXPECT_FLOAT_EQ(hidden->Width(), 22.0f);
}

// The advances add up exactly, but each letter is placed at the truncated sum. The letter takes
// the text's alpha, and the alpha in force goes back to 1 afterwards.
TEST(Text, BitmapDrawPlacesLettersByWholePixelAdvances) {
  tk::OpenScreen();
  FontPtr half = TestFont(25);
  TextPtr t = CreateText(u"a b c", CreateDim(100, 50), half, 0.5f);
  t->Draw();
  // a at 0, the space to 10, b at trunc(22.5) = 22, the space to 34, c at trunc(46.5) = 46.
  EXPECT_FLOAT_EQ(half->GetLetter(u"b")->dim->x, 122.0f);
  EXPECT_FLOAT_EQ(half->GetLetter(u"c")->dim->x, 146.0f);
  EXPECT_FLOAT_EQ(half->GetLetter(u"c")->dim->y, 50.0f);
  EXPECT_FLOAT_EQ(half->GetLetter(u"c")->alpha, 0.5f);
  EXPECT_FLOAT_EQ(GetAlpha(), 1.0f);
}

// Unscaled, a covers 100..110 and b covers 110..122, so the pixels at 124 and 98 fall outside
// both.
TEST(Text, BitmapDrawShowsLettersSideBySideAndScaledAboutTheirOwnBoxes) {
  tk::OpenScreen();
  FontPtr font = TestFont();
  DimPtr dim = CreateDim(100, 50);
  TextPtr t = CreateText(u"ab", dim, font);
  t->Draw();
  EXPECT_TRUE(tk::Near(tk::PixelAt(104, 60), {255, 0, 0}));
  EXPECT_TRUE(tk::Near(tk::PixelAt(115, 60), {0, 255, 0}));
  EXPECT_TRUE(tk::Near(tk::PixelAt(124, 60), {0, 0, 0}));
  EXPECT_TRUE(tk::Near(tk::PixelAt(98, 60), {0, 0, 0}));

  // Scale 2: "a" grows about 105 (to 95..115), "b" about 116 (to 104..128), drawn over it.
  Cls();
  dim->scaleX = dim->scaleY = 2.0f;
  t->Draw();
  EXPECT_FLOAT_EQ(font->GetLetter(u"b")->dim->x, 110.0f);  // advances are not scaled
  EXPECT_TRUE(tk::Near(tk::PixelAt(98, 60), {255, 0, 0}));
  EXPECT_TRUE(tk::Near(tk::PixelAt(108, 60), {0, 255, 0}));
  EXPECT_TRUE(tk::Near(tk::PixelAt(126, 90), {0, 255, 0}));
  EXPECT_TRUE(tk::Near(tk::PixelAt(130, 60), {0, 0, 0}));
}

// Neither a hidden text nor one with a null font draws anything, and the fontless one measures 0.
TEST(Text, HiddenOrFontlessTextDrawsNothing) {
  tk::OpenScreen();
  TextPtr hidden = CreateText(u"ab", CreateDim(100, 50), TestFont());
  hidden->visible = 0;
  hidden->Draw();
  TextPtr fontless = CreateText(u"ab", CreateDim(100, 50), nullptr);
  fontless->Draw();
  EXPECT_FLOAT_EQ(fontless->Width(), 0.0f);
  EXPECT_TRUE(tk::Near(tk::PixelAt(104, 60), {0, 0, 0}));
}

TEST(Text, ImageFontTextMeasuresInTheSelectedFontAndDrawsInItsColour) {
  tk::OpenScreen();
  SetImageFont(nullptr);
  TextPtr t = CreateText(u"MMMM", CreateDim(100, 100), ImageFontPtr());
  // Without an image font of its own the text is fontless; with one it measures like the
  // framework.
  ImageFontPtr big = LoadImageFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 40);
  ASSERT_NE(big, nullptr);
  t->font = big;
  // Width measures with the image font currently selected, which here is still the default. It
  // only matches big once Draw has selected big.
  const float before = t->Width();
  EXPECT_FLOAT_EQ(before, static_cast<float>(TextWidth(u"MMMM")));  // the default font
  t->color = CreateColor(0x0000FF00);
  t->alpha = 1.0f;
  t->Draw();
  EXPECT_EQ(GetImageFont(), big);  // stays selected
  EXPECT_NE(t->Width(), before);
  EXPECT_FLOAT_EQ(t->Width(), static_cast<float>(TextWidth(u"MMMM")));
  EXPECT_FLOAT_EQ(t->Height(), static_cast<float>(TextHeight(u"MMMM")));
  int r, g, b;
  // Draw sets the colour back to white afterwards.
  GetColor(r, g, b);
  EXPECT_EQ(r + g + b, 3 * 255);
  // Some pixel of the text is green, none is red.
  PixmapPtr shot = headless::CaptureBackBuffer();
  // The colour 0x0000FF00 shows as green, so the scan of the text's box finds green and no red.
  bool green = false, red = false;
  for (int y = 100; y < 160; ++y)
    for (int x = 100; x < 100 + static_cast<int>(t->Width()); ++x) {
      uint32_t v = ReadPixel(shot, x, y);
      green |= ((v >> 8) & 255) > 200;
      red |= ((v >> 16) & 255) > 50;
    }
  EXPECT_TRUE(green);
  EXPECT_FALSE(red);
}

// Where each of the four letters of "abcd" was drawn last (they are shared by the font).
struct Placed {
  float ax, ay, bx, by, cx, cy, dx, dy;
};
// Reads the position where each shared letter was last placed.
Placed PlacedLetters(const FontPtr& f) {
  auto at = [&](const char16_t* c) { return f->GetLetter(c)->dim; };
  return {at(u"a")->x, at(u"a")->y, at(u"b")->x, at(u"b")->y,
          at(u"c")->x, at(u"c")->y, at(u"d")->x, at(u"d")->y};
}

TEST(Text, MemoWrapsAtAnyCharacterThatWouldPassTheRightEdge) {
  tk::OpenScreen();
  // Every glyph 30 wide: "abcd" in a rectangle from x 0 to 100.
  FontPtr font = CreateFont(tk::GlyphRow(30, {{30, tk::kRed}, {30, tk::kRed}, {30, tk::kRed},
                                              {30, tk::kRed}}),
                            u"abcd", 30, 0);
  // With wrap 1, d at 90 would end at 120, past the edge at 100. It therefore starts the next line
  // at x 0, one line height (30) lower.
  MemoPtr memo = CreateMemo(font, u"abcd", CreateDim(0, 10, 100, 0), 1, 1.0f);
  memo->Draw();
  Placed p = PlacedLetters(font);
  EXPECT_FLOAT_EQ(p.ax, 0);
  EXPECT_FLOAT_EQ(p.bx, 30);
  EXPECT_FLOAT_EQ(p.cx, 60);
  EXPECT_FLOAT_EQ(p.cy, 10);
  EXPECT_FLOAT_EQ(p.dx, 0);
  EXPECT_FLOAT_EQ(p.dy, 40);

  for (int wrap : {0, 2}) {  // any other value: one line past the edge
    memo->wrap = wrap;
    memo->Draw();
    p = PlacedLetters(font);
    EXPECT_FLOAT_EQ(p.dx, 90) << wrap;
    EXPECT_FLOAT_EQ(p.dy, 10) << wrap;
  }

  // A first character wider than the rectangle leaves the first line empty.
  memo->wrap = 1;
  // At width 20 even the first a (30 wide) does not fit, so the break comes before it and it lands
  // at y 40.
  memo->dim->width = 20;
  memo->text = String(1, u'a');
  memo->Draw();
  p = PlacedLetters(font);
  EXPECT_FLOAT_EQ(p.ax, 0);
  EXPECT_FLOAT_EQ(p.ay, 40);
  EXPECT_EQ(memo->State(), 0);
}

// Neither a hidden memo nor a fontless one draws anything.
TEST(Text, HiddenOrFontlessMemoDrawsNothing) {
  tk::OpenScreen();
  FontPtr font = TestFont();
  MemoPtr hidden = CreateMemo(font, u"ab", CreateDim(100, 50, 200, 0), 1, 1.0f);
  hidden->visible = 0;
  hidden->Draw();
  CreateMemo(nullptr, u"ab", CreateDim(100, 50, 200, 0), 1, 1.0f)->Draw();
  EXPECT_TRUE(tk::Near(tk::PixelAt(104, 60), {0, 0, 0}));
  EXPECT_FLOAT_EQ(font->GetLetter(u"a")->dim->x, 0.0f);  // never placed
}

TEST(Text, ImageFontMemoBreaksByTheHeightOfItsWholeText) {
  tk::OpenScreen();
  ImageFontPtr font = LoadImageFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20);
  ASSERT_NE(font, nullptr);
  SetImageFont(font);
  const int w = TextWidth(u"W");
  const int h = TextHeight(u"WWW");
  // Room for two W's: the third starts the next line, one text height lower.
  MemoPtr memo = CreateMemo(font, u"WWW", CreateDim(100, 100, static_cast<float>(2 * w), 0), 1,
                            1.0f);
  memo->Draw();
  PixmapPtr shot = headless::CaptureBackBuffer();
  auto inkIn = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if ((ReadPixel(shot, x, y) & 0xFFFFFFu) != 0) return true;
    return false;
  };
  // Ink shows across the first line and under the single W of the second line. None shows after
  // that W on the second line, nor past the two W's of the first.
  EXPECT_TRUE(inkIn(100, 100, 100 + 2 * w, 100 + h));
  EXPECT_TRUE(inkIn(100, 100 + h, 100 + w, 100 + 2 * h));
  EXPECT_FALSE(inkIn(100 + w + 2, 100 + h, 100 + 3 * w, 100 + 2 * h));
  EXPECT_FALSE(inkIn(100 + 2 * w + 2, 100, 100 + 3 * w + 4, 100 + h));
  // The alpha in force is 1 after the memo draws.
  EXPECT_FLOAT_EQ(GetAlpha(), 1.0f);
}

// With a null font, DrawShadowedText uses the image font already selected. Align 0 puts the left
// of the text at x, 1 shifts it left by half its width, 2 by its full width, and 5 acts like 0.
TEST(Text, ShadowedTextDrawsTwoShadowsAroundTheAlignedText) {
  tk::OpenScreen();
  ImageFontPtr font = LoadImageFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 24);
  ASSERT_NE(font, nullptr);
  SetImageFont(font);
  const int w = TextWidth(u"I");
  // On a blue background the black and grey shadows can be told apart from it.
  SetClsColor(0, 0, 255);
  // The left edge of the red text (a single vertical bar).
  auto leftRed = [](const PixmapPtr& shot) {
    for (int x = 300; x < 500; ++x)
      for (int y = 280; y < 340; ++y) {
        uint32_t v = ReadPixel(shot, x, y);
        // Strong red with little green marks the text itself rather than its shadows.
        if (((v >> 16) & 255) > 128 && ((v >> 8) & 255) < 60) return x;
      }
    return -1;
  };
  struct {
    int align, shift;
  } cases[] = {{0, 0}, {1, w / 2}, {2, w}, {5, 0}};
  int base = -1;
  for (auto& c : cases) {
    Cls();
    DrawShadowedText(u"I", 400, 300, nullptr, c.align, 255, 0, 0);
    int r, g, b;
    GetColor(r, g, b);
    EXPECT_EQ(r + g + b, 3 * 255);
    const int left = leftRed(headless::CaptureBackBuffer());
    // base is the left edge found for align 0, and the later cases are measured against it.
    if (base < 0) base = left;
    EXPECT_EQ(left, base - c.shift) << c.align;
  }
  EXPECT_EQ(GetImageFont(), font);
  EXPECT_GE(base, 400);
  // The grey shadow shows left of the text, the black one below it, over the blue background.
  Cls();
  DrawShadowedText(u"I", 400, 300, font, 0, 255, 0, 0);
  PixmapPtr shot = headless::CaptureBackBuffer();
  bool grey = false, black = false;
  for (int y = 290; y < 340; ++y) {
    // One pixel left of the text, the grey shadow shows as red and green within 8 of each other.
    const uint32_t v = ReadPixel(shot, base - 1, y);
    const int r = (v >> 16) & 255, g = (v >> 8) & 255;
    grey |= r > 30 && r - g < 8 && g - r < 8;
    for (int x = base; x < base + w; ++x) {
      uint32_t u = ReadPixel(shot, x, y);
      black |= ((u >> 16) & 255) < 40 && ((u >> 8) & 255) < 40 && (u & 255) < 40;
    }
  }
  EXPECT_TRUE(grey);
  EXPECT_TRUE(black);
  SetClsColor(0, 0, 0);
}

// DrawImageText writes the text, font and position into the target. Align 1 centres the text on x:
// abc is 30 wide, so x becomes 185 and c is placed at 185 + 22 = 207. Align 0 puts the left edge
// at x.
TEST(Text, ImageTextTargetTakesTextFontAndCentredPosition) {
  tk::OpenScreen();
  FontPtr font = TestFont();
  TextPtr target = CreateText(u"", CreateDim(0, 0), nullptr);
  DrawImageText(u"abc", target, font, 200, 80, 1);  // 30 wide: x = 200 - 15
  EXPECT_EQ(target->text, u"abc");
  EXPECT_EQ(target->font.bitmap, font);
  EXPECT_FLOAT_EQ(target->dim->x, 185.0f);
  EXPECT_FLOAT_EQ(target->dim->y, 80.0f);
  EXPECT_FLOAT_EQ(font->GetLetter(u"c")->dim->x, 207.0f);
  DrawImageText(u"ab", target, font, 200, 80, 1);  // 22 wide: x = 200 - 11
  EXPECT_FLOAT_EQ(target->dim->x, 189.0f);
  DrawImageText(u"ab", target, font, 200, 80, 0);
  EXPECT_FLOAT_EQ(target->dim->x, 200.0f);
}

}  // namespace
