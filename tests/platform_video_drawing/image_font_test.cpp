// TrueType image fonts: loaded or refused, text measured in the selected font, the default font.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/video/graphics.h"
#include "platform/video/drawing/image_font.h"
#include "platform_video_drawing/image_font_fixtures.h"
#include "support/test_support.h"

namespace {

// Writes the bytes as given to a file under the test home and returns its path, so loading can be
// tried on files that exist but hold no font.
std::string WriteText(const std::string& name, const std::string& text) {
  const std::string path = test_support::TempHome() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Text is measured in the selected font alone: scale and rotation leave width and height
// unchanged, and bold widens text without changing its height.
TEST(ImageFont, MeasuresInTheSelectedFontUnscaled) {
  ImageFontPtr small = LoadImageFont(kSans, 12);
  ImageFontPtr large = LoadImageFont(kSans, 32);
  ImageFontPtr bold = LoadImageFont(kSans, 32, BOLDFONT | SMOOTHFONT);
  ASSERT_TRUE(small && large && bold);
  SetImageFont(small);
  const int smallWidth = TextWidth(u"Mirethorn");
  SetImageFont(large);
  const int largeWidth = TextWidth(u"Mirethorn");
  EXPECT_GT(largeWidth, smallWidth * 2);
  SetScale(3.0f, 3.0f);
  SetRotation(45.0f);
  EXPECT_EQ(TextWidth(u"Mirethorn"), largeWidth);
  // At size 32 the ascender 1901 / 2048 * 32 = 29.7 rounds out to 30 and the descender 483 / 2048
  // * 32 = 7.5 to 8, giving 38.
  EXPECT_EQ(TextHeight(u"Mirethorn"), 38);
  SetTransform();
  SetImageFont(bold);
  EXPECT_GT(TextWidth(u"Mirethorn"), largeWidth);
  EXPECT_EQ(TextHeight(u"Mirethorn"), 38);
}

TEST(ImageFont, TextIsReadAsSixteenBitUnits) {
  SetImageFont(LoadImageFont(kSans, 20));
  // A pair of surrogates is one character; an unpaired one still takes a place.
  const String pair = u"\U0001D400";
  // Both halves of a surrogate pair make one character, so the pair adds its own width once.
  EXPECT_EQ(TextWidth(pair + u"0"), TextWidth(pair) + TextWidth(u"0"));
  const String lone(1, static_cast<char16_t>(0xD800));
  // An unpaired surrogate is not skipped: it still measures wider than zero.
  EXPECT_GT(TextWidth(lone), 0);
  EXPECT_EQ(TextWidth(u"\u00e9t\u00e9"), TextWidth(u"\u00e9") * 2 + TextWidth(u"t"));
}

// Missing, empty, plain-text, cut-off and directory paths, the empty path, and sizes of zero or
// below all give no font.
TEST(ImageFont, FilesThatAreNotFontsGiveNoFont) {
  const std::string cases[] = {
      test_support::TempHome() + "/missing.ttf",
      WriteText("empty.ttf", ""),
      WriteText("text.ttf", "this is not a font\n"),
      WriteText("cut.ttf", std::string("\0\1\0\0\0\x10\0\x80", 8)),
      test_support::TempHome(),
      "",
  };
  for (const std::string& path : cases) EXPECT_FALSE(LoadImageFont(path, 20)) << path;
  EXPECT_FALSE(LoadImageFont(kSans, 0));
  EXPECT_FALSE(LoadImageFont(kSans, -5));
}

TEST(ImageFont, FontPathIsMatchedWithoutRegardToCase) {
  const std::string dir = test_support::TempHome() + "/Gfx";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(kSans, dir + "/Title.TTF");
  // A lower-case path finds a directory and file whose names differ from it only in case.
  EXPECT_TRUE(LoadImageFont(test_support::TempHome() + "/gfx/title.ttf", 20));
}

// The default font's numbers match the size-12 sans case: height 15, digits 8 wide, so "0000" is
// 32.
TEST(ImageFont, NoFontSelectsTheDefaultFont) {
  // Before any font is chosen, text is measured in the default font.
  ASSERT_TRUE(GetImageFont());
  const int defaultHeight = TextHeight(u"A");
  const int defaultWidth = TextWidth(u"0000");
  EXPECT_EQ(defaultHeight, 15);
  EXPECT_EQ(defaultWidth, 32);
  SetImageFont(LoadImageFont(kSans, 32));
  EXPECT_EQ(TextHeight(u"A"), 38);
  // A null font, whether passed directly or returned by a failed load, brings back the default
  // rather than keeping the last font.
  SetImageFont(nullptr);
  EXPECT_EQ(TextHeight(u"A"), defaultHeight);
  EXPECT_EQ(TextWidth(u"0000"), defaultWidth);
  SetImageFont(LoadImageFont(test_support::TempHome() + "/missing.ttf", 20));
  EXPECT_EQ(TextHeight(u"A"), defaultHeight);
}

}  // namespace
