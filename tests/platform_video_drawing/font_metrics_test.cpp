// The metrics of a known TrueType font at several sizes.
#include <gtest/gtest.h>

#include "platform/video/graphics.h"
#include "platform/video/drawing/image_font.h"
#include "platform_video_drawing/image_font_fixtures.h"

namespace {

// DejaVu Sans: 2048 units to the em, ascender 1901, descender 483, digits 1303 units wide.
struct MetricsCase {
  int size;
  int height;      // ascender and descender, each rounded outwards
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
  EXPECT_EQ(TextHeight(u"Hello"), c.height);
  EXPECT_EQ(TextHeight(u""), c.height);
  EXPECT_EQ(TextWidth(u""), 0);
  EXPECT_EQ(TextWidth(u"0"), c.digitWidth);
  EXPECT_EQ(TextWidth(u"0123456789"), 10 * c.digitWidth);
  EXPECT_EQ(TextWidth(u"Wave to it"),
            TextWidth(u"Wave") + TextWidth(u" ") + TextWidth(u"to") + TextWidth(u" it"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FontMetrics,
                         testing::Values(MetricsCase{12, 15, 8}, MetricsCase{20, 24, 13},
                                         MetricsCase{32, 38, 20}));

}  // namespace
