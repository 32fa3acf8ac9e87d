// The board frame's pieces laid side by side as the board lays them where the frame folds back on
// itself: the two columns of a notch two cells wide meet back to back, and the four corners of a
// hole of two by two cells meet at its middle. Where they meet, the strip between their gold
// bands must read as metal, not as a dark slit or a black pinhole, whatever lies behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/video/pictures/pixmap.h"

namespace {

// A square of the level's picture under the frame, one flat grey, and the pieces drawn over it
// at their alpha.
struct FrameBackdrop {
  int size;
  std::vector<double> r, g, b;
  explicit FrameBackdrop(int side)
      : size(side), r(static_cast<size_t>(side * side), 128), g(r), b(r) {}

  void Draw(const PixmapPtr& piece, int left, int top) {
    ASSERT_TRUE(piece);
    for (int y = 0; y < piece->height; ++y)
      for (int x = 0; x < piece->width; ++x) {
        const int sx = left + x, sy = top + y;
        if (sx < 0 || sy < 0 || sx >= size || sy >= size) continue;
        const uint32_t c = piece->Get(x, y);
        const double a = static_cast<double>(c >> 24) / 255.0;
        const size_t i = static_cast<size_t>(sy * size + sx);
        r[i] = r[i] * (1 - a) + static_cast<double>((c >> 16) & 0xFF) * a;
        g[i] = g[i] * (1 - a) + static_cast<double>((c >> 8) & 0xFF) * a;
        b[i] = b[i] * (1 - a) + static_cast<double>(c & 0xFF) * a;
      }
  }
  // Near black: no channel above 50 (the rails' enamel and every metal tone stand above it).
  bool Dark(int x, int y) const {
    const size_t i = static_cast<size_t>(y * size + x);
    return std::max({r[i], g[i], b[i]}) <= 50;
  }
};

struct FrameSet {
  const char* folder;
  int cell, inset;
};
const FrameSet kFrameSets[] = {{"gfx/ramka/", 32, 7}, {"gfx/ramka-40x40/", 40, 6}};

PixmapPtr FramePiece(const FrameSet& set, const std::string& name) {
  PixmapPtr p = LoadPixmap(std::string(set.folder) + name);
  EXPECT_TRUE(p) << set.folder << name;
  return p;
}

TEST(BoardFrameArt, TheTwoColumnsOfANotchTwoCellsWideMeetWithoutADarkSlit) {
  // Cells 1 and 2 of a row are the notch: the left column's pieces lie on cell 1, the right
  // column's on cell 2, each drawn `inset` px left of its cell (top pieces likewise, above).
  for (const FrameSet& set : kFrameSets) {
    for (const char* name : {"1a.png", "1b.png", "2a.png", "3c.png", "1a-p.png", "1b-p.png", "3c-p.png"}) {
      const PixmapPtr piece = FramePiece(set, name);
      if (!piece) continue;
      const bool across = std::string(name).find("-p") != std::string::npos;  // a top or bottom piece
      const int length = across ? piece->width : piece->height;
      FrameBackdrop back(4 * set.cell + length);
      const int meet = 2 * set.cell;
      for (int column = 1; column <= 2; ++column) {
        if (across)
          back.Draw(piece, 0, column * set.cell - set.inset);
        else
          back.Draw(piece, column * set.cell - set.inset, 0);
      }
      int worst = 0;
      for (int along = 0; along < length; ++along) {
        int run = 0;
        for (int step = meet - set.cell / 8; step < meet + set.cell / 8; ++step)
          run += across ? back.Dark(along, step) : back.Dark(step, along);
        worst = std::max(worst, run);
      }
      EXPECT_LE(worst, 1) << set.folder << name << ": dark pixels across the meeting line";
    }
  }
}

TEST(BoardFrameArt, TheFourCornersOfAHoleTwoByTwoCellsMeetWithoutAPinhole) {
  // The hole is cells (1, 1) to (2, 2); its corners are drawn as the board draws them: the
  // upper-left one `inset` px up and left of its cell, the upper-right one up, the lower-left
  // one left, the lower-right one at its cell.
  for (const FrameSet& set : kFrameSets) {
    for (const char* variant : {"", "_v2", "_v3"}) {
      const int c = set.cell, d = set.inset;
      FrameBackdrop back(4 * c);
      back.Draw(FramePiece(set, std::string("1b-lg") + variant + ".png"), c - d, c - d);
      back.Draw(FramePiece(set, std::string("1b-rg") + variant + ".png"), 2 * c, c - d);
      back.Draw(FramePiece(set, std::string("1b-ld") + variant + ".png"), c - d, 2 * c);
      back.Draw(FramePiece(set, std::string("1b-rd") + variant + ".png"), 2 * c, 2 * c);
      int dark = 0;
      for (int y = 2 * c - c / 8; y < 2 * c + c / 8; ++y)
        for (int x = 2 * c - c / 8; x < 2 * c + c / 8; ++x) dark += back.Dark(x, y);
      EXPECT_LE(dark, 1) << set.folder << "1b-*" << variant << ": dark pixels at the hole's middle";
    }
  }
}

}  // namespace
