// The back buffer shown in the window: letterboxed, stretched by the game's own code where the
// software renderer draws, or shown straight from the memory shared with the X server; and the
// back buffer read.
#include "platform/video/graphics.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/clock/run_mode.h"
#include "platform/video/window/linear_stretch.h"
#include "platform/video/window/window_internal.h"

using namespace screen_state;

namespace {

// The back buffer's pixels read back for the stretch, and the stretch made for the window's size.
struct Stretched {
  std::vector<uint32_t> pixels;
  gfx::LinearStretch stretch;
};
Stretched& TheStretched() {
  static Stretched stretched;
  return stretched;
}

// The window's own pixels where the software renderer shows the back buffer, when they are 32-bit
// ARGB or X11's XRGB (the same layout, the byte of alpha not shown); null where they are not.
SDL_Surface* WindowPixels(SDL_Window* window) {
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface || surface->format->BytesPerPixel != 4) return nullptr;
  const SDL_PixelFormatEnum format = static_cast<SDL_PixelFormatEnum>(surface->format->format);
  return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888 ? surface : nullptr;
}
// The same for the window of `renderer`, with the size of its back buffer `backBuffer`.
SDL_Surface* WindowPixels(SDL_Renderer* renderer, SDL_Texture* backBuffer, int& width, int& height) {
  if (SDL_QueryTexture(backBuffer, nullptr, nullptr, &width, &height) != 0) return nullptr;
  return WindowPixels(SDL_RenderGetWindow(renderer));
}

// The back buffer's pixels read into `into` (ARGB, `pitch` bytes a row), the window's the target
// again afterwards.
bool ReadBackBuffer(SDL_Renderer* renderer, SDL_Texture* backBuffer, void* into, int pitch) {
  SDL_SetRenderTarget(renderer, backBuffer);
  const bool read =
      SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, into, pitch) == 0;
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_RenderFlush(renderer);
  return read;
}

// The software renderer's stretch of the back buffer to `box` of the window, made here instead
// of by SDL: the same pixels (linear_stretch.h) for a third less time, and where the window's
// pixels are stored otherwise than the back buffer's (X11's XRGB) without SDL's two conversions
// through surfaces of its own. The bars are cleared alone, not the window under the picture
// too. False, with nothing shown, where it cannot be done so (SDL draws it then).
bool ShowStretched(SDL_Renderer* renderer, SDL_Texture* backBuffer, const SDL_FRect& box) {
  int width = 0, height = 0;
  SDL_Surface* surface = WindowPixels(renderer, backBuffer, width, height);
  if (!surface) return false;
  Stretched& s = TheStretched();
  s.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  const int pitch = width * 4;
  return ReadBackBuffer(renderer, backBuffer, s.pixels.data(), pitch) &&
         gfx::StretchInto(surface, gfx::SoftwareCopyRect(box), s.pixels.data(), pitch, width,
                          height, s.stretch);
}

// A window of the back buffer's own size where the software renderer draws: the back buffer's
// rows read straight into the window's pixels (WindowPixels), instead of SDL's copy, which
// converts each pixel. False, with nothing shown, where it cannot be done so (SDL copies it then).
bool ShowWhole(SDL_Renderer* renderer, SDL_Texture* backBuffer) {
  int width = 0, height = 0;
  SDL_Surface* surface = WindowPixels(renderer, backBuffer, width, height);
  return surface && surface->pixels && surface->w == width && surface->h == height &&
         !SDL_MUSTLOCK(surface) && ReadBackBuffer(renderer, backBuffer, surface->pixels, surface->pitch);
}

// Whether the picture at `box` covers all of a window of `ow` x `oh` pixels.
bool CoversTheWindow(const SDL_FRect& box, int ow, int oh) {
  return box.x == 0.0f && box.y == 0.0f && box.w == static_cast<float>(ow) &&
         box.h == static_cast<float>(oh);
}

// The back buffer of the game's own (Screen::backSurface, made only over the picture shared with
// the X server) shown in the window, at `at` or letterboxed: shown from the shared memory where
// it covers a window of the screen's size, otherwise stretched into the window's pixels as
// ShowStretched stretches it, read where it lies.
SDL_FRect ShowBackSurface(const SDL_FRect* at) {
  const Screen& screen = TheScreen();
  SDL_RenderFlush(screen.renderer);
  int ow = 0, oh = 0;
  SDL_GetWindowSize(screen.window, &ow, &oh);
  const SDL_FRect box = at ? *at : Letterbox(ow, oh);
  if (CoversTheWindow(box, ow, oh) && ow == ScreenW() && oh == ScreenH()) {
    platform_internal::ShowSharedPicture();
    return box;
  }
  const SDL_Surface& back = *screen.backSurface;
  if (gfx::StretchInto(WindowPixels(screen.window), gfx::SoftwareCopyRect(box),
                       static_cast<const uint32_t*>(back.pixels), back.pitch, back.w, back.h,
                       TheStretched().stretch))
    SDL_UpdateWindowSurface(screen.window);
  return box;
}

}  // namespace

// Where the back buffer lands in the window's output: scaled to fit, centred, bars around.
SDL_FRect screen_state::Letterbox(int outW, int outH) {
  int sw = std::max(ScreenW(), 1), sh = std::max(ScreenH(), 1);
  float scale = std::min(static_cast<float>(outW) / sw, static_cast<float>(outH) / sh);
  float w = sw * scale, h = sh * scale;
  return SDL_FRect{(outW - w) / 2.0f, (outH - h) / 2.0f, w, h};
}

SDL_Rect gfx::SoftwareCopyRect(const SDL_FRect& box) {
  return SDL_Rect{static_cast<int>(box.x), static_cast<int>(box.y), static_cast<int>(box.w),
                  static_cast<int>(box.h)};
}

bool gfx::StretchInto(SDL_Surface* surface, const SDL_Rect& to, const uint32_t* pixels,
                      int pitch, int width, int height, LinearStretch& stretch) {
  if (!surface || !surface->pixels || surface->format->BytesPerPixel != 4 || to.w <= 0 ||
      to.h <= 0 || to.x < 0 || to.y < 0 || to.x + to.w > surface->w || to.y + to.h > surface->h ||
      width <= 0 || height <= 0 || SDL_MUSTLOCK(surface))
    return false;
  if (!stretch.PreparedFor(width, height, to.w, to.h)) stretch.Prepare(width, height, to.w, to.h);
  auto* corner = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(to.y) * surface->pitch +
                 static_cast<size_t>(to.x) * 4;
  stretch.Stretch(pixels, pitch, reinterpret_cast<uint32_t*>(corner), surface->pitch);
  // The bars around it, black as SDL's clear makes them.
  const Uint32 black = SDL_MapRGBA(surface->format, 0, 0, 0, 255);
  const SDL_Rect bars[] = {{0, 0, surface->w, to.y},
                           {0, to.y + to.h, surface->w, surface->h - to.y - to.h},
                           {0, to.y, to.x, to.h},
                           {to.x + to.w, to.y, surface->w - to.x - to.w, to.h}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
  return true;
}

SDL_FRect gfx::ShowBackBuffer(SDL_Renderer* renderer, SDL_Texture* backBuffer,
                              const SDL_FRect* at) {
  const Screen& screen = TheScreen();
  if (screen.backSurface && renderer == screen.renderer) return ShowBackSurface(at);
  // The back buffer as the target on the way in: the software renderer's stretch reads it.
  const bool fromBackBuffer = SDL_GetRenderTarget(renderer) == backBuffer;
  // The window's size, not the back buffer's: while a target is set, SDL answers its size.
  SDL_SetRenderTarget(renderer, nullptr);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  const SDL_FRect box = at ? *at : Letterbox(ow, oh);
  // The dummy display of a headless run shows its window to no one: the copy into it and the
  // present would be a pass over every pixel for nothing (the back buffer is what is captured).
  if (headless::DummyVideo()) return box;
  // A window of the screen's own size shows the back buffer pixel for pixel: all of the window
  // is copied over, and each pixel is its texel, so neither the clear nor filtering is needed.
  // Both cost a pass over every pixel where an OpenGL driver draws on the CPU. The software
  // renderer also copies over every pixel of a window of the screen's shape (1024 x 768), where
  // there are no bars to clear.
  const bool covered = CoversTheWindow(box, ow, oh);
  const bool whole = covered && ow == ScreenW() && oh == ScreenH();
  if (screen.softwareRenderer && fromBackBuffer &&
      (whole ? ShowWhole(renderer, backBuffer) : ShowStretched(renderer, backBuffer, box))) {
    SDL_RenderPresent(renderer);
    return box;
  }
  if (!whole && !(covered && screen.softwareRenderer)) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
  }
  const SDL_ScaleMode scale = whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
  SDL_ScaleMode current = SDL_ScaleModeLinear;
  if (SDL_GetTextureScaleMode(backBuffer, &current) != 0 || current != scale)
    SDL_SetTextureScaleMode(backBuffer, scale);
  SDL_RenderCopyF(renderer, backBuffer, nullptr, &box);
  SDL_RenderPresent(renderer);
  return box;
}

// ---- Reading the back buffer -------------------------------------------------------------------

PixmapPtr GrabPixmap(int x, int y, int width, int height) {
  auto out = std::make_shared<TPixmap>(0, 0);
  out->hadAlpha = false;  // the screen has no alpha of its own
  GrabPixmap(x, y, width, height, *out);
  return out;
}

void GrabPixmap(int x, int y, int width, int height, TPixmap& into) {
  // Every pixel is written below: read from the screen, or cleared.
  into.Reshape(width, height);
  auto clear = [&into] { std::fill(into.pixels.begin(), into.pixels.end(), 0u); };
  if (!BackBufferMade()) return clear();
  SettleDrawing();
  SDL_Rect want{x, y, into.width, into.height};
  SDL_Rect screen{0, 0, ScreenW(), ScreenH()};
  SDL_Rect part;
  if (!SDL_IntersectRect(&want, &screen, &part)) return clear();
  // What lies off the screen reads as clear.
  if (part.w != want.w || part.h != want.h) clear();
  // Read straight into the pixmap's rows: a frame grabbed each frame costs one picture's memory,
  // not two.
  uint32_t* first = &into.pixels[static_cast<size_t>(part.y - y) * into.width + (part.x - x)];
  if (SDL_RenderReadPixels(TheScreen().renderer, &part, SDL_PIXELFORMAT_ARGB8888, first,
                           into.Pitch()) != 0)
    return clear();
  for (int row = 0; row < part.h; ++row) {
    uint32_t* line = first + static_cast<size_t>(row) * into.width;
    for (int col = 0; col < part.w; ++col) line[col] |= 0xFF000000u;
  }
}
