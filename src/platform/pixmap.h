// Pixmaps: pictures in memory. Pixels are kept as 32-bit ARGB words (in memory on a
// little-endian machine: B, G, R, A, the PF_BGRA8888 layout).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TStream;

enum PixelFormat : int {
  PF_I8 = 1,
  PF_A8 = 2,
  PF_BGR888 = 3,
  PF_RGB888 = 4,
  PF_BGRA8888 = 5,
  PF_RGBA8888 = 6,
};
int BytesPerPixel(int format);

class TPixmap {
 public:
  TPixmap(int width, int height);
  int width = 0;
  int height = 0;
  int format = PF_BGRA8888;  // the layout of `pixels`
  bool hadAlpha = true;      // whether the source file had an alpha channel
  std::vector<uint32_t> pixels;  // width * height ARGB words, row by row

  uint32_t Get(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  void Set(int x, int y, uint32_t argb) { pixels[static_cast<size_t>(y) * width + x] = argb; }
  int Pitch() const { return width * 4; }
};
using PixmapPtr = std::shared_ptr<TPixmap>;

// Pictures are kept as they are up to this many pixels on each side: every picture of the game
// (its longest strip is 1280 pixels) and any a player made for an 800 x 600 screen.
constexpr int kKeptPictureSide = 2048;
// A larger picture (a camera's photo) is decoded down by a whole factor, a row at a time, to
// about what the game shows of it: the puzzle board's size (670 x 494) or more, but within the
// screen (800 x 600) where that is larger, and within kKeptPictureSide on each side. A 4000 x
// 3000 photo becomes 800 x 600, a 6000 x 4000 one 750 x 500: drawn whole by the gallery at its
// 0.7 and by its full-screen view. Whatever its header claims, a picture costs a few megabytes.
constexpr int kShownPictureWidth = 670;
constexpr int kShownPictureHeight = 494;
constexpr int kFittedPictureWidth = 800;
constexpr int kFittedPictureHeight = 600;

// PNG or JPEG, chosen by the file's first bytes; null when the file is missing, unreadable, not
// a plain file, larger than kMostMediaBytes (media_file.h), or damaged (a JPEG that ends early
// among them). The file is read where it lies, a piece at a time.
PixmapPtr LoadPixmap(const std::string& path);
// The same, with the reason in words when no picture came ("it is damaged", "it is larger than
// 1 GB", ...), empty when one did.
PixmapPtr LoadPixmap(const std::string& path, std::string& problem);
PixmapPtr LoadPixmap(const std::shared_ptr<TStream>& stream);
// A new pixmap of the given size, all pixels 0 (transparent black). The format is recorded.
PixmapPtr CreatePixmap(int width, int height, int format = PF_BGRA8888);
PixmapPtr CopyPixmap(const PixmapPtr& pixmap);
// A copy of the rectangle (clipped to the pixmap; the outside reads as 0).
PixmapPtr PixmapWindow(const PixmapPtr& pixmap, int x, int y, int width, int height);
// A resampled copy (bilinear).
PixmapPtr ResizePixmap(const PixmapPtr& pixmap, int width, int height);
int PixmapWidth(const PixmapPtr& pixmap);
int PixmapHeight(const PixmapPtr& pixmap);
int PixmapFormat(const PixmapPtr& pixmap);
// ARGB; reads outside the pixmap give 0, writes outside are ignored.
uint32_t ReadPixel(const PixmapPtr& pixmap, int x, int y);
void WritePixel(const PixmapPtr& pixmap, int x, int y, uint32_t argb);
// Fills every pixel with one ARGB value.
void ClearPixels(const PixmapPtr& pixmap, uint32_t argb);
// The bytes of pixel (x, y) in the pixmap's own layout (B, G, R, A).
uint8_t* PixelPtr(const PixmapPtr& pixmap, int x, int y);
// Converts `count` pixels from one layout to another (BytesPerPixel of each).
void ConvertPixels(const uint8_t* src, int srcFormat, uint8_t* dst, int dstFormat, int count);
// Writes a PNG (used by frame capture and by tools).
bool SavePixmapPNG(const PixmapPtr& pixmap, const std::string& path);
