// The picture loader on any bytes, as each place that shows a player's picture takes it: a
// level's background and a gallery slide (decoded to cover the 800 x 600 screen, then made an
// image), and the picture puzzle (decoded to cover its board, then cut into its pieces); each
// input in one of them. Each picture is drawn. A picture comes out whole and within its bounds, or not at all with its
// reason in words; a crash, a sanitizer report or a picture out of its bounds is a finding.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "fuzz_folder.h"
#include "platform/headless/headless.h"
#include "platform/video/graphics.h"
#include "platform/video/pictures/pixmap.h"

namespace {

// The puzzle's board, and its pieces in the smallest and largest cuts the game makes.
constexpr int kBoardWidth = 670;
constexpr int kBoardHeight = 494;
constexpr int kCuts[2][2] = {{3, 3}, {8, 6}};

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_picture_files: %s\n", what);
  std::abort();
}

// Once per process: a folder for the input's file and the headless screen.
std::string Setup() {
  const std::string folder = fuzz_folder::Folder("mirethorn-fuzz-picture-");
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  headless::Enable();
  headless::SetFrameCap(0);
  if (!Graphics(800, 600, 0)) Fail("no headless screen");
  ResetDrawingState();
  return folder + "/picture";
}

// A picture the loader gave: its pixels all there, kept as it is within the bound, or exactly
// the place's size past it.
void CheckPicture(const PixmapPtr& picture, const std::string& problem, int placeW, int placeH) {
  if (!picture) {
    if (problem.empty()) Fail("no picture and no reason");
    return;
  }
  if (!problem.empty()) Fail("a picture and a reason");
  const int w = picture->width, h = picture->height;
  if (w <= 0 || h <= 0 || picture->pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
    Fail("a picture without its pixels");
  if ((w > kKeptPictureSide || h > kKeptPictureSide) && (w != placeW || h != placeH))
    Fail("a large picture not shrunk to its place");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = Setup();
  fuzz_folder::WriteFile(path, data, size);
  std::string problem;
  Cls();

  // A large picture costs the most to decode: each input is shown in one of the places, by its
  // length, and the fuzzer's changes of length take it to the other.
  if (size % 2 == 0) {
    // A level's background and a gallery slide.
    PixmapPtr screen = LoadPixmap(path, problem);
    CheckPicture(screen, problem, kScreenPlaceWidth, kScreenPlaceHeight);
    if (screen) {
      // The background is a copy; the slide takes the picture itself, as a picture handed over
      // is taken (a second copy would be a large block made and filled for nothing).
      const ImagePtr background = LoadImage(screen);
      const ImagePtr slide = LoadImage(std::move(screen), FILTEREDIMAGE | MIPMAPPEDIMAGE);
      DrawImage(background, 0, 0);
      DrawImage(slide, 400, 300);
    }
    return 0;
  }

  // The puzzle's board, cut into its pieces.
  PixmapPtr board = LoadPixmap(path, problem, kBoardWidth, kBoardHeight);
  CheckPicture(board, problem, kBoardWidth, kBoardHeight);
  if (board) {
    if (board->width != kBoardWidth || board->height != kBoardHeight)
      board = ResizePixmap(board, kBoardWidth, kBoardHeight);
    for (const auto& cut : kCuts) {
      const int cols = cut[0], rows = cut[1];
      const ImagePtr pieces =
          LoadAnimImage(board, kBoardWidth / cols, kBoardHeight / rows, 0, cols * rows);
      if (!pieces) Fail("no pieces of a picture");
      DrawImage(pieces, 100, 100, cols * rows - 1);
    }
  }
  return 0;
}
