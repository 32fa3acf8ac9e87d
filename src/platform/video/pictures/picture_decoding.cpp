// Pictures decoded: a large one down to the place it is shown in, PNG and JPEG.
#include "platform/video/pictures/picture_decoding.h"

#include <cstdio>
// libjpeg needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/common/memory.h"

namespace picture_decoding {

// ---- Decoding down ----------------------------------------------------------------------------

namespace {

// A box filter from a picture of inW x inH to what `framing` keeps of it: each pixel of the middle
// lands in the box of the pixel it covers, the others in none. Colours are weighed by their alpha,
// so that clear pixels lend no colour. Rows that come from the top down (a JPEG's, a plain PNG's)
// are summed one row of boxes at a time, each row written out as the rows move past it: a few
// kilobytes, where the sums of every box (40 bytes for each pixel kept, 19 MB for the screen) are
// fresh pages to fault in one by one. An interlaced PNG's passes come in any order, and keep them all.
class BoxReducer {
 public:
  BoxReducer(uint32_t inW, const Framing& framing, bool topDown)
      : f_(framing),
        topDown_(topDown),
        columns_(inW, kOutside),
        out_(std::make_shared<TPixmap>(static_cast<int>(f_.outW), static_cast<int>(f_.outH))) {
    // An interlaced picture's sums are cleared into pages made ready at once: page by page, each
    // is a fault of its own, some five thousand of them for the screen.
    const size_t boxes = static_cast<size_t>(f_.outW) * (topDown ? 1 : f_.outH);
    memory_pages::ReservePopulated(sums_, boxes);
    sums_.resize(boxes);
    for (uint32_t x = 0; x < f_.w; ++x)
      columns_[f_.x0 + x] = static_cast<uint32_t>(uint64_t{x} * f_.outW / f_.w);
  }

  // `count` pixels of row y as B, G, R, A bytes, from column x0 every `step` columns; from the
  // top down when so made.
  void AddRow(uint32_t y, const uint8_t* bgra, uint32_t count, uint32_t x0 = 0, uint32_t step = 1) {
    if (y < f_.y0 || y - f_.y0 >= f_.h) return;
    const uint32_t boxRow = static_cast<uint32_t>(uint64_t{y - f_.y0} * f_.outH / f_.h);
    Sum* row = sums_.data();
    if (!topDown_) {
      row += static_cast<size_t>(boxRow) * f_.outW;
    } else if (boxRow != summing_) {
      WriteRows(summing_, 1);
      std::fill(sums_.begin(), sums_.end(), Sum{});
      summing_ = boxRow;
    }
    for (uint32_t i = 0; i < count; ++i, bgra += 4) {
      const uint32_t column = columns_[x0 + i * step];
      if (column == kOutside) continue;
      Sum& s = row[column];
      const uint64_t a = bgra[3];
      s.b += bgra[0] * a;
      s.g += bgra[1] * a;
      s.r += bgra[2] * a;
      s.a += a;
      ++s.n;
    }
  }

  // The place's size: a middle smaller than the place is enlarged to it. Once, after the last row.
  PixmapPtr Result(bool hadAlpha, Place place) {
    if (topDown_) WriteRows(summing_, 1);
    else WriteRows(0, f_.outH);
    PixmapPtr pixmap = std::move(out_);
    pixmap->hadAlpha = hadAlpha;
    if (f_.outW == place.width && f_.outH == place.height) return pixmap;
    return ResizePixmap(pixmap, static_cast<int>(place.width), static_cast<int>(place.height));
  }

 private:
  static constexpr uint32_t kOutside = UINT32_MAX;
  struct Sum {
    uint64_t b = 0, g = 0, r = 0, a = 0;
    uint64_t n = 0;
  };

  // The means of `rows` rows of the sums, made the pixels of the boxes' rows from `first` on.
  void WriteRows(uint32_t first, uint32_t rows) {
    uint32_t* pixels = out_->pixels.data() + static_cast<size_t>(first) * f_.outW;
    for (size_t i = 0; i < static_cast<size_t>(rows) * f_.outW; ++i) {
      const Sum& s = sums_[i];
      if (s.n == 0 || s.a == 0) continue;
      auto mean = [&](uint64_t v) { return static_cast<uint32_t>((v + s.a / 2) / s.a); };
      const auto alpha = static_cast<uint32_t>((s.a + s.n / 2) / s.n);
      pixels[i] = Argb(alpha, mean(s.r), mean(s.g), mean(s.b));
    }
  }

  Framing f_;
  bool topDown_;
  uint32_t summing_ = 0;  // the row of boxes being summed, from the top down
  std::vector<uint32_t> columns_;  // the box of each of the picture's columns, or kOutside
  std::vector<Sum> sums_;
  PixmapPtr out_;
};

}  // namespace

// ---- PNG -------------------------------------------------------------------------------------

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

namespace {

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
  if (!KeptAsItIs(image.width, image.height)) {
    png_image_free(&image);
    return nullptr;
  }
  // B, G, R, A in memory is the ARGB word on a little-endian machine.
  image.format = PNG_FORMAT_BGRA;
  // libpng writes every pixel.
  auto pixmap = std::make_shared<TPixmap>(static_cast<int>(image.width),
                                          static_cast<int>(image.height), TPixmap::Unset{});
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
bool ReadPngRows(std::FILE* file, Place place, std::unique_ptr<BoxReducer>& reducer, bool* hadAlpha) {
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
  // The header was judged before; this one is what is read.
  if (RefusalFor(w, h, place) != kNotRefused) png_error(png, "refused size");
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
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  reducer = std::make_unique<BoxReducer>(w, FramingFor(w, h, place), !interlaced);
  row = static_cast<png_bytep>(png_malloc(png, static_cast<size_t>(w) * 4));
  int64_t lastBeat = SteadyNs();
  for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
    const uint32_t cols = interlaced ? PNG_PASS_COLS(w, pass) : w;
    const uint32_t rows = interlaced ? PNG_PASS_ROWS(h, pass) : h;
    if (cols == 0 || rows == 0) continue;
    const uint32_t x0 = interlaced ? PNG_PASS_START_COL(pass) : 0;
    const uint32_t step = interlaced ? 1u << PNG_PASS_COL_SHIFT(pass) : 1;
    for (uint32_t r = 0; r < rows; ++r) {
      png_read_row(png, row, nullptr);
      reducer->AddRow(interlaced ? PNG_ROW_FROM_PASS_ROW(r, pass) : r, row, cols, x0, step);
      Pulse(&lastBeat);
    }
  }
  png_read_end(png, nullptr);
  png_free(png, row);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

PixmapPtr DecodePng(std::FILE* file, const uint8_t* head, size_t headSize, Place place,
                    DecodeNote* note) {
  // The size from the header chunk, which a PNG starts with, is judged and chooses the reader.
  if (headSize < 24 || std::memcmp(head + 12, "IHDR", 4) != 0) return DecodePngWhole(file);
  note->width = BigEndian32(head + 16);
  note->height = BigEndian32(head + 20);
  note->refusal = RefusalFor(note->width, note->height, place);
  if (note->refusal != kNotRefused) return nullptr;
  if (KeptAsItIs(note->width, note->height)) return DecodePngWhole(file);
  std::unique_ptr<BoxReducer> reducer;
  bool hadAlpha = false;
  if (!ReadPngRows(file, place, reducer, &hadAlpha) || !reducer) return nullptr;
  return reducer->Result(hadAlpha, place);
}

// ---- JPEG ------------------------------------------------------------------------------------

namespace {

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

// libjpeg's progress monitor, called as it reads a progressive picture's scans (all of them
// before the first row comes) and for each row: the heartbeat's turn.
struct JpegProgress {
  jpeg_progress_mgr mgr;
  int64_t lastBeat;
};

void JpegProgressBeat(j_common_ptr cinfo) {
  Pulse(&reinterpret_cast<JpegProgress*>(cinfo->progress)->lastBeat);
}

// `count` pixels of C, M, Y, K inks made B, G, R, A in place. Adobe's programs (and most that
// write CMYK) store each ink inverted, 255 for none, and mark the file so; the others store ink.
void InksToColours(uint8_t* p, uint32_t count, bool inverted) {
  for (uint32_t i = 0; i < count; ++i, p += 4) {
    uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    // What each ink leaves of its light, times what the black leaves.
    p[0] = static_cast<uint8_t>((y * k + 127) / 255);
    p[1] = static_cast<uint8_t>((m * k + 127) / 255);
    p[2] = static_cast<uint8_t>((c * k + 127) / 255);
    p[3] = 255;
  }
}

// Decodes a JPEG as B, G, R, A rows: one kept as it is into a new *kept, a larger one into a new
// *reducer, scaled down first by libjpeg (1/2, 1/4 or 1/8, for much less work) as far as leaves
// its middle covering what the box filter makes. Only plain C objects live in this frame, so the
// jump out of libjpeg's error handler skips no destructor.
bool ReadJpegRows(std::FILE* file, Place place, PixmapPtr& kept,
                  std::unique_ptr<BoxReducer>& reducer, DecodeNote* note) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  JpegProgress progress{};
  uint8_t* volatile row = nullptr;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.emit_message = JpegWarning;
  if (setjmp(err.jump)) {
    note->tooLarge = err.mgr.msg_code == JERR_NO_BACKING_STORE || err.mgr.msg_code == JERR_OUT_OF_MEMORY;
    jpeg_destroy_decompress(&cinfo);
    std::free(row);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kMostJpegMemory;
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  const uint32_t w = cinfo.image_width, h = cinfo.image_height;
  note->width = w;
  note->height = h;
  note->refusal = RefusalFor(w, h, place);
  if (note->refusal != kNotRefused) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // CMYK, and YCCK which libjpeg makes CMYK, come as inks; the rest as colours.
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  const bool inverted = cinfo.saw_Adobe_marker != 0;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  const bool keep = KeptAsItIs(w, h);
  if (!keep) {
    progress.mgr.progress_monitor = JpegProgressBeat;
    progress.lastBeat = SteadyNs();
    cinfo.progress = &progress.mgr;
    const Framing whole = FramingFor(w, h, place);
    for (unsigned int scale = 8; scale >= 1; scale /= 2) {
      cinfo.scale_num = 1;
      cinfo.scale_denom = scale;
      jpeg_calc_output_dimensions(&cinfo);
      const Framing scaled = FramingFor(cinfo.output_width, cinfo.output_height, place);
      if (scaled.w >= whole.outW && scaled.h >= whole.outH) break;
    }
  }
  jpeg_start_decompress(&cinfo);
  const uint32_t scaledW = cinfo.output_width, scaledH = cinfo.output_height;
  if (cinfo.output_components != 4 || scaledW == 0 || scaledH == 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Every row is decoded into it (a picture that ends early is refused).
  if (keep)
    kept = std::make_shared<TPixmap>(static_cast<int>(scaledW), static_cast<int>(scaledH),
                                     TPixmap::Unset{});
  else
    reducer = std::make_unique<BoxReducer>(scaledW, FramingFor(scaledW, scaledH, place), true);
  if (!keep) row = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(scaledW) * 4));
  if (!keep && !row) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  while (cinfo.output_scanline < scaledH) {
    const uint32_t y = cinfo.output_scanline;
    uint8_t* into = keep ? reinterpret_cast<uint8_t*>(kept->pixels.data() + static_cast<size_t>(y) * scaledW)
                         : row;
    JSAMPROW rows[1] = {into};
    jpeg_read_scanlines(&cinfo, rows, 1);
    if (cmyk) InksToColours(into, scaledW, inverted);
    if (!keep) reducer->AddRow(y, into, scaledW);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::free(row);
  return true;
}

}  // namespace

PixmapPtr DecodeJpeg(std::FILE* file, Place place, DecodeNote* note) {
  PixmapPtr kept;
  std::unique_ptr<BoxReducer> reducer;
  if (!ReadJpegRows(file, place, kept, reducer, note)) return nullptr;
  PixmapPtr pixmap = kept ? kept : reducer ? reducer->Result(false, place) : nullptr;
  if (pixmap) pixmap->hadAlpha = false;
  return pixmap;
}

}  // namespace picture_decoding
