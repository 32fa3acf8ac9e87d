// A blended copy of a frame whose texels are all clear or opaque is drawn as plain copies of its
// opaque rectangles, one with part-clear texels around one opaque rectangle as a plain copy of it
// and blended copies of the bands around it; each must leave every pixel (alpha included) as
// SDL's blended copy leaves it.
// The reference is the draw recorder's replay, which blends the copy through SDL.
#include <SDL.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/video/drawing/draw_recorder.h"
#include "platform/video/drawing/drawing_internal.h"
#include "platform/video/window/game_window.h"
#include "support/drawing_fixtures.h"

namespace gfx_test {
namespace {

// A frame of random colours whose texels are opaque where `opaque(x, y)` says, clear elsewhere
// or, with `edges`, of random alphas (or, with `partClearAt` >= 0, part-clear at that one texel).
template <typename Opaque>
ImagePtr ClearOrOpaque(std::mt19937& rng, int w, int h, Opaque opaque, int partClearAt = -1,
                       bool edges = false) {
  PixmapPtr p = CreatePixmap(w, h, PF_BGRA8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t& px = p->pixels[static_cast<size_t>(y) * w + x];
      px = rng() & 0x00FFFFFFu;
      if (opaque(x, y)) px |= 0xFF000000u;
      else if (edges) px |= (rng() % 255) << 24;
    }
  if (partClearAt >= 0) p->pixels[static_cast<size_t>(partClearAt)] = (p->pixels[static_cast<size_t>(partClearAt)] & 0x00FFFFFFu) | 0x80000000u;
  return LoadImage(p, FILTEREDIMAGE);
}

// Faded and tinted copies: the game blends those at their own size as SDL does, and SDL those
// left of the screen's corner, which leaves the fade or the tint with the texture.
void DrawFadedTintedAndCut(const ImagePtr& cross, const ImagePtr& frame) {
  SetAlpha(0.6f);
  DrawImage(cross, 100.0f, 350.0f);
  DrawImage(frame, 600.0f, 500.0f);
  DrawImage(cross, -30.0f, 350.0f);
  SetAlpha(1.0f);
  SetColor(200, 255, 255);
  DrawImage(frame, 200.0f, 350.0f);
  DrawImage(cross, 10.0f, 20.0f);
  DrawImage(frame, -20.0f, 100.0f);
  SetColor(255, 255, 255);
  SetViewport(0, 0, 400, 300);
  DrawImage(cross, 250.0f, 200.0f);
  SetViewport(0, 0, 800, 600);
}

class OpaqueParts : public ScreenTest {};

TEST_F(OpaqueParts, ABlendedCopyOfClearAndOpaqueTexelsLeavesEveryPixelAsSdlBlendsIt) {
  std::mt19937 rng(43);
  // A board's shape (a cross), a frame with a hole, and two that are drawn as SDL draws them: a
  // checkerboard (too many rectangles) and the cross with one part-clear texel.
  const ImagePtr cross = ClearOrOpaque(rng, 240, 200, [](int x, int y) {
    return (x >= 80 && x < 160) || (y >= 60 && y < 140);
  });
  const ImagePtr frame = ClearOrOpaque(rng, 90, 70, [](int x, int y) {
    return x < 10 || x >= 80 || y < 12 || y >= 58;
  });
  const ImagePtr checkers = ClearOrOpaque(rng, 64, 64, [](int x, int y) { return (x / 8 + y / 8) % 2 == 0; });
  const ImagePtr partClear = ClearOrOpaque(
      rng, 240, 200, [](int x, int y) { return (x >= 80 && x < 160) || (y >= 60 && y < 140); }, 100 * 240 + 100);
  // A board's frame piece, part-clear around an opaque middle, and a halo whose opaque middle is
  // too small to be worth it.
  const ImagePtr piece = ClearOrOpaque(
      rng, 120, 52, [](int x, int y) { return x >= 6 && x < 114 && y >= 4 && y < 48; }, -1, true);
  const ImagePtr halo = ClearOrOpaque(
      rng, 60, 60, [](int x, int y) { return x >= 20 && x < 40 && y >= 20 && y < 40; }, -1, true);
  struct Copy {
    const ImagePtr* image;
    float x, y;
    bool inParts;  // drawn as copies of its opaque rectangles
  } copies[] = {
      {&cross, 10.0f, 20.0f, true},     {&cross, 300.5f, 40.75f, true},
      {&frame, 600.0f, 500.0f, true},   {&frame, 705.9f, 520.2f, true},
      {&frame, 760.0f, 10.0f, false},   // partly off the screen
      {&cross, -20.0f, 300.0f, false},  // left of it
      {&checkers, 420.0f, 300.0f, false},
      {&partClear, 500.0f, 250.0f, false},
      {&piece, 40.0f, 420.0f, true},    {&piece, 150.25f, 470.5f, true},
      {&halo, 300.0f, 420.0f, false},
  };
  drawrec::Recording recording;
  drawrec::Start(recording);
  SetBlend(SOLIDBLEND);
  PixmapPtr under = CreatePixmap(800, 600, PF_BGRA8888);
  for (uint32_t& px : under->pixels) px = rng();
  DrawImage(LoadImage(under, 0), 0.0f, 0.0f);
  SetBlend(ALPHABLEND);
  // Faded, tinted or inside a viewport it cuts: not drawn in parts, before and after the copies
  // that are.
  const int64_t before = gfx::CopiesInOpaqueParts();
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      for (const Copy& c : copies) {
        const int64_t was = gfx::CopiesInOpaqueParts();
        DrawImage(*c.image, c.x, c.y);
        EXPECT_EQ(gfx::CopiesInOpaqueParts() - was, c.inParts ? 1 : 0) << c.x << ", " << c.y;
      }
    }
    DrawFadedTintedAndCut(cross, frame);
  }
  int inParts = 0;
  for (const Copy& c : copies) inParts += c.inParts;
  EXPECT_EQ(gfx::CopiesInOpaqueParts() - before, inParts);
  Flip(0);
  drawrec::Stop();
  EXPECT_EQ(DifferingFromSdl(recording), 0);
}

}  // namespace
}  // namespace gfx_test
