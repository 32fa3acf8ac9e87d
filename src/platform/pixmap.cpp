// Pixmaps: ARGB pictures in memory, their pixel layouts, and PNG / JPEG decoding and PNG writing.
#include "platform/pixmap.h"

#include <cstdio>
// libjpeg needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/internal.h"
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

// ---- What a large picture becomes ------------------------------------------------------------

// The place a picture is shown in: a large picture is decoded to cover it.
struct Place {
  uint32_t width = kScreenPlaceWidth;
  uint32_t height = kScreenPlaceHeight;
};

bool KeptAsItIs(uint32_t w, uint32_t h) { return w <= kKeptPictureSide && h <= kKeptPictureSide; }

// What is shown of a picture in a place: its middle, of the place's shape, and the size that is
// decoded to: the place's, or the middle's own where that is smaller (enlarged to the place after).
struct Framing {
  uint32_t x0 = 0, y0 = 0, w = 1, h = 1;  // the middle, in the picture's pixels
  uint32_t outW = 1, outH = 1;
};

Framing FramingFor(uint32_t w, uint32_t h, Place place) {
  Framing f;
  const uint64_t pw = place.width, ph = place.height;
  if (uint64_t{w} * ph > uint64_t{h} * pw) {
    // Wider than the place: its sides are left out.
    f.h = h;
    f.w = static_cast<uint32_t>(std::clamp<uint64_t>((h * pw + ph / 2) / ph, 1, w));
  } else {
    // Taller: its top and bottom are.
    f.w = w;
    f.h = static_cast<uint32_t>(std::clamp<uint64_t>((w * ph + pw / 2) / pw, 1, h));
  }
  f.x0 = (w - f.w) / 2;
  f.y0 = (h - f.h) / 2;
  f.outW = std::min(f.w, place.width);
  f.outH = std::min(f.h, place.height);
  return f;
}

// What a decoder found out about a picture it gave none of.
enum Refusal { kNotRefused, kTooManyPixels, kTooThin };
struct DecodeNote {
  Refusal refusal = kNotRefused;
  uint32_t width = 0, height = 0;  // as the header claims
  bool tooLarge = false;           // the decoder's memory would not do
};

// Whether a picture of w x h is refused from its header: past kMostPicturePixels (a 48 KB PNG may
// claim 20,000 x 20,000 pixels, a minute's decoding), or a large one whose middle is less than half
// the place (a strip of 1 x 100,000 would be a smear).
Refusal RefusalFor(uint32_t w, uint32_t h, Place place) {
  if (uint64_t{w} * h > kMostPicturePixels) return kTooManyPixels;
  if (KeptAsItIs(w, h)) return kNotRefused;
  const Framing f = FramingFor(w, h, place);
  if (uint64_t{f.w} * 2 < place.width || uint64_t{f.h} * 2 < place.height) return kTooThin;
  return kNotRefused;
}

// ---- Answering while a picture decodes --------------------------------------------------------

void TakeInWindowEvents() {
  if (platform_internal::Headless() || !SDL_WasInit(SDL_INIT_VIDEO) ||
      platform_internal::DisplayLost() || !platform_internal::Window())
    return;
  platform_internal::KeepWindowWithinDisplays();
}

DecodeHeartbeat g_heartbeat = TakeInWindowEvents;
constexpr int64_t kHeartbeatNs = 200 * 1000 * 1000;

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Called for each row decoded: the heartbeat once kHeartbeatNs have passed since *last.
void Pulse(int64_t* last) {
  const int64_t now = SteadyNs();
  if (now - *last < kHeartbeatNs) return;
  *last = now;
  if (g_heartbeat) g_heartbeat();
}

// ---- Decoding down ----------------------------------------------------------------------------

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
    platform_internal::ReservePopulated(sums_, boxes);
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

PixmapPtr DecodeJpeg(std::FILE* file, Place place, DecodeNote* note) {
  PixmapPtr kept;
  std::unique_ptr<BoxReducer> reducer;
  if (!ReadJpegRows(file, place, kept, reducer, note)) return nullptr;
  PixmapPtr pixmap = kept ? kept : reducer ? reducer->Result(false, place) : nullptr;
  if (pixmap) pixmap->hadAlpha = false;
  return pixmap;
}

PixmapPtr DecodePicture(PictureBytes bytes, Place place, std::string* problem) {
  auto fail = [&](const std::string& why) -> PixmapPtr {
    if (problem) *problem = why;
    return nullptr;
  };
  PictureFile source(bytes);
  if (!source.file) return fail("it could not be read");
  uint8_t head[24] = {};
  const size_t got = std::fread(head, 1, sizeof head, source.file);
  std::rewind(source.file);
  PixmapPtr pixmap;
  DecodeNote note;
  if (got >= 8 && std::memcmp(head, kPngSignature, 8) == 0)
    pixmap = DecodePng(source.file, head, got, place, &note);
  else if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
    pixmap = DecodeJpeg(source.file, place, &note);
  else
    return fail("it is not a PNG or JPEG picture");
  if (pixmap) return pixmap;
  const std::string size = std::to_string(note.width) + " x " + std::to_string(note.height);
  switch (note.refusal) {
    case kTooManyPixels:
      return fail("it claims " + size + " pixels, more than any camera takes");
    case kTooThin:
      return fail("at " + size + " pixels it is too thin a strip to show");
    case kNotRefused:
      break;
  }
  return fail(note.tooLarge ? "it is too large a picture to decode" : "it is damaged");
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

TPixmap::TPixmap(int w, int h) : TPixmap(w, h, Unset{}) {
  std::fill(pixels.begin(), pixels.end(), 0u);
}

TPixmap::TPixmap(int w, int h, Unset) { Reshape(w, h); }

void TPixmap::Reshape(int w, int h) {
  width = std::max(w, 0);
  height = std::max(h, 0);
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (count > pixels.capacity()) {
    // New room, into pages made ready at once: the pixels are written whole right away, and the
    // old ones are not kept.
    Pixels room;
    room.reserve(count);
    platform_internal::PopulateForWriting(room.data(), count * sizeof(uint32_t));
    pixels.swap(room);
  }
  pixels.resize(count);
}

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
  return LoadPixmap(path, problem, kScreenPlaceWidth, kScreenPlaceHeight);
}

PixmapPtr LoadPixmap(const std::string& path, std::string& problem, int placeWidth, int placeHeight) {
  problem.clear();
  MediaFilePtr file = MediaFile::Open(path, &problem);
  if (!file) return nullptr;
  PictureBytes bytes;
  bytes.file = file.get();
  bytes.size = file->Size();
  // A place of no size is taken as the screen.
  Place place;
  if (placeWidth > 0 && placeHeight > 0)
    place = {static_cast<uint32_t>(std::min(placeWidth, kKeptPictureSide)),
             static_cast<uint32_t>(std::min(placeHeight, kKeptPictureSide))};
  return DecodePicture(bytes, place, &problem);
}

PixmapPtr LoadPixmap(const std::shared_ptr<TStream>& stream) {
  if (!stream) return nullptr;
  const std::vector<uint8_t> data = LoadBytes(stream);
  PictureBytes bytes;
  bytes.data = data.data();
  bytes.size = static_cast<int64_t>(data.size());
  return DecodePicture(bytes, Place{}, nullptr);
}

DecodeHeartbeat SetDecodeHeartbeat(DecodeHeartbeat heartbeat) {
  const DecodeHeartbeat before = g_heartbeat;
  g_heartbeat = heartbeat;
  return before;
}

PixmapPtr CreatePixmap(int width, int height, int format) {
  auto pixmap = std::make_shared<TPixmap>(width, height);
  pixmap->format = format;
  pixmap->hadAlpha = FormatHasAlpha(format);
  return pixmap;
}

PixmapPtr CopyPixmap(const PixmapPtr& pixmap) {
  if (!pixmap) return nullptr;
  // The copy is written once, into pages made ready at once (an assigned vector keeps the room it
  // has when that is enough): it covers every pixel, so nothing clears them first.
  auto copy = std::make_shared<TPixmap>(0, 0);
  platform_internal::ReservePopulated(copy->pixels, pixmap->pixels.size());
  *copy = *pixmap;
  return copy;
}

PixmapPtr PixmapWindow(const PixmapPtr& pixmap, int x, int y, int width, int height) {
  if (!pixmap) return nullptr;
  // A rectangle wholly inside the pixmap (a cell of a strip) is copied over whole; only one
  // reaching outside has pixels to clear.
  const bool inside = x >= 0 && y >= 0 && int64_t{x} + std::max(width, 0) <= pixmap->width &&
                      int64_t{y} + std::max(height, 0) <= pixmap->height;
  auto out = inside ? std::make_shared<TPixmap>(width, height, TPixmap::Unset{})
                    : std::make_shared<TPixmap>(width, height);
  out->format = pixmap->format;
  out->hadAlpha = pixmap->hadAlpha;
  // The columns inside the pixmap, a row at a time in one copy; the rest stays clear.
  const int64_t first = std::max<int64_t>(x, 0);
  const int64_t last = std::min<int64_t>(int64_t{x} + out->width, pixmap->width);
  if (first >= last) return out;
  for (int row = 0; row < out->height; ++row) {
    const int64_t sy = int64_t{y} + row;
    if (sy < 0 || sy >= pixmap->height) continue;
    std::copy_n(pixmap->pixels.data() + sy * pixmap->width + first, last - first,
                out->pixels.data() + static_cast<int64_t>(row) * out->width + (first - x));
  }
  return out;
}

PixmapPtr ResizePixmap(const PixmapPtr& pixmap, int width, int height) {
  if (!pixmap) return nullptr;
  // Every pixel is sampled from the pixmap; an empty one makes a clear picture.
  const bool empty = pixmap->width == 0 || pixmap->height == 0;
  auto out = empty ? std::make_shared<TPixmap>(width, height)
                   : std::make_shared<TPixmap>(width, height, TPixmap::Unset{});
  out->format = pixmap->format;
  out->hadAlpha = pixmap->hadAlpha;
  if (empty) return out;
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
  // Non-premultiplied RGBA, 8 bits per channel, from the pixels as they lie (B, G, R, A): libpng
  // turns each row round as it writes it.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(pixmap->width);
  image.height = static_cast<png_uint_32>(pixmap->height);
  image.format = PNG_FORMAT_BGRA;
  // One pass of the compressor, into room for the largest stream such a picture can make (asking
  // for the stream's size first would compress it twice); the room is not cleared, so that only
  // the pages the stream fills are ever touched.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::vector<uint8_t, UnzeroedAllocator<uint8_t>> out;
  out.resize(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixmap->pixels.data(), 0, nullptr))
    return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, size, f) == size;
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}
