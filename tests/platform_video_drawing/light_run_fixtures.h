// What the tests of runs of light share: pictures of random pixels, a recording started over a
// screen of them, and viewports at random places.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "platform/video/drawing/draw_recorder.h"
#include "support/drawing_fixtures.h"

namespace gfx_test {

inline constexpr int kScreenW = 800, kScreenH = 600;

// A picture of random pixels: clear, opaque and part-clear ones mixed, as particles have.
inline ImagePtr RandomImage(std::mt19937& rng, int w, int h, int flags) {
  PixmapPtr p = CreatePixmap(w, h, PF_BGRA8888);
  for (uint32_t& px : p->pixels) {
    px = rng();
    const uint32_t kind = rng() % 4;
    if (kind == 0) px &= 0x00FFFFFFu;
    if (kind == 1) px |= 0xFF000000u;
  }
  return LoadImage(p, flags);
}

// Pictures of random pixels up to `mostSide` a side, every other one filtered.
inline std::vector<ImagePtr> RandomImages(std::mt19937& rng, int count, int mostSide) {
  std::vector<ImagePtr> images;
  for (int i = 0; i < count; ++i) {
    const int w = 1 + static_cast<int>(rng() % static_cast<unsigned>(mostSide));
    const int h = 1 + static_cast<int>(rng() % static_cast<unsigned>(mostSide));
    images.push_back(RandomImage(rng, w, h, i % 2 == 0 ? FILTEREDIMAGE : 0));
  }
  return images;
}

// Starts recording over a screen of random pixels of every colour and alpha.
inline void RecordOverRandomPixels(std::mt19937& rng, drawrec::Recording& recording) {
  drawrec::Start(recording);
  SetBlend(SOLIDBLEND);
  DrawImage(RandomImage(rng, kScreenW, kScreenH, 0), 0, 0);
}

// A viewport of 300 x 250 at a random place of the screen's upper left, which it returns. (Each
// random draw is taken in its own statement: the order of a call's arguments is the compiler's
// choice.)
inline SDL_Rect RandomViewport(std::mt19937& rng) {
  const int x = static_cast<int>(rng() % 400);
  const int y = static_cast<int>(rng() % 300);
  SetViewport(x, y, 300, 250);
  return SDL_Rect{x, y, 300, 250};
}

}  // namespace gfx_test
