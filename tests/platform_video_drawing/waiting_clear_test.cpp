// A clear of the whole screen waits for what comes next: a background that covers every pixel as
// it stands makes it needless, and anything else (a smaller picture, blending, a viewport, a
// read, a shown frame) finds the screen cleared. The reference is the draw recorder's replay,
// which clears and draws straight through SDL.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "platform/video/drawing/draw_recorder.h"
#include "platform/video/drawing/drawing_internal.h"
#include "platform/video/window/game_window.h"
#include "support/drawing_fixtures.h"

namespace gfx_test {
namespace {

// A screen-sized picture of random colours, every texel opaque, or one in `clearEvery` clear.
ImagePtr Background(std::mt19937& rng, int clearEvery) {
  PixmapPtr p = CreatePixmap(800, 600, PF_BGRA8888);
  for (uint32_t& px : p->pixels) {
    px = rng() | 0xFF000000u;
    if (clearEvery > 0 && rng() % clearEvery == 0) px &= 0x00FFFFFFu;
  }
  return LoadImage(p, 0);
}

struct ClearCase {
  const char* name;
  bool leftOut;  // the clear is needless and not done
  std::function<void(std::mt19937&)> after;  // what is drawn after the clear
};

class WaitingClear : public ScreenTest {};

TEST_F(WaitingClear, IsLeftOutOnlyUnderABackgroundCoveringTheScreenAndElseLeavesSdlsPicture) {
  const ClearCase cases[] = {
      {"an opaque background blended over all of it", true,
       [](std::mt19937& rng) { SetBlend(ALPHABLEND); DrawImage(Background(rng, 0), 0.0f, 0.0f); }},
      {"a background with clear texels copied unblended", true,
       [](std::mt19937& rng) { SetBlend(SOLIDBLEND); DrawImage(Background(rng, 5), 0.0f, 0.0f); }},
      {"a background with clear texels blended", false,
       [](std::mt19937& rng) { SetBlend(ALPHABLEND); DrawImage(Background(rng, 5), 0.0f, 0.0f); }},
      {"an opaque background one pixel off", false,
       [](std::mt19937& rng) { SetBlend(ALPHABLEND); DrawImage(Background(rng, 0), 1.0f, 0.0f); }},
      {"an opaque background faded", false,
       [](std::mt19937& rng) {
         SetBlend(ALPHABLEND);
         SetAlpha(0.5f);
         DrawImage(Background(rng, 0), 0.0f, 0.0f);
       }},
      {"an opaque background inside a viewport", false,
       [](std::mt19937& rng) {
         SetViewport(100, 80, 300, 200);
         SetBlend(ALPHABLEND);
         DrawImage(Background(rng, 0), 0.0f, 0.0f);
       }},
      {"light added, then the background", false,
       [](std::mt19937& rng) {
         SetBlend(LIGHTBLEND);
         DrawImage(SolidImage(20, 20, Opaque(90, 60, 30)), 50.0f, 40.0f);
         SetBlend(ALPHABLEND);
         DrawImage(Background(rng, 0), 0.0f, 0.0f);
       }},
      {"a small picture alone", false,
       [](std::mt19937&) { SetBlend(ALPHABLEND); DrawImage(SolidImage(30, 20, Argb(128, 200, 10, 10)), 5.0f, 5.0f); }},
      {"nothing", false, [](std::mt19937&) {}},
      {"the screen read back, then the background", false,
       [](std::mt19937& rng) {
         const PixmapPtr grabbed = GrabPixmap(0, 0, 4, 4);
         EXPECT_EQ(ReadPixel(grabbed, 2, 2), Opaque(10, 20, 30));
         SetBlend(ALPHABLEND);
         DrawImage(Background(rng, 0), 0.0f, 0.0f);
       }},
  };
  std::mt19937 rng(41);
  for (const ClearCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Something under the clear that must not show through.
    SetBlend(SOLIDBLEND);
    DrawImage(Background(rng, 0), 0.0f, 0.0f);
    Flip(0);
    ResetDrawingState();
    drawrec::Recording recording;
    drawrec::Start(recording);
    const int64_t leftOut = gfx::ClearsLeftOut();
    SetClsColor(10, 20, 30);
    Cls();
    c.after(rng);
    Flip(0);
    drawrec::Stop();
    EXPECT_EQ(gfx::ClearsLeftOut() - leftOut, c.leftOut ? 1 : 0);
    EXPECT_EQ(DifferingFromSdl(recording), 0);
    ResetDrawingState();
  }
}

}  // namespace
}  // namespace gfx_test
