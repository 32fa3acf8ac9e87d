// The start's check of the game folder's pictures against the picture loader: every picture the
// loader shows passes, more after its end among them, and every one cut short or damaged at its
// head or tail is named.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "datafiles/game_files.h"
#include "platform/files/files.h"
#include "platform/video/pictures/pixmap.h"
#include "support/game_fixtures.h"
#include "support/test_support.h"

namespace game_file_check_test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes Cut(const Bytes& bytes, size_t from, size_t to) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

// A picture's colours: a gradient, so that the coded data is not all alike.
void Gradient(int y, uint8_t* rgb, int w) {
  for (int x = 0; x < w; ++x) {
    rgb[3 * x] = static_cast<uint8_t>(x * 4);
    rgb[3 * x + 1] = static_cast<uint8_t>(y * 5);
    rgb[3 * x + 2] = static_cast<uint8_t>(x + y);
  }
}

// `n` bytes of a phone's film as far as the check is concerned: anything but an end marker.
Bytes Film(size_t n) {
  Bytes film(n);
  uint32_t state = 12345;
  for (size_t i = 0; i < n; ++i) {
    state = state * 1103515245u + 12345u;
    film[i] = static_cast<uint8_t>(state >> 16);
    if (i > 0 && film[i - 1] == 0xff && film[i] == 0xd9) film[i] = 0xd8;
  }
  return film;
}

// A picture's colours: noise, whose coded data holds many a 0xff byte (coded as FF 00).
void Noise(int y, uint8_t* rgb, int w) {
  uint32_t state = 977u * static_cast<uint32_t>(y) + 1u;
  for (int x = 0; x < 3 * w; ++x) {
    state = state * 1103515245u + 12345u;
    rgb[x] = static_cast<uint8_t>(state >> 16);
  }
}

// Whether the coded data after the JPEG's start of scan holds a coded 0xff (FF 00).
bool CodedDataHoldsFF00(const Bytes& jpeg) {
  for (size_t i = 2, scan = 0; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xda) scan = i;
    if (scan && i > scan + 2 && jpeg[i] == 0xff && jpeg[i + 1] == 0) return true;
  }
  return false;
}

// The JPEG with `segments` comments added before its frame header.
Bytes WithComments(const Bytes& jpeg, int segments) {
  Bytes comments;
  for (int i = 0; i < segments; ++i) comments = comments + Bytes{0xff, 0xfe, 0, 6, 'n', 'o', 't', 'e'};
  return Cut(jpeg, 0, 2) + comments + Cut(jpeg, 2, jpeg.size());
}

}  // namespace

// Each picture that passes is one the loader shows, and each one cut short or damaged at its
// head or its tail is named (even where the loader shows what it has). A PNG with bytes after its
// end chunk and a JPEG with megabytes after its end marker (a phone's motion photo), which the
// loader shows, were named.
TEST(GameFileCheck, EveryPictureTheLoaderShowsPassesAndEveryOneCutShortOrDamagedIsNamed) {
  const std::string pngPath = test_support::TempHome() + "/check.png";
  PixmapPtr picture = CreatePixmap(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) WritePixel(picture, x, y, test_support::Argb(255, x * 4, y * 5, x + y));
  ASSERT_TRUE(SavePixmapPNG(picture, pngPath));
  Bytes png;
  ASSERT_TRUE(LoadBytes(pngPath, png));
  const Bytes jpg = test_support::JpegBytes(64, 48, [](int y, uint8_t* rgb) { Gradient(y, rgb, 64); });
  const Bytes progressive =
      test_support::ProgressiveJpegBytes(64, 48, [](int y, uint8_t* rgb) { Gradient(y, rgb, 64); });
  const Bytes film = Film(3 << 20);
  // Read as a marker, a coded FF 00 in a scan would be taken for a segment whose length is the
  // next coded bytes: the walk over the coded data, needed where the end marker is not in the
  // file's last bytes, must pass over it.
  const Bytes noisy = test_support::JpegBytes(64, 48, [](int y, uint8_t* rgb) { Noise(y, rgb, 64); });
  ASSERT_TRUE(CodedDataHoldsFF00(noisy));
  Bytes badSignature = png;
  badSignature[1] = 'Q';
  Bytes pngNoWidth = png;
  pngNoWidth[16] = pngNoWidth[17] = pngNoWidth[18] = pngNoWidth[19] = 0;
  struct Case {
    const char* name;
    Bytes bytes;
    bool whole;
  };
  const Case cases[] = {
      {"a whole PNG", png, true},
      {"a PNG with a line after its end chunk", png + Bytes{'\n'}, true},
      {"a PNG with megabytes after its end chunk", png + film, true},
      {"a PNG without its last byte", Cut(png, 0, png.size() - 1), false},
      {"a PNG cut to half", Cut(png, 0, png.size() / 2), false},
      {"a PNG cut to half, with megabytes after", Cut(png, 0, png.size() / 2) + film, false},
      {"a PNG of a wrong signature", badSignature, false},
      {"a PNG of no width", pngNoWidth, false},
      {"a whole JPEG", jpg, true},
      {"a JPEG with megabytes after its end marker", jpg + film, true},
      {"a progressive JPEG with megabytes after its end marker", progressive + film, true},
      {"a JPEG whose coded data holds FF 00, with megabytes after its end marker", noisy + film,
       true},
      {"a JPEG whose coded data holds FF 00, without its end marker, with megabytes after",
       Cut(noisy, 0, noisy.size() - 2) + film, false},
      {"a JPEG with a hundred comments before its frame", WithComments(jpg, 100), true},
      {"a JPEG without its end marker", Cut(jpg, 0, jpg.size() - 2), false},
      {"a JPEG cut to half", Cut(jpg, 0, jpg.size() / 2), false},
      {"a progressive JPEG cut to half", Cut(progressive, 0, progressive.size() / 2), false},
      {"a JPEG without its start marker", Cut(jpg, 2, jpg.size()), false},
      {"a JPEG cut before its frame header", Cut(jpg, 0, 20), false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = test_support::TempHome() + "/check" + std::to_string(n++) + ".jpg";
    ASSERT_TRUE(SaveBytesSafely(path, c.bytes));
    EXPECT_EQ(GameFileWhole(path), c.whole) << c.name;
    if (c.whole) {
      EXPECT_NE(LoadPixmap(path), nullptr) << c.name << ": the loader";
    }
  }
}

}  // namespace game_file_check_test
