// Runs of light in random mixes of drawing: additive copies summed by the game leave every pixel
// (alpha included) as SDL's software renderer leaves it drawing them one by one. The reference is
// the draw recorder's replay, which sends the same drawing straight to SDL.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/video/drawing/draw_recorder.h"
#include "platform/video/drawing/light_run.h"
#include "platform/video/drawing/light_run_internal.h"
#include "platform_video_drawing/light_run_fixtures.h"
#include "support/drawing_fixtures.h"

namespace gfx_test {
namespace {

struct RunCase {
  const char* name;
  unsigned seed;
  int draws;
  int otherEvery;   // one draw in this many is not additive (0: none)
  int viewportEvery;  // one draw in this many changes the viewport (0: never)
  float mostScale;  // scales drawn up to this (1 px images to particles enlarged)
  int mostSide;     // images up to this many pixels a side
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class LightRunMix : public ScreenTest, public ::testing::WithParamInterface<RunCase> {};

// A random tint: red, green and blue drawn in that order.
void RandomColour(std::mt19937& rng) {
  const int red = static_cast<int>(rng() % 256);
  const int green = static_cast<int>(rng() % 256);
  const int blue = static_cast<int>(rng() % 256);
  SetColor(red, green, blue);
}

// Draws the case's random mix through the game's drawing calls: additive copies of random
// images at random places (over the edges too), sizes, tints and alphas, turned or not, with
// other drawing between them where the case asks.
void DrawMix(const RunCase& c) {
  std::mt19937 rng(c.seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // Under it all, pixels of every colour and alpha, so that sums saturate and alpha shows.
  SetBlend(SOLIDBLEND);
  DrawImage(RandomImage(rng, kScreenW, kScreenH, 0), 0, 0);
  std::vector<ImagePtr> images;
  for (int i = 0; i < 12; ++i) {
    const int w = i == 0 ? 1 : 1 + static_cast<int>(rng() % c.mostSide);
    const int h = i == 1 ? 1 : 1 + static_cast<int>(rng() % c.mostSide);
    // Filtered images too: SDL scales them otherwise.
    images.push_back(RandomImage(rng, w, h, i % 3 == 2 ? FILTEREDIMAGE : 0));
  }
  for (int k = 0; k < c.draws; ++k) {
    const ImagePtr& image = images[rng() % images.size()];
    if (rng() % 3 == 0) MidHandleImage(image);
    else SetImageHandle(image, 0.0f, 0.0f);
    const float x = -40.0f + unit(rng) * (kScreenW + 80), y = -40.0f + unit(rng) * (kScreenH + 80);
    const float scale = rng() % 4 == 0 ? 1.0f : 0.05f + unit(rng) * c.mostScale;
    SetScale(scale, rng() % 8 == 0 ? scale * 2.0f : scale);
    RandomColour(rng);
    SetAlpha(rng() % 3 == 0 ? 1.0f : unit(rng));
    if (c.viewportEvery > 0 && rng() % c.viewportEvery == 0) {
      if (rng() % 2 == 0) RandomViewport(rng);
      else SetViewport(0, 0, kScreenW, kScreenH);
    }
    if (c.otherEvery > 0 && rng() % c.otherEvery == 0) {
      const int blends[] = {ALPHABLEND, SOLIDBLEND, MASKBLEND, SHADEBLEND};
      SetBlend(blends[rng() % 4]);
      if (rng() % 2 == 0) DrawRect(x, y, 30.0f, 20.0f);
      else DrawImage(image, x, y);
      continue;
    }
    SetBlend(LIGHTBLEND);
    const uint32_t turn = rng() % 8;
    if (turn == 0) DrawImageTurned(image, x, y, static_cast<int>(rng() % 360));
    SetRotation(turn == 1 ? unit(rng) * 360.0f : 0.0f);
    if (turn != 0) DrawImage(image, x, y);
  }
}

void SumAndCompare(const RunCase& c);

// Eight pixels at a time where the processor can, and four at a time.
TEST_P(LightRunMix, SummedCopiesLeaveEveryPixelAsSdlDrawsThemOneByOne) {
  for (const bool fourWide : {false, true}) {
    SCOPED_TRACE(fourWide ? "four pixels at a time" : "as wide as the processor takes");
    gfx::SumLightFourWide(fourWide);
    SumAndCompare(GetParam());
  }
  gfx::SumLightFourWide(false);
}

void SumAndCompare(const RunCase& c) {
  ResetDrawingState();
  const int64_t summedBefore = gfx::TheLightRun().copiesSummed;
  drawrec::Recording recording;
  drawrec::Start(recording);
  Cls();
  DrawMix(c);
  Flip(0);
  drawrec::Stop();
  const std::vector<uint32_t> summed = BackBufferAsItIs();
  // The mix sums most of its additive copies: they lie inside the screen.
  EXPECT_GT(gfx::TheLightRun().copiesSummed - summedBefore, c.draws / 4);

  ResetDrawingState();
  drawrec::Replay(recording, 0, false);
  const std::vector<uint32_t> oneByOne = BackBufferAsItIs();
  int differing = 0;
  std::string first;
  for (size_t i = 0; i < summed.size(); ++i) {
    if (summed[i] == oneByOne[i]) continue;
    if (differing++ == 0)
      first = "at " + std::to_string(i % kScreenW) + ", " + std::to_string(i / kScreenW) + ": " +
              std::to_string(summed[i]) + " summed, " + std::to_string(oneByOne[i]) + " by SDL";
  }
  EXPECT_EQ(differing, 0) << first;
}

const RunCase kRunCases[] = {
    {"additive copies only", 1, 3000, 0, 0, 1.5f, 40},
    {"other drawing between them", 2, 3000, 7, 0, 1.5f, 40},
    {"through changing viewports", 3, 2000, 11, 13, 2.0f, 40},
    {"tiny images enlarged many times", 4, 1500, 0, 0, 12.0f, 4},
    {"large images shrunk", 5, 600, 9, 0, 0.5f, 160},
};

INSTANTIATE_TEST_SUITE_P(Mixes, LightRunMix, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                           std::string name;
                           bool upper = true;
                           for (const char* p = info.param.name; *p; ++p) {
                             if (*p == ' ') {
                               upper = true;
                               continue;
                             }
                             name += upper ? static_cast<char>(std::toupper(*p)) : *p;
                             upper = false;
                           }
                           return name;
                         });

}  // namespace
}  // namespace gfx_test
