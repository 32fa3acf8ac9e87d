// Pixmaps: ARGB pictures in memory and their pixel layouts, pictures loaded (decoded in
// picture_decoding.cpp) and PNG writing.
#include "platform/video/pictures/pixmap.h"

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/common/memory.h"
#include "platform/files/files.h"
#include "platform/files/media_file.h"
#include "platform/video/pictures/picture_decoding.h"

namespace {

using picture_decoding::Argb;
using picture_decoding::DecodeJpeg;
using picture_decoding::DecodeNote;
using picture_decoding::DecodePng;
using picture_decoding::kNotRefused;
using picture_decoding::kPngSignature;
using picture_decoding::kTooManyPixels;
using picture_decoding::kTooThin;
using picture_decoding::Place;

bool FormatHasAlpha(int format) {
  return format == PF_A8 || format == PF_BGRA8888 || format == PF_RGBA8888;
}

}  // namespace

namespace picture_decoding {

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace picture_decoding

// ---- Where the bytes come from ----------------------------------------------------------------

namespace {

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

}  // namespace

// ---- What a large picture becomes ------------------------------------------------------------

namespace picture_decoding {

bool KeptAsItIs(uint32_t w, uint32_t h) { return w <= kKeptPictureSide && h <= kKeptPictureSide; }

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

}  // namespace picture_decoding

// ---- Answering while a picture decodes --------------------------------------------------------

namespace {

// Set by the window room (window.cpp) as the program starts.
DecodeHeartbeat g_heartbeat = nullptr;
constexpr int64_t kHeartbeatNs = 200 * 1000 * 1000;

}  // namespace

namespace picture_decoding {

// Called for each row decoded: the heartbeat once kHeartbeatNs have passed since *last.
void Pulse(int64_t* last) {
  const int64_t now = SteadyNs();
  if (now - *last < kHeartbeatNs) return;
  *last = now;
  if (g_heartbeat) g_heartbeat();
}

}  // namespace picture_decoding

namespace {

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
    memory_pages::PopulateForWriting(room.data(), count * sizeof(uint32_t));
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
  memory_pages::ReservePopulated(copy->pixels, pixmap->pixels.size());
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
