// Decoding the pictures a player brings: large photos shrunk to cover the place they are shown
// in, headers claiming more than any camera takes, thin strips, CMYK and YCCK JPEGs, clear pixels.
#include <png.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include "support/drawing_fixtures.h"
#include "support/game_fixtures.h"
#include "support/picture_bytes.h"
#include "support/sanitized_build.h"
#include "support/test_support.h"

namespace picture_decoding_test {
namespace {

using gfx_test::ColorNear;
using gfx_test::Opaque;

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = test_support::TempHome() + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// A PNG of w x h of the colour type and bit depth given, each row's bytes (as the file holds
// them, before filtering) made by `paint`; Adam7-interlaced when asked.
std::vector<uint8_t> PngBytes(uint32_t w, uint32_t h, int colourType, int bitDepth,
                              const picture_bytes::RowBytes& paint, bool interlaced = false) {
  picture_bytes::PngKind kind{.colourType = colourType, .bitDepth = bitDepth};
  kind.interlaced = interlaced;
  return picture_bytes::Png(w, h, kind, paint);
}

// An RGB PNG painted by a row painter of the shared fixtures.
std::vector<uint8_t> RgbPng(int w, int h, const test_support::RowPainter& paint, bool interlaced = false) {
  return PngBytes(static_cast<uint32_t>(w), static_cast<uint32_t>(h), PNG_COLOR_TYPE_RGB, 8,
                  [&](uint32_t y, std::vector<uint8_t>& row) { paint(static_cast<int>(y), row.data()); },
                  interlaced);
}

// A one-bit grey PNG of w x h, black with a white first column: as small a file as such a size
// can be.
std::vector<uint8_t> OneBitPng(uint32_t w, uint32_t h) {
  return PngBytes(w, h, PNG_COLOR_TYPE_GRAY, 1, [](uint32_t, std::vector<uint8_t>& row) {
    std::fill(row.begin(), row.end(), 0);
    row[0] = 0x80;
  });
}

struct Size {
  int w, h;
};

// A photo larger than 2048 pixels on a side fills the place it is shown in with its middle, of
// the place's shape, at the place's size: never smaller (they were shrunk by whole factors to
// 670 x 494 or so: a 3840 x 2160 photo came out 960 x 540, a 12,000 x 9,000 one 750 x 562),
// nothing of the rest shows, and a few megabytes do it whatever the size.
TEST(PictureDecoding, ThePlaceIsCoveredByThePicturesMiddle) {
  test_support::BoundMemoryFromHere();
  const Size kScreen{800, 600}, kBoard{670, 494};
  const struct {
    Size picture;
    Size place;
    bool png;
    bool interlaced;
  } cases[] = {
      {{3000, 2000}, kScreen, false, false},  {{3840, 2160}, kScreen, false, false},
      {{4032, 3024}, kScreen, false, false},  {{4080, 3072}, kScreen, false, false},
      {{4096, 3072}, kScreen, false, false},  {{4624, 3468}, kScreen, false, false},
      {{5184, 3888}, kScreen, false, false},  {{6000, 4000}, kScreen, false, false},
      {{6000, 4500}, kScreen, false, false},  {{8160, 6120}, kScreen, false, false},
      {{9248, 6936}, kScreen, false, false},  {{12000, 9000}, kScreen, false, false},
      {{3024, 4032}, kScreen, false, false},  {{4032, 3024}, kBoard, false, false},
      {{2049, 1600}, kScreen, false, false},  {{6000, 4000}, kScreen, true, false},
      {{6000, 4000}, kBoard, true, false},    {{4099, 2051}, kScreen, true, true},
  };
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.picture.w) + "x" + std::to_string(c.picture.h) + "-" +
                             std::to_string(c.place.w) + (c.interlaced ? "-interlaced" : "") +
                             (c.png ? ".png" : ".jpg");
    SCOPED_TRACE(name);
    const auto paint = test_support::MiddleMarked(c.picture.w, c.picture.h, c.place.w, c.place.h);
    const std::string path =
        WriteFile(name, c.png ? RgbPng(c.picture.w, c.picture.h, paint, c.interlaced)
                              : test_support::JpegBytes(c.picture.w, c.picture.h, paint));
    std::string problem = "unchanged";
    const PixmapPtr shown = c.place.w == kScreen.w ? LoadPixmap(path, problem)
                                                   : LoadPixmap(path, problem, c.place.w, c.place.h);
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(test_support::ShowsTheMarkedMiddle(shown, c.place.w, c.place.h));
    if (shown) {
      EXPECT_FALSE(shown->hadAlpha);
    }
  }
  // The sanitizer holds freed blocks back (256 MB of them): there the resident size tells nothing.
  if (!test_support::Sanitized()) {
    EXPECT_LT(test_support::PeakResidentMb(), 200.0);
  }
}

// A large picture shrinks to the same pixels, to the last bit, whether its rows come from the top
// down (a plain PNG) or in an interlaced PNG's seven passes: every box, the bottom row and the
// right column among them, sums the same pixels however they arrive.
TEST(PictureDecoding, AnInterlacedPictureShrinksToExactlyThePixelsOfThePlainOne) {
  // Colours and alphas varying from pixel to pixel, so that a pixel missed or summed twice shows.
  const auto paint = [](uint32_t y, std::vector<uint8_t>& row) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>((i * 7 + y * 13 + (i * y) % 251) % 256);
  };
  // Some rows and columns of the picture's middle share a box, others have one of their own.
  std::vector<PixmapPtr> shown;
  for (const bool interlaced : {false, true}) {
    const std::string path = WriteFile(interlaced ? "interlaced.png" : "plain.png",
                                       PngBytes(2049, 700, PNG_COLOR_TYPE_RGB_ALPHA, 8, paint, interlaced));
    std::string problem;
    shown.push_back(LoadPixmap(path, problem));
    ASSERT_TRUE(shown.back()) << problem;
    ASSERT_EQ(shown.back()->width, 800);
    ASSERT_EQ(shown.back()->height, 600);
  }
  EXPECT_TRUE(shown[0]->pixels == shown[1]->pixels);
  // Not left clear anywhere: the last row and column of boxes were written out too.
  EXPECT_NE(shown[0]->Get(799, 599), 0u);
  EXPECT_NE(shown[0]->Get(799, 0), 0u);
}

// Pictures within 2048 pixels on a side are kept as they are, whatever the place.
TEST(PictureDecoding, PicturesWithin2048PixelsAreKeptAsTheyAre) {
  const Size sizes[] = {{2048, 1}, {1, 2048}, {2048, 2048}, {640, 480}, {1024, 768}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    const std::string path = WriteFile("kept.jpg", test_support::JpegBytes(s.w, s.h, Opaque(20, 90, 160)));
    std::string problem;
    for (const PixmapPtr& p : {LoadPixmap(path), LoadPixmap(path, problem, 670, 494)}) {
      ASSERT_TRUE(p);
      EXPECT_EQ(p->width, s.w);
      EXPECT_EQ(p->height, s.h);
      EXPECT_TRUE(ColorNear(p->Get(s.w - 1, s.h - 1), 20, 90, 160, 3));
    }
  }
}

// Colours are weighed by their alpha as a large picture is shrunk: clear red pixels between
// opaque blue ones lend no red, only clearness.
TEST(PictureDecoding, ClearPixelsLendNoColourWhenAPictureIsShrunk) {
  const std::string path =
      WriteFile("checks.png", PngBytes(4096, 3072, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                                       [](uint32_t y, std::vector<uint8_t>& row) {
                                         for (size_t x = 0; x < row.size() / 4; ++x) {
                                           const bool opaque = (x + y) % 2 == 0;
                                           const uint8_t px[4] = {static_cast<uint8_t>(opaque ? 0 : 255), 0,
                                                                  static_cast<uint8_t>(opaque ? 255 : 0),
                                                                  static_cast<uint8_t>(opaque ? 255 : 0)};
                                           std::memcpy(&row[x * 4], px, 4);
                                         }
                                       }));
  const PixmapPtr shown = LoadPixmap(path);
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->width, 800);
  ASSERT_EQ(shown->height, 600);
  EXPECT_TRUE(shown->hadAlpha);
  for (int y = 0; y < shown->height; ++y) {
    for (int x = 0; x < shown->width; ++x) {
      const uint32_t c = shown->Get(x, y);
      ASSERT_TRUE(ColorNear(c, 0, 0, 255, 0)) << x << ", " << y;
      ASSERT_NEAR(static_cast<int>(c >> 24), 128, 30) << x << ", " << y;
    }
  }
}

// A large picture whose middle is at least half its place is enlarged to fill it; a thinner one
// (a strip of 1 x 100,000 gave a black slide and stripes) is refused, saying why.
TEST(PictureDecoding, StripsTooThinToShowAreRefusedAndNoLessThanHalfThePlaceFillIt) {
  auto greyPng = [](uint32_t w, uint32_t h) {
    return PngBytes(w, h, PNG_COLOR_TYPE_GRAY, 8,
                    [](uint32_t, std::vector<uint8_t>& row) { std::fill(row.begin(), row.end(), 200); });
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* problem;
  } refused[] = {
      {"tall.png", greyPng(1, 100000), "at 1 x 100000 pixels it is too thin a strip to show"},
      {"wide.png", greyPng(100000, 1), "at 100000 x 1 pixels it is too thin a strip to show"},
      {"wide.jpg", test_support::JpegBytes(2049, 1, Opaque(9, 9, 9)),
       "at 2049 x 1 pixels it is too thin a strip to show"},
      {"banner.jpg", test_support::JpegBytes(3000, 240, Opaque(9, 9, 9)),
       "at 3000 x 240 pixels it is too thin a strip to show"},
  };
  for (const auto& c : refused) {
    const std::string path = WriteFile(c.name, c.bytes);
    for (const Size place : {Size{800, 600}, Size{670, 494}}) {
      std::string problem;
      EXPECT_FALSE(LoadPixmap(path, problem, place.w, place.h)) << c.name;
      EXPECT_EQ(problem, c.problem);
    }
    EXPECT_FALSE(LoadImage(path)) << c.name;
  }
  const std::string banner =
      WriteFile("banner.jpg", test_support::JpegBytes(3000, 300, test_support::MiddleMarked(3000, 300, 800, 600)));
  EXPECT_TRUE(test_support::ShowsTheMarkedMiddle(LoadPixmap(banner), 800, 600));
}

// The processor time this thread has used, in milliseconds: what a picture's decoding costs,
// which a busy machine does not change (the wall clock it takes does).
int64_t ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A header claiming more than 250 million pixels (the largest phone photos have 200 million) is
// refused at once, saying so: a 48 KB PNG of 20,000 x 20,000 took seconds and was shown.
TEST(PictureDecoding, HeadersClaimingMoreThanAnyCameraTakesAreRefusedAtOnce) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* problem;
  } cases[] = {
      {"small-file.png", OneBitPng(20000, 20000), "it claims 20000 x 20000 pixels, more than any camera takes"},
      {"just-past.png", test_support::PictureClaimingSize(false, 15812, 15812),
       "it claims 15812 x 15812 pixels, more than any camera takes"},
      {"header.png", test_support::PictureClaimingSize(false, 1000000, 1000000),
       "it claims 1000000 x 1000000 pixels, more than any camera takes"},
      {"header.jpg", test_support::PictureClaimingSize(true, 32767, 32767),
       "it claims 32767 x 32767 pixels, more than any camera takes"},
  };
  for (const auto& c : cases) {
    const std::string path = WriteFile(c.name, c.bytes);
    const int64_t start = ThreadCpuMs();
    std::string problem;
    EXPECT_FALSE(LoadPixmap(path, problem)) << c.name;
    EXPECT_LT(ThreadCpuMs() - start, 500) << c.name;
    EXPECT_EQ(problem, c.problem);
  }
}

// The largest picture that is taken, a one-bit PNG just under the bound, is shown; while it
// decodes the heartbeat (which keeps the window answering) comes every few hundred milliseconds
// of its work. Each beat notes the decoding thread's processor time: on a busy machine the
// thread also waits for its turns, and no window answers meanwhile however often it beats.
std::vector<int64_t> g_beats;
void NoteBeat() { g_beats.push_back(ThreadCpuMs()); }

TEST(PictureDecoding, APictureJustUnderTheBoundIsShownAndTheWindowKeepsAnsweringMeanwhile) {
  const std::string path = WriteFile("just-under.png", OneBitPng(15811, 15811));
  g_beats.clear();
  const DecodeHeartbeat before = SetDecodeHeartbeat(NoteBeat);
  const auto wallStart = std::chrono::steady_clock::now();
  const int64_t start = ThreadCpuMs();
  std::string problem;
  const PixmapPtr shown = LoadPixmap(path, problem);
  const int64_t end = ThreadCpuMs();
  const auto wallEnd = std::chrono::steady_clock::now();
  SetDecodeHeartbeat(before);
  ASSERT_TRUE(shown) << problem;
  EXPECT_EQ(shown->width, 800);
  EXPECT_EQ(shown->height, 600);
  // The middle of a square is its full width: the white first column shows at the left edge.
  EXPECT_TRUE(ColorNear(shown->Get(0, 300), 12, 12, 12, 12));
  EXPECT_TRUE(ColorNear(shown->Get(1, 300), 0, 0, 0, 0));
  const int64_t tookMs = end - start;
  std::printf("a one-bit PNG of 15811 x 15811 took %lld ms of processor time (%lld ms by the "
              "clock), with %zu heartbeats\n",
              static_cast<long long>(tookMs),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         wallEnd - wallStart)
                                         .count()),
              g_beats.size());
  ASSERT_GE(static_cast<int64_t>(g_beats.size()), tookMs / 1000);
  int64_t last = start;
  for (const int64_t beat : g_beats) {
    EXPECT_LT(beat - last, 1000);
    last = beat;
  }
  EXPECT_LT(end - last, 1000);
}

// A JPEG of w x h, written by libjpeg as CMYK or YCCK, its left half one colour and its right
// half another, each given as the inks C, M, Y, K (255 = full) and stored inverted as Adobe's
// programs store them, or as they are where the file has no Adobe marker.
std::vector<uint8_t> InkJpeg(int w, int h, bool ycck, bool adobe, const uint8_t left[4], const uint8_t right[4]) {
  return test_support::InkJpegBytes(w, h, ycck, adobe, [=](int, uint8_t* row) {
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 4; ++k) {
        const uint8_t ink = x < w / 2 ? left[k] : right[k];
        row[static_cast<size_t>(x) * 4 + k] = adobe ? static_cast<uint8_t>(255 - ink) : ink;
      }
  });
}

// CMYK and YCCK JPEGs (print and some editing programs write them) show their colours: they were
// told "damaged". Each ink takes its share of the light, and the black of what is left.
TEST(PictureDecoding, CmykAndYcckJpegsShowTheirColours) {
  const uint8_t red[4] = {0, 255, 255, 0};
  const uint8_t mixed[4] = {64, 128, 0, 32};  // (191, 127, 255) darkened by 223 / 255
  const struct {
    const char* name;
    bool ycck;
    bool adobe;
    Size size;
  } cases[] = {
      {"cmyk.jpg", false, true, {64, 48}},
      {"ycck.jpg", true, true, {64, 48}},
      {"plain-cmyk.jpg", false, false, {64, 48}},
      {"large-cmyk.jpg", false, true, {4000, 3000}},
      {"large-ycck.jpg", true, true, {4000, 3000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteFile(c.name, InkJpeg(c.size.w, c.size.h, c.ycck, c.adobe, red, mixed));
    std::string problem;
    const PixmapPtr p = LoadPixmap(path, problem);
    ASSERT_TRUE(p) << problem;
    EXPECT_FALSE(p->hadAlpha);
    EXPECT_TRUE(ColorNear(p->Get(p->width / 8, p->height / 2), 255, 0, 0, 4));
    EXPECT_TRUE(ColorNear(p->Get(p->width * 7 / 8, p->height / 2), 167, 111, 223, 4));
    EXPECT_EQ(p->Get(p->width / 8, p->height / 2) >> 24, 255u);
  }
}

}  // namespace
}  // namespace picture_decoding_test
