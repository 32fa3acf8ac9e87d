// Pixmaps: ARGB pictures in memory, their pixel layouts, and PNG / JPEG decoding and PNG writing.
#include "platform/pixmap.h"

#include <cstdio>
// libjpeg needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/media_file.h"

namespace {

bool FormatHasAlpha(int format) {
  return format == PF_A8 || format == PF_BGRA8888 || format == PF_RGBA8888;
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// ---- Where the bytes come from ----------------------------------------------------------------

// A picture's bytes, in memory or in a file read where it lies, as a stdio stream: both codecs
// read a FILE, and the PNG one's whole-picture reader takes nothing else.
struct PictureBytes {
  const uint8_t* data = nullptr;  // in memory, or
  const MediaFile* file = nullptr;  // in a file
  int64_t size = 0;
  int64_t pos = 0;
};

ssize_t PictureRead(void* cookie, char* buffer, size_t n) {
  auto* src = static_cast<PictureBytes*>(cookie);
  const int64_t left = std::max<int64_t>(src->size - src->pos, 0);
  const size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), left));
  size_t got = want;
  if (src->file) got = src->file->ReadAt(src->pos, buffer, want);
  else if (want > 0) std::memcpy(buffer, src->data + src->pos, want);
  src->pos += static_cast<int64_t>(got);
  return static_cast<ssize_t>(got);
}

int PictureSeek(void* cookie, off64_t* offset, int whence) {
  auto* src = static_cast<PictureBytes*>(cookie);
  const int64_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? src->pos : src->size;
  const int64_t to = from + *offset;
  if (to < 0) return -1;
  src->pos = to;
  *offset = to;
  return 0;
}

struct PictureFile {
  PictureBytes bytes;
  std::FILE* file = nullptr;
  explicit PictureFile(PictureBytes from) : bytes(from) {
    cookie_io_functions_t io{PictureRead, nullptr, PictureSeek, nullptr};
    file = fopencookie(&bytes, "rb", io);
  }
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;
  ~PictureFile() {
    if (file) std::fclose(file);
  }
};

// ---- Decoding down ----------------------------------------------------------------------------

// The whole factor a picture of w x h is decoded down by: 1 (kept as it is) within
// kKeptPictureSide; else the largest that leaves it the puzzle board's size, but no more than
// what fits the screen where it would be larger (so that the gallery and its full-screen view
// show it whole), and at least what brings it within kKeptPictureSide.
int ReductionFor(uint32_t w, uint32_t h) {
  const uint32_t kept = kKeptPictureSide;
  if (w <= kept && h <= kept) return 1;
  const uint32_t cover =
      std::max<uint32_t>(1, std::min(w / kShownPictureWidth, h / kShownPictureHeight));
  const uint32_t screen =
      std::max(w / (kFittedPictureWidth + 1), h / (kFittedPictureHeight + 1)) + 1;
  const uint32_t fit = std::max(w, h) / (kept + 1) + 1;
  return static_cast<int>(std::max(std::min(cover, screen), fit));
}

// libjpeg decodes at 1/2, 1/4 or 1/8 of the size for much less work; the rest of a factor is a
// box filter's. The largest of them whose factor, times the box left, is within an eighth of
// the one asked for.
int JpegScaleFor(int reduction) {
  for (int scale : {8, 4, 2}) {
    const int box = (reduction + scale - 1) / scale;
    if (scale <= reduction && scale * box * 8 <= reduction * 9) return scale;
  }
  return 1;
}

// A box filter: each pixel of the picture of inW x inH lands in the box of its factor, the last
// box of each side taking the pixels past the last whole one. Colours are weighed by their
// alpha, so that clear pixels lend no colour. Pixels may come in any order (a PNG's interlaced
// passes); the sums cost 40 bytes for each pixel kept.
class BoxReducer {
 public:
  BoxReducer(uint32_t inW, uint32_t inH, int factor)
      : factor_(static_cast<uint32_t>(factor)),
        w_(std::max<uint32_t>(1, inW / factor_)),
        h_(std::max<uint32_t>(1, inH / factor_)),
        sums_(static_cast<size_t>(w_) * h_) {}
  int Width() const { return static_cast<int>(w_); }
  int Height() const { return static_cast<int>(h_); }

  // `count` pixels of row y as B, G, R, A bytes, from column x0 every `step` columns.
  void AddRow(uint32_t y, const uint8_t* bgra, uint32_t count, uint32_t x0 = 0, uint32_t step = 1) {
    Sum* row = sums_.data() + static_cast<size_t>(std::min(y / factor_, h_ - 1)) * w_;
    for (uint32_t i = 0; i < count; ++i, bgra += 4) {
      Sum& s = row[std::min((x0 + i * step) / factor_, w_ - 1)];
      const uint64_t a = bgra[3];
      s.b += bgra[0] * a;
      s.g += bgra[1] * a;
      s.r += bgra[2] * a;
      s.a += a;
      ++s.n;
    }
  }

  PixmapPtr Result(bool hadAlpha) const {
    auto pixmap = std::make_shared<TPixmap>(Width(), Height());
    for (size_t i = 0; i < sums_.size(); ++i) {
      const Sum& s = sums_[i];
      if (s.n == 0 || s.a == 0) continue;
      auto mean = [&](uint64_t v) { return static_cast<uint32_t>((v + s.a / 2) / s.a); };
      const auto alpha = static_cast<uint32_t>((s.a + s.n / 2) / s.n);
      pixmap->pixels[i] = Argb(alpha, mean(s.r), mean(s.g), mean(s.b));
    }
    pixmap->hadAlpha = hadAlpha;
    return pixmap;
  }

 private:
  struct Sum {
    uint64_t b = 0, g = 0, r = 0, a = 0;
    uint32_t n = 0;
  };
  uint32_t factor_, w_, h_;
  std::vector<Sum> sums_;
};

// ---- PNG -------------------------------------------------------------------------------------

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t BigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// A picture kept as it is: libpng's whole-picture reader.
PixmapPtr DecodePngWhole(std::FILE* file) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&image, file)) return nullptr;
  // The file's own alpha: an alpha channel or a tRNS chunk.
  const bool hadAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  if (ReductionFor(image.width, image.height) != 1) {
    png_image_free(&image);
    return nullptr;
  }
  // B, G, R, A in memory is the ARGB word on a little-endian machine.
  image.format = PNG_FORMAT_BGRA;
  auto pixmap =
      std::make_shared<TPixmap>(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, pixmap->pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return nullptr;
  }
  pixmap->hadAlpha = hadAlpha;
  return pixmap;
}

void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngQuiet(png_structp, png_const_charp) {}

// Reads the rows of a large picture into a new `reducer`, each of the seven passes of an
// interlaced one in turn. No object with a destructor lives in this frame, so the jump out of
// libpng's error handler skips none; the row buffer is libpng's own.
bool ReadPngRows(std::FILE* file, std::unique_ptr<BoxReducer>& reducer, bool* hadAlpha) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  png_bytep volatile row = nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    if (row) png_free(png, row);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  const uint32_t w = png_get_image_width(png, info);
  const uint32_t h = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  *hadAlpha =
      (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // To 8-bit B, G, R, A whatever the file holds.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unexpected row");
  reducer = std::make_unique<BoxReducer>(w, h, ReductionFor(w, h));
  row = static_cast<png_bytep>(png_malloc(png, static_cast<size_t>(w) * 4));
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
    const uint32_t cols = interlaced ? PNG_PASS_COLS(w, pass) : w;
    const uint32_t rows = interlaced ? PNG_PASS_ROWS(h, pass) : h;
    if (cols == 0 || rows == 0) continue;
    const uint32_t x0 = interlaced ? PNG_PASS_START_COL(pass) : 0;
    const uint32_t step = interlaced ? 1u << PNG_PASS_COL_SHIFT(pass) : 1;
    for (uint32_t r = 0; r < rows; ++r) {
      png_read_row(png, row, nullptr);
      reducer->AddRow(interlaced ? PNG_ROW_FROM_PASS_ROW(r, pass) : r, row, cols, x0, step);
    }
  }
  png_read_end(png, nullptr);
  png_free(png, row);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

PixmapPtr DecodePngReduced(std::FILE* file) {
  std::unique_ptr<BoxReducer> reducer;
  bool hadAlpha = false;
  if (!ReadPngRows(file, reducer, &hadAlpha) || !reducer) return nullptr;
  return reducer->Result(hadAlpha);
}

PixmapPtr DecodePng(std::FILE* file, const uint8_t* head, size_t headSize) {
  // The size from the header chunk, which a PNG starts with, chooses the reader.
  if (headSize >= 24 && std::memcmp(head + 12, "IHDR", 4) == 0 &&
      ReductionFor(BigEndian32(head + 16), BigEndian32(head + 20)) != 1)
    return DecodePngReduced(file);
  return DecodePngWhole(file);
}

// ---- JPEG ------------------------------------------------------------------------------------

// What a JPEG's decoder may take for itself: a progressive picture keeps every coefficient of the
// whole picture (a 12,000 x 9,000 photo some 320 MB); one claiming more is refused.
constexpr long kMostJpegMemory = 512L << 20;

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

// Warnings pass quietly, but data that ends before the picture does (libjpeg would fill the
// rest in grey, after decoding every remaining row) makes the file a damaged one.
void JpegWarning(j_common_ptr cinfo, int level) {
  if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER))
    JpegErrorExit(cinfo);
}

// Decodes into a malloc'd RGB buffer of *width x *height, a large picture decoded down: first by
// libjpeg's own scaling, then by a box filter over the rows, which come one at a time. Only
// plain C objects live in this frame, so the jump out of libjpeg's error handler skips no
// destructor. *tooLarge tells a refusal for memory.
bool DecodeJpegRgb(std::FILE* file, unsigned char** out, int* width, int* height, bool* tooLarge) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  unsigned char* volatile buffer = nullptr;
  unsigned char* volatile row = nullptr;
  uint64_t* volatile sums = nullptr;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.emit_message = JpegWarning;
  if (setjmp(err.jump)) {
    *tooLarge = err.mgr.msg_code == JERR_NO_BACKING_STORE || err.mgr.msg_code == JERR_OUT_OF_MEMORY;
    jpeg_destroy_decompress(&cinfo);
    std::free(buffer);
    std::free(row);
    std::free(sums);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kMostJpegMemory;
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  const int reduction = ReductionFor(cinfo.image_width, cinfo.image_height);
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned int>(JpegScaleFor(reduction));
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const uint32_t scaledW = cinfo.output_width, scaledH = cinfo.output_height;
  if (cinfo.output_components != 3 || scaledW == 0 || scaledH == 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // What the scaling leaves of the factor, by a box over the scaled rows.
  const uint32_t box = static_cast<uint32_t>((reduction + static_cast<int>(cinfo.scale_denom) - 1) /
                                             static_cast<int>(cinfo.scale_denom));
  const uint32_t w = std::max<uint32_t>(1, scaledW / box), h = std::max<uint32_t>(1, scaledH / box);
  const size_t stride = static_cast<size_t>(w) * 3;
  buffer = static_cast<unsigned char*>(std::malloc(stride * h));
  if (box > 1) {
    row = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(scaledW) * 3));
    sums = static_cast<uint64_t*>(std::calloc(static_cast<size_t>(w) * 4, sizeof(uint64_t)));
  }
  if (!buffer || (box > 1 && (!row || !sums))) {
    jpeg_destroy_decompress(&cinfo);
    std::free(buffer);
    std::free(row);
    std::free(sums);
    return false;
  }
  while (cinfo.output_scanline < scaledH) {
    const uint32_t y = cinfo.output_scanline;
    if (box == 1) {
      JSAMPROW into = buffer + stride * y;
      jpeg_read_scanlines(&cinfo, &into, 1);
      continue;
    }
    JSAMPROW into = row;
    jpeg_read_scanlines(&cinfo, &into, 1);
    for (uint32_t x = 0; x < scaledW; ++x) {
      uint64_t* s = sums + static_cast<size_t>(std::min(x / box, w - 1)) * 4;
      s[0] += row[3 * x];
      s[1] += row[3 * x + 1];
      s[2] += row[3 * x + 2];
      ++s[3];
    }
    // A box's last row (the last box of the picture takes the rows past the last whole one).
    const uint32_t outY = std::min(y / box, h - 1);
    if (y + 1 == scaledH || ((y + 1) % box == 0 && outY + 1 < h)) {
      for (uint32_t x = 0; x < w; ++x) {
        uint64_t* s = sums + static_cast<size_t>(x) * 4;
        for (int c = 0; c < 3; ++c)
          buffer[stride * outY + 3 * x + c] = static_cast<unsigned char>((s[c] + s[3] / 2) / s[3]);
        s[0] = s[1] = s[2] = s[3] = 0;
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  jpeg_destroy_decompress(&cinfo);
  std::free(row);
  std::free(sums);
  *out = buffer;
  return true;
}

PixmapPtr DecodeJpeg(std::FILE* file, bool* tooLarge) {
  unsigned char* rgb = nullptr;
  int w = 0, h = 0;
  if (!DecodeJpegRgb(file, &rgb, &w, &h, tooLarge)) return nullptr;
  auto pixmap = std::make_shared<TPixmap>(w, h);
  const unsigned char* p = rgb;
  for (auto& px : pixmap->pixels) {
    px = Argb(255, p[0], p[1], p[2]);
    p += 3;
  }
  std::free(rgb);
  pixmap->hadAlpha = false;
  return pixmap;
}

PixmapPtr DecodePicture(PictureBytes bytes, std::string* problem) {
  auto fail = [&](const char* why) -> PixmapPtr {
    if (problem) *problem = why;
    return nullptr;
  };
  PictureFile source(bytes);
  if (!source.file) return fail("it could not be read");
  uint8_t head[24] = {};
  const size_t got = std::fread(head, 1, sizeof head, source.file);
  std::rewind(source.file);
  PixmapPtr pixmap;
  bool tooLarge = false;
  if (got >= 8 && std::memcmp(head, kPngSignature, 8) == 0)
    pixmap = DecodePng(source.file, head, got);
  else if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
    pixmap = DecodeJpeg(source.file, &tooLarge);
  else
    return fail("it is not a PNG or JPEG picture");
  if (!pixmap) return fail(tooLarge ? "it is too large a picture to decode" : "it is damaged");
  return pixmap;
}

// One pixel of a layout <-> an ARGB word.
uint32_t ReadFormat(const uint8_t* p, int format) {
  switch (format) {
    case PF_I8: return Argb(255, p[0], p[0], p[0]);
    case PF_A8: return Argb(p[0], 255, 255, 255);
    case PF_BGR888: return Argb(255, p[2], p[1], p[0]);
    case PF_RGB888: return Argb(255, p[0], p[1], p[2]);
    case PF_BGRA8888: return Argb(p[3], p[2], p[1], p[0]);
    case PF_RGBA8888: return Argb(p[3], p[0], p[1], p[2]);
    default: return 0;
  }
}

void WriteFormat(uint8_t* p, int format, uint32_t argb) {
  uint8_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
  switch (format) {
    case PF_I8: p[0] = static_cast<uint8_t>((r + g + b) / 3); break;
    case PF_A8: p[0] = a; break;
    case PF_BGR888: p[0] = b; p[1] = g; p[2] = r; break;
    case PF_RGB888: p[0] = r; p[1] = g; p[2] = b; break;
    case PF_BGRA8888: p[0] = b; p[1] = g; p[2] = r; p[3] = a; break;
    case PF_RGBA8888: p[0] = r; p[1] = g; p[2] = b; p[3] = a; break;
    default: break;
  }
}

}  // namespace

TPixmap::TPixmap(int w, int h)
    : width(std::max(w, 0)),
      height(std::max(h, 0)),
      pixels(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)), 0u) {}

int BytesPerPixel(int format) {
  switch (format) {
    case PF_I8:
    case PF_A8: return 1;
    case PF_BGR888:
    case PF_RGB888: return 3;
    case PF_BGRA8888:
    case PF_RGBA8888: return 4;
    default: return 0;
  }
}

PixmapPtr LoadPixmap(const std::string& path) {
  std::string problem;
  return LoadPixmap(path, problem);
}

PixmapPtr LoadPixmap(const std::string& path, std::string& problem) {
  problem.clear();
  MediaFilePtr file = MediaFile::Open(path, &problem);
  if (!file) return nullptr;
  PictureBytes bytes;
  bytes.file = file.get();
  bytes.size = file->Size();
  return DecodePicture(bytes, &problem);
}

PixmapPtr LoadPixmap(const std::shared_ptr<TStream>& stream) {
  if (!stream) return nullptr;
  const std::vector<uint8_t> data = LoadBytes(stream);
  PictureBytes bytes;
  bytes.data = data.data();
  bytes.size = static_cast<int64_t>(data.size());
  return DecodePicture(bytes, nullptr);
}

PixmapPtr CreatePixmap(int width, int height, int format) {
  auto pixmap = std::make_shared<TPixmap>(width, height);
  pixmap->format = format;
  pixmap->hadAlpha = FormatHasAlpha(format);
  return pixmap;
}

PixmapPtr CopyPixmap(const PixmapPtr& pixmap) {
  if (!pixmap) return nullptr;
  return std::make_shared<TPixmap>(*pixmap);
}

PixmapPtr PixmapWindow(const PixmapPtr& pixmap, int x, int y, int width, int height) {
  if (!pixmap) return nullptr;
  auto out = std::make_shared<TPixmap>(width, height);
  out->format = pixmap->format;
  out->hadAlpha = pixmap->hadAlpha;
  for (int row = 0; row < out->height; ++row) {
    int sy = y + row;
    if (sy < 0 || sy >= pixmap->height) continue;
    for (int col = 0; col < out->width; ++col) {
      int sx = x + col;
      if (sx < 0 || sx >= pixmap->width) continue;
      out->Set(col, row, pixmap->Get(sx, sy));
    }
  }
  return out;
}

PixmapPtr ResizePixmap(const PixmapPtr& pixmap, int width, int height) {
  if (!pixmap) return nullptr;
  auto out = std::make_shared<TPixmap>(width, height);
  out->format = pixmap->format;
  out->hadAlpha = pixmap->hadAlpha;
  if (pixmap->width == 0 || pixmap->height == 0) return out;
  // Bilinear, sampling at pixel centres; the edges repeat.
  double fx = static_cast<double>(pixmap->width) / std::max(out->width, 1);
  double fy = static_cast<double>(pixmap->height) / std::max(out->height, 1);
  for (int y = 0; y < out->height; ++y) {
    double sy = (y + 0.5) * fy - 0.5;
    sy = std::clamp(sy, 0.0, static_cast<double>(pixmap->height - 1));
    int y0 = static_cast<int>(sy);
    int y1 = std::min(y0 + 1, pixmap->height - 1);
    double ty = sy - y0;
    for (int x = 0; x < out->width; ++x) {
      double sx = (x + 0.5) * fx - 0.5;
      sx = std::clamp(sx, 0.0, static_cast<double>(pixmap->width - 1));
      int x0 = static_cast<int>(sx);
      int x1 = std::min(x0 + 1, pixmap->width - 1);
      double tx = sx - x0;
      uint32_t c00 = pixmap->Get(x0, y0), c10 = pixmap->Get(x1, y0);
      uint32_t c01 = pixmap->Get(x0, y1), c11 = pixmap->Get(x1, y1);
      uint32_t result = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        double top = ((c00 >> shift) & 255) * (1 - tx) + ((c10 >> shift) & 255) * tx;
        double bottom = ((c01 >> shift) & 255) * (1 - tx) + ((c11 >> shift) & 255) * tx;
        uint32_t v = static_cast<uint32_t>(std::lround(top * (1 - ty) + bottom * ty));
        result |= std::min<uint32_t>(v, 255) << shift;
      }
      out->Set(x, y, result);
    }
  }
  return out;
}

int PixmapWidth(const PixmapPtr& pixmap) { return pixmap ? pixmap->width : 0; }
int PixmapHeight(const PixmapPtr& pixmap) { return pixmap ? pixmap->height : 0; }
int PixmapFormat(const PixmapPtr& pixmap) { return pixmap ? pixmap->format : 0; }

uint32_t ReadPixel(const PixmapPtr& pixmap, int x, int y) {
  if (!pixmap || x < 0 || y < 0 || x >= pixmap->width || y >= pixmap->height) return 0;
  return pixmap->Get(x, y);
}

void WritePixel(const PixmapPtr& pixmap, int x, int y, uint32_t argb) {
  if (!pixmap || x < 0 || y < 0 || x >= pixmap->width || y >= pixmap->height) return;
  pixmap->Set(x, y, argb);
}

void ClearPixels(const PixmapPtr& pixmap, uint32_t argb) {
  if (!pixmap) return;
  std::fill(pixmap->pixels.begin(), pixmap->pixels.end(), argb);
}

uint8_t* PixelPtr(const PixmapPtr& pixmap, int x, int y) {
  if (!pixmap || x < 0 || y < 0 || x >= pixmap->width || y >= pixmap->height) return nullptr;
  return reinterpret_cast<uint8_t*>(pixmap->pixels.data() + static_cast<size_t>(y) * pixmap->width + x);
}

void ConvertPixels(const uint8_t* src, int srcFormat, uint8_t* dst, int dstFormat, int count) {
  int sb = BytesPerPixel(srcFormat), db = BytesPerPixel(dstFormat);
  if (!src || !dst || sb == 0 || db == 0) return;
  for (int i = 0; i < count; ++i) {
    WriteFormat(dst + static_cast<size_t>(i) * db, dstFormat,
                ReadFormat(src + static_cast<size_t>(i) * sb, srcFormat));
  }
}

bool SavePixmapPNG(const PixmapPtr& pixmap, const std::string& path) {
  if (!pixmap || pixmap->width == 0 || pixmap->height == 0) return false;
  // Non-premultiplied RGBA, 8 bits per channel.
  std::vector<uint8_t> rgba(pixmap->pixels.size() * 4);
  ConvertPixels(reinterpret_cast<const uint8_t*>(pixmap->pixels.data()), PF_BGRA8888, rgba.data(),
                PF_RGBA8888, static_cast<int>(pixmap->pixels.size()));
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(pixmap->width);
  image.height = static_cast<png_uint_32>(pixmap->height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr)) return false;
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return false;
  out.resize(size);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}
