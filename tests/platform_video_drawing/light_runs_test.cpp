// Drawing the game makes cheaper must leave every pixel (alpha included) as SDL's software
// renderer leaves it: runs of light (additive copies summed by the game and laid onto the back
// buffer at once) as SDL draws them one by one, and opaque frames blended texel for pixel as SDL
// blends them. The reference is the draw recorder's replay, which sends the same drawing, with
// the blending asked for, straight to SDL.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/video/drawing/draw_recorder.h"
#include "platform/video/drawing/drawing_internal.h"
#include "platform/video/drawing/light_run.h"
#include "platform/video/drawing/light_run_internal.h"
#include "platform/video/window/game_window.h"
#include "platform_video_drawing/light_run_fixtures.h"
#include "support/drawing_fixtures.h"

namespace gfx_test {
namespace {

class LightRuns : public ScreenTest {};

// Blended frames drawn texel for pixel over pixels of every alpha, at whole and fractional
// places, over the edges, under viewports: opaque ones (each texel then put as it stands), and
// among them ones with clear or part-clear texels, tinted, faded, scaled or masked.
TEST_F(LightRuns, OpaqueFramesBlendedLeaveEveryPixelAsSdlBlendsThem) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  drawrec::Recording recording;
  RecordOverRandomPixels(rng, recording);
  std::vector<ImagePtr> images;
  for (int i = 0; i < 10; ++i) {
    const int w = 1 + static_cast<int>(rng() % 90);
    const int h = 1 + static_cast<int>(rng() % 90);
    ImagePtr image = RandomImage(rng, w, h, i % 2 == 0 ? FILTEREDIMAGE : 0);
    if (i < 7) {
      PixmapPtr pixels = LockImage(image, 0);
      for (uint32_t& px : pixels->pixels) px |= 0xFF000000u;
      UnlockImage(image, 0);
    }
    images.push_back(image);
  }
  PixmapPtr screenSized = CreatePixmap(kScreenW, kScreenH, PF_BGRA8888);
  for (uint32_t& px : screenSized->pixels) px = rng() | 0xFF000000u;
  images.push_back(LoadImage(screenSized, 0));
  for (int k = 0; k < 400; ++k) {
    const ImagePtr& image = images[rng() % images.size()];
    const bool whole = rng() % 2 == 0;
    const float x = -30.0f + (whole ? std::floor(unit(rng) * 860) : unit(rng) * 860);
    const float y = -30.0f + (whole ? std::floor(unit(rng) * 660) : unit(rng) * 660);
    SetBlend(rng() % 4 == 0 ? MASKBLEND : ALPHABLEND);
    SetColor(255, 255, rng() % 6 == 0 ? 128 : 255);
    SetAlpha(rng() % 6 == 0 ? 0.7f : 1.0f);
    SetScale(rng() % 6 == 0 ? 1.5f : 1.0f, 1.0f);
    if (rng() % 20 == 0) RandomViewport(rng);
    else if (rng() % 20 == 0) SetViewport(0, 0, kScreenW, kScreenH);
    DrawImage(image, image == images.back() ? 0.0f : x, image == images.back() ? 0.0f : y);
  }
  Flip(0);
  drawrec::Stop();
  EXPECT_EQ(DifferingFromSdl(recording), 0);
}

// A filtered frame scaled to a size is kept for the next copy of that size; repainted between
// two copies, it is drawn as it is now, as SDL draws it.
TEST_F(LightRuns, AFrameRepaintedBetweenTwoCopiesIsDrawnAsItIsNow) {
  std::mt19937 rng(11);
  ImagePtr spark = RandomImage(rng, 24, 24, FILTEREDIMAGE);
  drawrec::Recording recording;
  drawrec::Start(recording);
  for (int frame = 0; frame < 2; ++frame) {
    if (frame == 1) {
      PixmapPtr pixels = LockImage(spark, 0);
      for (uint32_t& px : pixels->pixels) px = rng() | 0xFF000000u;
      UnlockImage(spark, 0);
    }
    Cls();
    SetBlend(LIGHTBLEND);
    SetScale(1.5f, 1.5f);
    DrawImage(spark, 300.0f, 200.0f);
    Flip(0);
  }
  drawrec::Stop();
  const std::vector<uint32_t> summed = BackBufferAsItIs();
  // The second frame, cleared first, replayed alone: SDL draws the frame's pixels as they are.
  drawrec::Replay(recording, 1, false);
  EXPECT_TRUE(summed == BackBufferAsItIs());
}

// A frame too large to keep scaled (a picture larger than the screen) is scaled again for each
// copy, as SDL scales it.
TEST_F(LightRuns, AFrameTooLargeToKeepScaledIsScaledForEachCopy) {
  std::mt19937 rng(13);
  ImagePtr picture = RandomImage(rng, 1500, 1450, FILTEREDIMAGE);
  const int64_t summedBefore = gfx::TheLightRun().copiesSummed;
  drawrec::Recording recording;
  drawrec::Start(recording);
  Cls();
  SetBlend(LIGHTBLEND);
  const float scales[] = {0.3f, 0.125f, 0.3f, 0.2f};
  for (float scale : scales) {
    SetScale(scale, scale);
    SetColor(200, static_cast<int>(rng() % 256), 90);
    DrawImage(picture, 30.0f + 100.0f * scale, 20.0f);
  }
  Flip(0);
  drawrec::Stop();
  EXPECT_EQ(gfx::TheLightRun().copiesSummed - summedBefore, 4);
  const std::vector<uint32_t> summed = BackBufferAsItIs();
  drawrec::Replay(recording, 0, false);
  EXPECT_TRUE(summed == BackBufferAsItIs());
}

// The point of a run: however many additive copies are drawn in a row, SDL gets one copy, and
// anything else drawn between them splits the run in two, keeping the order.
TEST_F(LightRuns, AdditiveCopiesInARowReachTheRendererAsOneCopy) {
  std::mt19937 rng(7);
  ImagePtr spark = RandomImage(rng, 16, 16, 0);
  gfx::LightRun& run = gfx::TheLightRun();
  struct Count {
    int before, between;  // additive copies before and after one alpha-blended draw (-1: none)
    int64_t laid;
  };
  const Count counts[] = {{200, -1, 1}, {100, 100, 2}, {1, 1, 2}};
  for (const Count& count : counts) {
    const int64_t summed = run.copiesSummed, laid = run.runsLaid;
    SetBlend(LIGHTBLEND);
    for (int i = 0; i < count.before; ++i) DrawImage(spark, 100.0f + i % 50, 100.0f + i % 30);
    if (count.between >= 0) {
      SetBlend(ALPHABLEND);
      DrawImage(spark, 120.0f, 110.0f);
      SetBlend(LIGHTBLEND);
      for (int i = 0; i < count.between; ++i) DrawImage(spark, 100.0f + i % 40, 100.0f + i % 20);
    }
    Flip(0);
    const int total = count.before + std::max(count.between, 0);
    EXPECT_EQ(run.copiesSummed - summed, total) << count.before << " + " << count.between;
    EXPECT_EQ(run.runsLaid - laid, count.laid) << count.before << " + " << count.between;
  }
}

// Turned frames alpha-blended by the game as SDL blends them: zoomed past the screen's edges as
// a ring zooming in, shrunk, tinted and faded, under viewports, over pixels of every alpha.
TEST_F(LightRuns, TurnedFramesBlendedLeaveEveryPixelAsSdlBlendsThem) {
  std::mt19937 rng(29);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  drawrec::Recording recording;
  RecordOverRandomPixels(rng, recording);
  const std::vector<ImagePtr> images = RandomImages(rng, 6, 120);
  const int64_t blended = gfx::TheQuadBlender().quadsBlended;
  SetBlend(ALPHABLEND);
  for (int k = 0; k < 60; ++k) {
    const ImagePtr& image = images[rng() % images.size()];
    MidHandleImage(image);
    const float scale = k % 10 == 0 ? 6.0f + unit(rng) * 4.0f : 0.3f + unit(rng) * 2.0f;
    SetScale(scale, rng() % 4 == 0 ? scale * 0.7f : scale);
    const int red = rng() % 3 == 0 ? 255 : static_cast<int>(rng() % 256);
    const int green = static_cast<int>(rng() % 256);
    SetColor(red, green, 255);
    SetAlpha(rng() % 3 == 0 ? 1.0f : unit(rng));
    if (rng() % 12 == 0) RandomViewport(rng);
    else if (rng() % 12 == 0) SetViewport(0, 0, kScreenW, kScreenH);
    SetRotation(1.0f + unit(rng) * 358.0f);
    const float x = -50.0f + unit(rng) * 900.0f;
    const float y = -50.0f + unit(rng) * 700.0f;
    DrawImage(image, x, y);
  }
  SetRotation(0.0f);
  Flip(0);
  drawrec::Stop();
  // Most of them lie where the game blends them (a loose floor, whatever the random draws).
  EXPECT_GT(gfx::TheQuadBlender().quadsBlended - blended, 20);
  EXPECT_EQ(DifferingFromSdl(recording), 0);
}

// Upright frames at their own size alpha-blended tinted or faded, by the game as SDL blends them:
// at whole and fractional places, partly off the screen, cut by viewports, over pixels of every
// alpha. Those neither tinted nor faded are left alone: SDL blends them otherwise.
TEST_F(LightRuns, UprightTintedOrFadedFramesLeaveEveryPixelAsSdlBlendsThem) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  drawrec::Recording recording;
  RecordOverRandomPixels(rng, recording);
  const std::vector<ImagePtr> images = RandomImages(rng, 6, 200);
  const int64_t blended = gfx::TheQuadBlender().copiesBlended;
  int plain = 0, shown = 0;
  SDL_Rect clip{0, 0, kScreenW, kScreenH};
  SetBlend(ALPHABLEND);
  for (int k = 0; k < 80; ++k) {
    const ImagePtr& image = images[rng() % images.size()];
    const bool tinted = k % 4 != 0, faded = k % 3 != 0;
    const int red = tinted ? static_cast<int>(rng() % 256) : 255;
    const int green = tinted ? static_cast<int>(rng() % 256) : 255;
    SetColor(red, green, 255);
    const float alpha = faded ? unit(rng) * 0.99f : 1.0f;
    SetAlpha(alpha);
    if (rng() % 10 == 0) {
      clip = RandomViewport(rng);
    } else if (rng() % 10 == 0) {
      SetViewport(0, 0, kScreenW, kScreenH);
      clip = SDL_Rect{0, 0, kScreenW, kScreenH};
    }
    // Whole places and quarters: at other fractions the copy's width is not its frame's in floats,
    // and SDL stretches it.
    const float wholeX = std::floor(-50.0f + unit(rng) * 900.0f);
    const float quarterX = 0.25f * static_cast<float>(rng() % 4);
    const float wholeY = std::floor(-50.0f + unit(rng) * 700.0f);
    const float quarterY = 0.25f * static_cast<float>(rng() % 4);
    const float x = wholeX + quarterX, y = wholeY + quarterY;
    const int64_t was = gfx::TheQuadBlender().copiesBlended;
    DrawImage(image, x, y);
    // The game blends every tinted or faded copy that shows, its corner on the screen (SDL cuts a
    // copy whose corner lies above or left of it otherwise); the others are SDL's.
    const SDL_Rect place{static_cast<int>(x), static_cast<int>(y), ImageWidth(image), ImageHeight(image)};
    SDL_Rect seen;
    const bool shows = x >= 0.0f && y >= 0.0f && std::lround(alpha * 255.0f) > 0 &&
                       SDL_IntersectRect(&place, &clip, &seen);
    const bool blendedByTheGame = (tinted || faded) && shows;
    shown += blendedByTheGame;
    plain += !tinted && !faded;
    EXPECT_EQ(gfx::TheQuadBlender().copiesBlended - was, blendedByTheGame ? 1 : 0) << "copy " << k;
  }
  Flip(0);
  drawrec::Stop();
  EXPECT_GT(plain, 5);
  EXPECT_EQ(gfx::TheQuadBlender().copiesBlended - blended, shown);
  // A loose floor, whatever the random draws: a quarter of the tinted or faded copies.
  EXPECT_GT(shown, 18);
  EXPECT_EQ(DifferingFromSdl(recording), 0);
}

// On the SDL the tests run on, every kind of additive copy is summed: upright ones, filtered ones
// and turned ones (drawn by SDL as two triangles), each leaving the pixels SDL leaves.
TEST_F(LightRuns, EveryKindOfCopyIsSummedWhereSdlAddsAsTheGameDoes) {
  gfx::RecheckLightRuns(nullptr);
  const gfx::LightRunTrust& trust = gfx::CheckedLightRuns();
  EXPECT_TRUE(trust.copies);
  EXPECT_TRUE(trust.filtered);
  EXPECT_TRUE(trust.turned);
  EXPECT_TRUE(trust.blended);
  EXPECT_TRUE(trust.faded);
  std::mt19937 rng(19);
  ImagePtr glow = RandomImage(rng, 40, 30, FILTEREDIMAGE);
  const int64_t summed = gfx::TheLightRun().copiesSummed;
  SetBlend(LIGHTBLEND);
  for (float angle : {0.0f, 30.0f, 45.5f, 117.0f}) {
    SetRotation(angle);
    DrawImage(glow, 200.0f, 150.0f);
  }
  SetRotation(0.0f);
  Flip(0);
  EXPECT_EQ(gfx::TheLightRun().copiesSummed - summed, 4);
}

// An SDL whose additive drawing differs from the game's sums by as little as one step of one
// channel: the game draws every additive copy through SDL, and the picture is SDL's own.
TEST_F(LightRuns, AnSdlThatRoundsOtherwiseDrawsEveryCopyItself) {
  gfx::RecheckLightRuns([](std::vector<uint32_t>& sdl) { sdl[sdl.size() / 2] ^= 1u; });
  const gfx::LightRunTrust trust = gfx::CheckedLightRuns();
  std::mt19937 rng(23);
  ImagePtr spark = RandomImage(rng, 24, 24, 0), glow = RandomImage(rng, 32, 32, FILTEREDIMAGE);
  const int64_t summed = gfx::TheLightRun().copiesSummed;
  drawrec::Recording recording;
  drawrec::Start(recording);
  Cls();
  SetBlend(LIGHTBLEND);
  SetColor(220, 140, 90);
  for (int k = 0; k < 12; ++k) {
    const ImagePtr& image = k % 2 ? spark : glow;
    SetScale(k % 3 == 0 ? 1.0f : 1.7f, k % 3 == 0 ? 1.0f : 1.7f);
    SetRotation(k % 4 ? 37.5f * k : 0.0f);
    DrawImage(image, 100.0f + 40.0f * k, 200.0f + 10.0f * k);
  }
  SetBlend(ALPHABLEND);
  const int64_t blended = gfx::TheQuadBlender().quadsBlended;
  DrawImage(glow, 300.0f, 300.0f);
  SetRotation(0.0f);
  Flip(0);
  drawrec::Stop();
  const int64_t summedAfter = gfx::TheLightRun().copiesSummed;
  const int64_t blendedAfter = gfx::TheQuadBlender().quadsBlended;
  const std::vector<uint32_t> drawn = BackBufferAsItIs();
  gfx::RecheckLightRuns(nullptr);
  EXPECT_FALSE(trust.copies || trust.filtered || trust.turned || trust.blended || trust.faded);
  EXPECT_EQ(summedAfter, summed);
  EXPECT_EQ(blendedAfter, blended);
  drawrec::Replay(recording, 0, false);
  EXPECT_TRUE(drawn == BackBufferAsItIs());
}

}  // namespace
}  // namespace gfx_test
