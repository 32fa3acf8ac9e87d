// Small fixtures shared by the game's test folders: key/group stores from text, captured output,
// colours, one-colour pictures and the 800 x 600 screen.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datafiles/tsc_file.h"
#include "platform/video/graphics.h"
#include "platform/video/pictures/pixmap.h"

namespace test_support {

// A key/group store holding `text`.
TSCFilePtr Store(const std::string& text);

// Everything printed to standard output while `run` runs.
std::string Output(const std::function<void()>& run);
// Standard output, then standard error, while `run` runs: the player's lines and a maintainer's.
std::string OutputAndErrors(const std::function<void()>& run);
// Standard output while `run` runs, through a pipe: a file-size limit (a full disk's stand-in)
// would stop the usual capture, which goes through a file.
std::string PipedOutput(const std::function<void()>& run);

// Runs `run` while no file of this process may grow past `bytes` (ulimit -f): a save of more
// fails as on a full disk, for any user, root included (a folder's permissions do not stop root).
// Returns what it printed, taken as PipedOutput does: the limit would cut the usual capture.
// This is the way a test makes a save fail, not by leaving the process no free descriptor: the
// sanitizers' runtime needs two of its own (a pipe) the first time it checks the type of an
// object of a class it has not met, and reports a fault where there is none without them.
std::string OutputWithFileSizeLimit(long bytes, const std::function<void()>& run);

constexpr uint32_t Argb(int a, int r, int g, int b) {
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
         (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}
inline int Red(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
inline int Green(uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
inline int Blue(uint32_t argb) { return static_cast<int>(argb & 0xFF); }

// A pixmap of one colour, and the image made of it with the default image flags.
PixmapPtr SolidPixmap(int w, int h, uint32_t argb);
ImagePtr SolidImage(int w, int h, uint32_t argb);

// A PNG (or JPEG) whose header claims `width` x `height` pixels over the data of a 16 x 16
// picture, which ends long before such a picture would.
std::vector<uint8_t> PictureClaimingSize(bool jpeg, uint32_t width, uint32_t height);
// A JPEG of w x h pixels of one colour.
std::vector<uint8_t> JpegBytes(int w, int h, uint32_t argb);
// The R, G, B bytes of row y of a picture, written into `rgb`.
using RowPainter = std::function<void(int y, uint8_t* rgb)>;
// A JPEG of w x h pixels painted row by row.
std::vector<uint8_t> JpegBytes(int w, int h, const RowPainter& paint);
// The same, progressive: its scans have tables of their own between them.
std::vector<uint8_t> ProgressiveJpegBytes(int w, int h, const RowPainter& paint);
// A JPEG of w x h pixels of four inks, C, M, Y, K bytes each (painted row by row), stored as CMYK
// or, when `ycck`, as YCCK; with Adobe's marker or without it.
std::vector<uint8_t> InkJpegBytes(int w, int h, bool ycck, bool adobe, const RowPainter& paint);
// A painter of a w x h picture whose middle of the shape placeW x placeH (what the game shows of
// a large picture in a place of that size) is green, edged inside by a blue margin of a 30th of
// the middle's sides, and whose rest is red.
RowPainter MiddleMarked(int w, int h, int placeW, int placeH);
// Whether `shown` is such a picture's middle, whole and alone, at the place's size: its edges
// blue, within them green, no red anywhere.
::testing::AssertionResult ShowsTheMarkedMiddle(const PixmapPtr& shown, int placeW, int placeH);
// The peak resident size of the test process since the test began, in megabytes: each test starts
// with the peak set back to what the process holds then (the test main), as a process just started
// has only its own. Where the kernel does not let the peak be set back, the process's peak so far.
double PeakResidentMb();
// Sets the peak back to the resident size now; false where the kernel does not allow it.
bool ResetPeakResident();
// For a test that bounds the peak: gives back to the system the memory that the tests before it
// in this process freed (glibc's free lists; the sanitizers' allocator its quarantine of freed
// blocks, 256 MB of them, and its caches), then sets the peak back to what the process holds, as
// a process just started holds only its own. The test main does not do it for every test: the
// memory given back is faulted in again by the next, which on this kind of machine costs dear.
void BoundMemoryFromHere();

// The screen pixel (x, y) as it is now; 0 when it cannot be read.
uint32_t ScreenPixel(int x, int y);

// Opens the 800 x 600 screen with a fresh drawing state and a black back buffer.
void OpenScreen();

}  // namespace test_support
