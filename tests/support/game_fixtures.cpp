/*
 * Helpers the game's tests share: key/group stores built from text, output captured through gtest
 * or through a pipe, runs under a file-size limit, JPEG and PNG bytes made on the spot (some with
 * headers that lie about their size), a marked picture and its check, peak memory, and the 800 x
 * 600 screen. OutputWithFileSizeLimit captures through PipedOutput, because gtest's capture writes
 * to a file that the limit would cut. MiddleMarked paints the picture whose shown part
 * ShowsTheMarkedMiddle then checks. ResetPeakResident sets g_peakReset, and PeakResidentMb reads
 * it, so the peak it reports counts from the last successful reset.
 */
#include "support/file_text.h"
#include "support/game_fixtures.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
// libjpeg needs FILE and size_t declared first.
#include <jpeglib.h>

#include "platform/common/text.h"
#include "platform/files/files.h"
#include "support/picture_bytes.h"
#include "support/test_support.h"

// The sanitizers' runtime defines it; in a program without it, it is null.
extern "C" void __sanitizer_purge_allocator() __attribute__((weak));

namespace test_support {

TSCFilePtr Store(const std::string& text) {
  TSCFilePtr tsc = CreateTSCFile();
  tsc->LoadFromText(FromUtf8(text));
  return tsc;
}

std::string Output(const std::function<void()>& run) {
  testing::internal::CaptureStdout();
  run();
  return testing::internal::GetCapturedStdout();
}

// Stderr capture starts before stdout's and ends after it, so it spans the whole run; the result
// is all of stdout followed by all of stderr, not interleaved.
std::string OutputAndErrors(const std::function<void()>& run) {
  testing::internal::CaptureStderr();
  const std::string out = Output(run);
  return out + testing::internal::GetCapturedStderr();
}

std::string PipedOutput(const std::function<void()>& run) {
  // Flushed first so that text buffered before the run does not end up in the pipe.
  std::fflush(stdout);
  int ends[2];
  if (pipe(ends) != 0) return "";
  const int saved = dup(1);
  dup2(ends[1], 1);
  // Once this closes, fd 1 holds the only write end, so after it is restored the read below sees
  // end-of-file instead of waiting forever.
  close(ends[1]);
  run();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(ends[0]);
  return out;
}

std::string OutputWithFileSizeLimit(long bytes, const std::function<void()>& run) {
  return PipedOutput([&] {
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit during = before;
    // Set inside the piped run and restored before PipedOutput reads the pipe, so only `run` is
    // limited.
    during.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &during);
    run();
    setrlimit(RLIMIT_FSIZE, &before);
  });
}

PixmapPtr SolidPixmap(int w, int h, uint32_t argb) {
  PixmapPtr p = CreatePixmap(w, h);
  ClearPixels(p, argb);
  return p;
}

ImagePtr SolidImage(int w, int h, uint32_t argb) { return LoadImage(SolidPixmap(w, h, argb)); }

namespace {

// A JPEG of w x h pixels of `components` bytes each in the colour space `given` (painted row by
// row), stored as `stored`, with Adobe's marker or without it; a progressive one has tables of
// its own between its scans.
std::vector<uint8_t> WriteJpeg(int w, int h, int components, J_COLOR_SPACE given,
                               J_COLOR_SPACE stored, bool adobe, int quality,
                               const RowPainter& paint, bool progressive = false) {
  picture_bytes::JpegKind kind{.components = components, .given = given, .stored = stored};
  kind.adobe = adobe;
  kind.quality = quality;
  kind.progressive = progressive;
  return picture_bytes::Jpeg(static_cast<uint32_t>(w), static_cast<uint32_t>(h), kind,
                             [&paint](uint32_t y, std::vector<uint8_t>& row) {
                               paint(static_cast<int>(y), row.data());
                             });
}

}  // namespace

std::vector<uint8_t> JpegBytes(int w, int h, uint32_t argb) {
  // Alpha is dropped: 0xFF808080 gives the bytes {0x80, 0x80, 0x80}, repeated across every row.
  const uint8_t rgb[3] = {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                          static_cast<uint8_t>(argb)};
  return WriteJpeg(w, h, 3, JCS_RGB, JCS_YCbCr, false, 95, [&](int, uint8_t* row) {
    for (int x = 0; x < w; ++x) std::memcpy(row + 3 * x, rgb, 3);
  });
}

std::vector<uint8_t> JpegBytes(int w, int h, const RowPainter& paint) {
  return WriteJpeg(w, h, 3, JCS_RGB, JCS_YCbCr, false, 90, paint);
}

std::vector<uint8_t> ProgressiveJpegBytes(int w, int h, const RowPainter& paint) {
  return WriteJpeg(w, h, 3, JCS_RGB, JCS_YCbCr, false, 90, paint, true);
}

std::vector<uint8_t> InkJpegBytes(int w, int h, bool ycck, bool adobe, const RowPainter& paint) {
  return WriteJpeg(w, h, 4, JCS_CMYK, ycck ? JCS_YCCK : JCS_CMYK, adobe, 95, paint);
}

std::vector<uint8_t> PictureClaimingSize(bool jpeg, uint32_t width, uint32_t height) {
  // Writes the most significant byte first: 0x1234 over 2 bytes gives at[0] = 0x12 and at[1] =
  // 0x34.
  auto bigEndian = [](uint8_t* at, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) at[i] = static_cast<uint8_t>(value);
  };
  std::vector<uint8_t> bytes;
  if (jpeg) {
    bytes = JpegBytes(16, 16, 0xFF808080u);
    // The frame header: FF C0, its length, the precision, then height and width.
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
      if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
        bigEndian(&bytes[i + 5], height, 2);
        bigEndian(&bytes[i + 7], width, 2);
        break;
      }
    }
    return bytes;
  }
  const std::string path = TempHome() + "/claiming.png";
  EXPECT_TRUE(SavePixmapPNG(SolidPixmap(16, 16, 0xFF808080u), path));
  bytes = FileBytes(path, Unreadable::kFails);
  // IHDR follows the signature: length, type, width, height, ..., its CRC over type and data.
  bigEndian(&bytes[16], width, 4);
  bigEndian(&bytes[20], height, 4);
  bigEndian(&bytes[29], static_cast<uint32_t>(crc32(0, &bytes[12], 17)), 4);
  return bytes;
}

namespace {

// The middle of a w x h picture of the shape placeW x placeH, as (x0, y0, width, height).
struct Middle {
  int x0, y0, w, h;
};
Middle MiddleOf(int w, int h, int placeW, int placeH) {
  // Compares the aspect ratios by cross-multiplying in 64 bits. For 1600 x 600 into 800 x 600,
  // 960000 > 480000, so the middle is mw = (480000 + 300) / 600 = 800 wide and starts at x0 = 400.
  if (static_cast<int64_t>(w) * placeH > static_cast<int64_t>(h) * placeW) {
    const int mw = static_cast<int>((static_cast<int64_t>(h) * placeW + placeH / 2) / placeH);
    return {(w - mw) / 2, 0, mw, h};
  }
  const int mh = static_cast<int>((static_cast<int64_t>(w) * placeH + placeW / 2) / placeW);
  return {0, (h - mh) / 2, w, mh};
}

}  // namespace

RowPainter MiddleMarked(int w, int h, int placeW, int placeH) {
  const Middle m = MiddleOf(w, h, placeW, placeH);
  // For a middle 800 wide this gives 26 pixels of blue margin.
  const int marginX = m.w / 30, marginY = m.h / 30;
  // Three kinds of row: outside the middle, in its top or bottom margin, and across it.
  auto paintRow = [=](int kind, std::vector<uint8_t>& rgb) {
    for (int x = 0; x < w; ++x) {
      const bool inside = kind > 0 && x >= m.x0 && x < m.x0 + m.w;
      const bool margin = x < m.x0 + marginX || x >= m.x0 + m.w - marginX || kind == 1;
      const uint8_t c[3] = {static_cast<uint8_t>(inside ? 0 : 230),
                            static_cast<uint8_t>(inside && !margin ? 200 : 0),
                            static_cast<uint8_t>(inside && margin ? 230 : 0)};
      std::memcpy(&rgb[static_cast<size_t>(x) * 3], c, 3);
    }
  };
  // The three rows are painted once and held by a shared_ptr, so each copy of the returned painter
  // shares them instead of repainting.
  auto rows = std::make_shared<std::vector<std::vector<uint8_t>>>(
      3, std::vector<uint8_t>(static_cast<size_t>(w) * 3));
  for (int kind = 0; kind < 3; ++kind) paintRow(kind, (*rows)[static_cast<size_t>(kind)]);
  return [=](int y, uint8_t* rgb) {
    const bool inside = y >= m.y0 && y < m.y0 + m.h;
    const bool margin = y < m.y0 + marginY || y >= m.y0 + m.h - marginY;
    const auto& row = (*rows)[!inside ? 0 : margin ? 1 : 2];
    std::memcpy(rgb, row.data(), row.size());
  };
}

::testing::AssertionResult ShowsTheMarkedMiddle(const PixmapPtr& shown, int placeW, int placeH) {
  if (!shown) return ::testing::AssertionFailure() << "no picture";
  // The shown picture must have exactly the place's size.
  if (shown->width != placeW || shown->height != placeH)
    return ::testing::AssertionFailure() << "shown at " << shown->width << " x " << shown->height;
  auto is = [&](int x, int y, int r, int g, int b) {
    const uint32_t c = shown->Get(x, y);
    return std::abs(Red(c) - r) <= 60 && std::abs(Green(c) - g) <= 60 && std::abs(Blue(c) - b) <= 60;
  };
  // A few pixels in from each edge lies the margin, a 30th in (about 27 of 800) the green.
  const int inX = placeW / 60 + 1, inY = placeH / 60 + 1, deepX = placeW / 15, deepY = placeH / 15;
  const struct {
    int x, y;
    bool blue;
  } spots[] = {{inX, placeH / 2, true},           {placeW - 1 - inX, placeH / 2, true},
               {placeW / 2, inY, true},           {placeW / 2, placeH - 1 - inY, true},
               {deepX, placeH / 2, false},        {placeW - 1 - deepX, placeH / 2, false},
               {placeW / 2, deepY, false},        {placeW / 2, placeH - 1 - deepY, false}};
  for (const auto& s : spots) {
    if (!is(s.x, s.y, 0, s.blue ? 0 : 200, s.blue ? 230 : 0))
      return ::testing::AssertionFailure() << "(" << s.x << ", " << s.y << ") is "
                                           << std::hex << shown->Get(s.x, s.y);
  }
  // Checks every pixel, since any red at all means part of the outside was shown.
  for (int y = 0; y < placeH; ++y)
    for (int x = 0; x < placeW; ++x)
      if (is(x, y, 230, 0, 0))
        return ::testing::AssertionFailure() << "the outside shows at (" << x << ", " << y << ")";
  return ::testing::AssertionSuccess();
}

namespace {
bool g_peakReset = false;
}  // namespace

bool ResetPeakResident() {
  // "5" sets the process's high-water mark of resident memory (VmHWM) back to its resident size.
  FILE* refs = std::fopen("/proc/self/clear_refs", "w");
  // Success is remembered only when the write and the close both succeed; the write may not reach
  // the kernel until fclose.
  g_peakReset = refs && std::fputs("5", refs) >= 0;
  if (refs && std::fclose(refs) != 0) g_peakReset = false;
  return g_peakReset;
}

void BoundMemoryFromHere() {
  // The weak symbol's address is non-null only when the sanitizers' runtime is linked in.
  if (&__sanitizer_purge_allocator != nullptr) __sanitizer_purge_allocator();
  else malloc_trim(0);
  ResetPeakResident();
}

double PeakResidentMb() {
  if (g_peakReset) {
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    // Stops at the first VmHWM line; a line that does not match resets kb to -1 so the loop goes
    // on.
    while (status && kb < 0 && std::fgets(line, sizeof line, status))
      if (std::sscanf(line, "VmHWM: %ld kB", &kb) != 1) kb = -1;
    if (status) std::fclose(status);
    if (kb >= 0) return static_cast<double>(kb) / 1024.0;
  }
  rusage usage{};
  // Fallback: ru_maxrss, in kilobytes on Linux, is the peak over the whole life of the process.
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

uint32_t ScreenPixel(int x, int y) {
  PixmapPtr p = GrabPixmap(x, y, 1, 1);
  return p ? p->Get(0, 0) : 0;
}

void OpenScreen() {
  // On failure ASSERT_TRUE returns from this function, so the drawing state is left as it was.
  ASSERT_TRUE(Graphics(800, 600, 0) != nullptr);
  ResetDrawingState();
  SetClsColor(0, 0, 0);
  Cls();
}

}  // namespace test_support
