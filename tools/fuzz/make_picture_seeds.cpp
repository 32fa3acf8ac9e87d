// Writes the picture fuzzer's seeds into the folder given: PNGs of every colour type and depth
// (grey, grey and alpha, palette with clear entries, colour, colour and alpha; 1 to 16 bits),
// plain and interlaced, and JPEGs (grey, colour, CMYK and YCCK with Adobe's marker or without,
// progressive, with restart markers), each both small enough to be kept as it is and large
// enough to be decoded down to its place. The large ones are of few colours, so that each file
// stays within the fuzzer's input length.
// libjpeg needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "support/picture_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string g_folder;

void Save(const std::string& name, const Bytes& bytes) {
  const std::string path = g_folder + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
    std::fprintf(stderr, "make_picture_seeds: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// A sample of a picture of few colours: bands of 64 pixels.
int Sample(uint32_t x, uint32_t y, int channel, int most) {
  return static_cast<int>(((x / 64) * 3 + (y / 64) * 5 + static_cast<uint32_t>(channel) * 7) % 4) * most / 3;
}

// Every sample of every channel at the bit depth given, packed as the file holds them.
Bytes Png(uint32_t w, uint32_t h, int colourType, int depth, bool interlaced) {
  picture_bytes::PngKind kind{.colourType = colourType, .bitDepth = depth};
  kind.interlaced = interlaced;
  kind.compression = 9;
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    kind.palette = {200, 30, 30, 30, 200, 30, 30, 30, 200, 250, 250, 250};
    kind.paletteAlpha = {0, 128};
  }
  const int channels = colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                       : colourType == PNG_COLOR_TYPE_RGB       ? 3
                       : colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                                                                : 1;
  const int most = colourType == PNG_COLOR_TYPE_PALETTE ? 3 : (1 << depth) - 1;
  try {
    return picture_bytes::Png(w, h, kind, [&](uint32_t y, Bytes& row) {
      std::fill(row.begin(), row.end(), 0);
      for (uint32_t x = 0; x < w; ++x)
        for (int c = 0; c < channels; ++c) {
          const int v = Sample(x, y, c, most);
          const size_t bit = (static_cast<size_t>(x) * channels + c) * depth;
          if (depth == 16) {
            row[bit / 8] = static_cast<uint8_t>(v >> 8);
            row[bit / 8 + 1] = static_cast<uint8_t>(v);
          } else {
            row[bit / 8] |= static_cast<uint8_t>(v << (8 - depth - bit % 8));
          }
        }
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_picture_seeds: %s\n", e.what());
    std::exit(1);
  }
}

using JpegKind = picture_bytes::JpegKind;

Bytes Jpeg(uint32_t w, uint32_t h, JpegKind kind) {
  kind.quality = 50;
  kind.optimize = true;
  return picture_bytes::Jpeg(w, h, kind, [&](uint32_t y, Bytes& row) {
    for (uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < kind.components; ++c)
        row[static_cast<size_t>(x) * kind.components + c] = static_cast<uint8_t>(Sample(x, y, c, 255));
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_picture_seeds FOLDER\n");
    return 2;
  }
  g_folder = argv[1];
  // Small: kept as they are. Large: past 2048 pixels a side, decoded down to the place.
  const struct {
    const char* name;
    uint32_t w, h;
  } sizes[] = {{"small", 37, 23}, {"large", 2100, 700}};
  const struct {
    const char* name;
    int colourType, depth;
  } pngs[] = {
      {"grey1", PNG_COLOR_TYPE_GRAY, 1},        {"grey4", PNG_COLOR_TYPE_GRAY, 4},
      {"grey16", PNG_COLOR_TYPE_GRAY, 16},      {"greyalpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"palette2", PNG_COLOR_TYPE_PALETTE, 2},  {"palette8", PNG_COLOR_TYPE_PALETTE, 8},
      {"rgb8", PNG_COLOR_TYPE_RGB, 8},          {"rgb16", PNG_COLOR_TYPE_RGB, 16},
      {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8},   {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
  };
  for (const auto& size : sizes)
    for (const auto& png : pngs)
      for (bool interlaced : {false, true})
        Save(std::string(size.name) + "-" + png.name + (interlaced ? "-interlaced" : "") + ".png",
             Png(size.w, size.h, png.colourType, png.depth, interlaced));
  const struct {
    const char* name;
    JpegKind kind;
  } jpegs[] = {
      {"grey", {.components = 1, .given = JCS_GRAYSCALE, .stored = JCS_GRAYSCALE}},
      {"colour", {.components = 3, .given = JCS_RGB, .stored = JCS_YCbCr}},
      {"colour-restarts",
       {.components = 3, .given = JCS_RGB, .stored = JCS_YCbCr, .restarts = true}},
      {"colour-progressive",
       {.components = 3, .given = JCS_RGB, .stored = JCS_YCbCr, .progressive = true}},
      {"grey-progressive",
       {.components = 1, .given = JCS_GRAYSCALE, .stored = JCS_GRAYSCALE, .progressive = true}},
      {"cmyk", {.components = 4, .given = JCS_CMYK, .stored = JCS_CMYK, .adobe = true}},
      {"cmyk-plain", {.components = 4, .given = JCS_CMYK, .stored = JCS_CMYK}},
      {"ycck", {.components = 4, .given = JCS_CMYK, .stored = JCS_YCCK, .adobe = true}},
      {"ycck-progressive",
       {.components = 4, .given = JCS_CMYK, .stored = JCS_YCCK, .adobe = true, .progressive = true}},
  };
  for (const auto& size : sizes)
    for (const auto& jpeg : jpegs) {
      Save(std::string(size.name) + "-" + jpeg.name + ".jpg", Jpeg(size.w, size.h, jpeg.kind));
    }
  // Photos' sizes, decoded down by libjpeg's scaling first (to a half and a quarter).
  Save("photo-colour.jpg", Jpeg(2400, 1800, jpegs[1].kind));
  Save("photo-grey-progressive.jpg", Jpeg(3300, 2480, jpegs[4].kind));
  return 0;
}
