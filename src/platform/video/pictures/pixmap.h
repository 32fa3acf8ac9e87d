// Pixmaps: pictures in memory. Pixels are kept as 32-bit ARGB words (in memory on a
// little-endian machine: B, G, R, A, the PF_BGRA8888 layout).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/unzeroed_allocator.h"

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
  // ARGB words; the pixels resize() adds are left as the memory holds them.
  using Pixels = std::vector<uint32_t, UnzeroedAllocator<uint32_t>>;
  // Every pixel 0 (transparent black).
  TPixmap(int width, int height);
  // For a picture whose maker writes every pixel at once (decoded, grabbed or resampled whole):
  // its pixels start as the memory holds them, not cleared first.
  struct Unset {};
  TPixmap(int width, int height, Unset);
  int width = 0;
  int height = 0;
  int format = PF_BGRA8888;  // the layout of `pixels`
  bool hadAlpha = true;      // whether the source file had an alpha channel
  Pixels pixels;             // width * height ARGB words, row by row

  // Makes the picture width x height, every pixel unset, in the room it has when that is enough.
  void Reshape(int width, int height);

  uint32_t Get(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  void Set(int x, int y, uint32_t argb) { pixels[static_cast<size_t>(y) * width + x] = argb; }
  int Pitch() const { return width * 4; }
};
using PixmapPtr = std::shared_ptr<TPixmap>;

// Pictures are kept as they are up to this many pixels on each side: every picture of the game
// (its longest strip is 1280 pixels) and any a player made for an 800 x 600 screen.
constexpr int kKeptPictureSide = 2048;
// A larger picture (a camera's photo) is decoded, a row at a time, straight to what the game
// shows of it: the place it is shown in (the screen, 800 x 600, unless the caller names another)
// is covered by the picture's middle, of the place's shape, shrunk to the place's size. A 4032 x
// 3024 photo becomes its whole shrunk to 800 x 600; a 3840 x 2160 one its middle 2880 x 2160. A
// middle smaller than the place is enlarged to it, up to twice; a picture whose middle is smaller
// still (1 x 100,000) is refused. Whatever its header claims, a picture costs some 20 MB (and a
// progressive JPEG what libjpeg keeps of it, 512 MB at most).
constexpr int kScreenPlaceWidth = 800;
constexpr int kScreenPlaceHeight = 600;
// Pictures whose header claims more pixels than this are refused before any is decoded: the
// largest photos a phone or camera takes have 200 million (16,320 x 12,240), and a quarter more
// leaves room for stitched panoramas. Decoding this many takes a second or two.
constexpr uint64_t kMostPicturePixels = 250000000;

// Called every few hundred milliseconds while a large picture is decoded, on the thread that
// decodes it. The window room's takes the window's events in (kept for the next poll), so that the
// desktop sees the game answering; returns the one it replaces.
using DecodeHeartbeat = void (*)();
DecodeHeartbeat SetDecodeHeartbeat(DecodeHeartbeat heartbeat);

// PNG or JPEG (grey, colour, CMYK or YCCK), chosen by the file's first bytes; null when the file
// is missing, unreadable, not a plain file, larger than kMostMediaBytes (media_file.h), claims
// more than kMostPicturePixels or too thin a picture to show, or is damaged (a JPEG that ends
// early among them). The file is read where it lies, a piece at a time.
PixmapPtr LoadPixmap(const std::string& path);
// The same, with the reason in words when no picture came ("it is damaged", "it is larger than
// 1 GB", ...), empty when one did.
PixmapPtr LoadPixmap(const std::string& path, std::string& problem);
// The same for a picture shown in a place of placeWidth x placeHeight other than the screen (the
// puzzle's board): a large one comes out exactly that size.
PixmapPtr LoadPixmap(const std::string& path, std::string& problem, int placeWidth, int placeHeight);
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
