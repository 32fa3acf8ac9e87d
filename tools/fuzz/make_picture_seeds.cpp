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

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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

Bytes Png(uint32_t w, uint32_t h, int colourType, int depth, bool interlaced) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    std::fprintf(stderr, "make_picture_seeds: libpng failed\n");
    std::exit(1);
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + n);
      },
      nullptr);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, w, h, depth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[4] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {250, 250, 250}};
    png_set_PLTE(png, info, palette, 4);
    png_byte clear[2] = {0, 128};
    png_set_tRNS(png, info, clear, 2, nullptr);
  }
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  const int most = (1 << depth) - 1;
  const int paletteMost = colourType == PNG_COLOR_TYPE_PALETTE ? 3 : most;
  Bytes row(png_get_rowbytes(png, info));
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (uint32_t y = 0; y < h; ++y) {
      std::fill(row.begin(), row.end(), 0);
      for (uint32_t x = 0; x < w; ++x)
        for (int c = 0; c < channels; ++c) {
          const int v = Sample(x, y, c, paletteMost);
          const size_t bit = (static_cast<size_t>(x) * channels + c) * depth;
          if (depth == 16) {
            row[bit / 8] = static_cast<uint8_t>(v >> 8);
            row[bit / 8 + 1] = static_cast<uint8_t>(v);
          } else {
            row[bit / 8] |= static_cast<uint8_t>(v << (8 - depth - bit % 8));
          }
        }
      png_write_row(png, row.data());
    }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct JpegKind {
  int components;
  J_COLOR_SPACE given, stored;
  bool adobe, progressive, restarts;
};

Bytes Jpeg(uint32_t w, uint32_t h, const JpegKind& kind) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = kind.components;
  cinfo.in_color_space = kind.given;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, kind.stored);
  cinfo.write_Adobe_marker = kind.adobe ? TRUE : FALSE;
  jpeg_set_quality(&cinfo, 50, TRUE);
  cinfo.optimize_coding = TRUE;
  if (kind.progressive) jpeg_simple_progression(&cinfo);
  if (kind.restarts) cinfo.restart_in_rows = 1;
  jpeg_start_compress(&cinfo, TRUE);
  Bytes row(static_cast<size_t>(w) * kind.components);
  while (cinfo.next_scanline < h) {
    for (uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < kind.components; ++c)
        row[static_cast<size_t>(x) * kind.components + c] =
            static_cast<uint8_t>(Sample(x, cinfo.next_scanline, c, 255));
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_compress(&cinfo);
  Bytes bytes(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return bytes;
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
      {"grey", {1, JCS_GRAYSCALE, JCS_GRAYSCALE, false, false, false}},
      {"colour", {3, JCS_RGB, JCS_YCbCr, false, false, false}},
      {"colour-restarts", {3, JCS_RGB, JCS_YCbCr, false, false, true}},
      {"colour-progressive", {3, JCS_RGB, JCS_YCbCr, false, true, false}},
      {"grey-progressive", {1, JCS_GRAYSCALE, JCS_GRAYSCALE, false, true, false}},
      {"cmyk", {4, JCS_CMYK, JCS_CMYK, true, false, false}},
      {"cmyk-plain", {4, JCS_CMYK, JCS_CMYK, false, false, false}},
      {"ycck", {4, JCS_CMYK, JCS_YCCK, true, false, false}},
      {"ycck-progressive", {4, JCS_CMYK, JCS_YCCK, true, true, false}},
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
