// The back buffer stretched to the window as the game does it for the software renderer, against
// the picture SDL's own software renderer makes of the same copy (linear filtering): equal byte
// for byte in every channel the window shows, bars included, for window sizes and boxes of every
// kind: enlarged, shrunk, with fractions, on window pixels stored as ARGB or as X11's XRGB.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/window/linear_stretch.h"
#include "platform/video/window/screen_target.h"
#include "platform/video/window/window_internal.h"

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr Surface(int w, int h, Uint32 format) {
  return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format), SDL_FreeSurface);
}

// The window's picture as SDL's software renderer shows the back buffer `pixels` at `box`: the
// window cleared black, the target texture copied with linear scaling.
SurfacePtr SdlPicture(const std::vector<uint32_t>& pixels, int w, int h, int outW, int outH,
                      Uint32 format, const SDL_FRect& box) {
  SurfacePtr window = Surface(outW, outH, format);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(window.get());
  SDL_Texture* back = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, w, h);
  SDL_SetTextureBlendMode(back, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(back, SDL_ScaleModeLinear);
  SDL_UpdateTexture(back, nullptr, pixels.data(), w * 4);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopyF(renderer, back, nullptr, &box);
  SDL_RenderFlush(renderer);
  SDL_DestroyTexture(back);
  SDL_DestroyRenderer(renderer);
  return window;
}

TEST(BackBufferStretch, TheWindowShowsThePictureSdlsSoftwareRendererMakes) {
  constexpr int kW = 800, kH = 600;
  std::vector<uint32_t> pixels(kW * kH);
  uint32_t seed = 12345;
  for (uint32_t& p : pixels) {
    seed = seed * 1103515245u + 12345u;
    p = seed ^ (seed >> 15);
  }
  const struct {
    int outW, outH;
    SDL_FRect box;
  } cases[] = {
      {1920, 1080, {240, 0, 1440, 1080}},           // full HD, bars left and right
      {1366, 768, {171, 0, 1024, 768}},             // a laptop's screen
      {1280, 1024, {0, 32, 1280, 960}},             // bars above and below
      {1000, 700, {33.5f, 0.25f, 933.3f, 699.9f}},  // a box of fractions
      {640, 480, {0, 0, 640, 480}},                 // a window smaller than the picture
      {801, 601, {0.5f, 0.5f, 800, 600}},           // about the picture's own size
  };
  for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(SDL_GetPixelFormatName(format)) + " " + std::to_string(c.outW) +
                   "x" + std::to_string(c.outH));
      const SurfacePtr sdl = SdlPicture(pixels, kW, kH, c.outW, c.outH, format, c.box);
      SurfacePtr ours = Surface(c.outW, c.outH, format);
      SDL_FillRect(ours.get(), nullptr, SDL_MapRGB(ours->format, 1, 2, 3));
      gfx::LinearStretch stretch;
      ASSERT_TRUE(gfx::StretchInto(ours.get(), gfx::SoftwareCopyRect(c.box), pixels.data(),
                                   kW * 4, kW, kH, stretch));
      // The channels shown: XRGB's unused byte is not.
      const uint32_t shown = format == SDL_PIXELFORMAT_RGB888 ? 0x00FFFFFFu : 0xFFFFFFFFu;
      int differing = 0;
      for (int y = 0; y < c.outH; ++y) {
        const auto* a = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(sdl->pixels) +
                                                          y * sdl->pitch);
        const auto* b = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(ours->pixels) + y * ours->pitch);
        for (int x = 0; x < c.outW; ++x)
          if (((a[x] ^ b[x]) & shown) != 0 && differing++ == 0)
            ADD_FAILURE() << "first difference at " << x << "," << y << ": SDL " << std::hex
                          << a[x] << ", ours " << b[x];
      }
      EXPECT_EQ(differing, 0);
    }
  }
}

}  // namespace
