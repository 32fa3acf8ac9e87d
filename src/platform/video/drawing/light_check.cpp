// The first run's check of which kinds of copy SDL draws as the runs of light sum or blend them.
#include "platform/video/drawing/light_run.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace gfx {

namespace {

// The check's small screen, and the few copies of each kind drawn on it.
constexpr int kCheckW = 64, kCheckH = 48;

struct CheckCopy {
  int frame;              // of the check's frames
  float x, y, w, h;       // the copy's rectangle before it is turned
  float turn;             // degrees
  SDL_Color color;
};

struct CheckFrame {
  int width, height;
  bool filtered;
};

// Frames of random pixels: clear, opaque and part-clear ones, of every colour.
constexpr CheckFrame kCheckFrames[] = {{7, 5, false}, {9, 7, true}, {10, 8, false}, {6, 9, true}};

// Pixels that saturate and pixels that do not, the screen's alpha of every value.
uint32_t CheckPixel(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed ^ (seed >> 15);
}

void Corners(const CheckCopy& c, SDL_Vertex (&quad)[4]) {
  const float radians = c.turn * 3.14159265f / 180.0f;
  const float cs = std::cos(radians), sn = std::sin(radians);
  const float cx = c.x + c.w / 2.0f, cy = c.y + c.h / 2.0f;
  const float lx[4] = {-c.w / 2.0f, c.w / 2.0f, c.w / 2.0f, -c.w / 2.0f};
  const float ly[4] = {-c.h / 2.0f, -c.h / 2.0f, c.h / 2.0f, c.h / 2.0f};
  const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  const float v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    quad[i].position = c.turn == 0.0f
                           ? SDL_FPoint{c.x + (i == 1 || i == 2 ? c.w : 0.0f), c.y + (i >= 2 ? c.h : 0.0f)}
                           : SDL_FPoint{cx + lx[i] * cs - ly[i] * sn, cy + lx[i] * sn + ly[i] * cs};
    quad[i].color = c.color;
    quad[i].tex_coord = SDL_FPoint{u[i], v[i]};
  }
}

void (*g_alterSdl)(std::vector<uint32_t>&) = nullptr;
bool g_checked = false;
LightRunTrust g_trust;

// Draws the copies (added, or with `blended` alpha-blended) both ways on a software renderer of a
// small surface of its own; true when the two pictures are the same, alpha and all.
bool DrawsAsSdl(const std::vector<CheckCopy>& copies, bool blended = false) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kCheckW, kCheckH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  bool same = renderer != nullptr;
  std::vector<SDL_Texture*> textures;
  std::vector<PixmapPtr> frames;
  uint32_t seed = 12345;
  for (const CheckFrame& f : kCheckFrames) {
    PixmapPtr p = CreatePixmap(f.width, f.height, PF_BGRA8888);
    for (uint32_t& px : p->pixels) {
      px = CheckPixel(seed);
      const uint32_t kind = CheckPixel(seed) % 4;
      if (kind == 0) px &= 0x00FFFFFFu;
      if (kind == 1) px |= 0xFF000000u;
    }
    SDL_Texture* t = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                  SDL_TEXTUREACCESS_STATIC, f.width, f.height)
                              : nullptr;
    same = same && t && SDL_UpdateTexture(t, nullptr, p->pixels.data(), p->Pitch()) == 0 &&
           SDL_SetTextureBlendMode(t, blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD) == 0 &&
           SDL_SetTextureScaleMode(t, f.filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest) == 0;
    textures.push_back(t);
    frames.push_back(p);
  }
  std::vector<uint32_t> background(static_cast<size_t>(kCheckW) * kCheckH);
  for (uint32_t& px : background) px = CheckPixel(seed);
  const SDL_Rect screen{0, 0, kCheckW, kCheckH};
  const auto draw = [&](bool summed, std::vector<uint32_t>& picture) {
    for (int y = 0; y < kCheckH; ++y)
      std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                  background.data() + static_cast<size_t>(y) * kCheckW, kCheckW * sizeof(uint32_t));
    LightRun run;
    QuadBlender blender;
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    for (const CheckCopy& c : copies) {
      SDL_Vertex quad[4];
      Corners(c, quad);
      const TPixmap& pixels = *frames[static_cast<size_t>(c.frame)];
      bool taken = true;
      if (summed && blended && c.turn == 0.0f) {
        const SDL_Point corner{static_cast<int>(c.x), static_cast<int>(c.y)};
        taken = blender.BlendCopy(renderer, kCheckW, kCheckH, pixels, corner, c.color, screen);
      } else if (summed && blended) {
        taken = blender.Blend(renderer, kCheckW, kCheckH, LightQuad{&pixels, quad}, screen);
      } else if (summed && c.turn == 0.0f) {
        const LightCopy copy{&pixels, &frames[static_cast<size_t>(c.frame)], quad[0].position.x, quad[0].position.y, quad[2].position.x,
                             quad[2].position.y, c.color, kCheckFrames[c.frame].filtered};
        taken = run.Take(renderer, kCheckW, kCheckH, copy, screen);
      } else if (summed) {
        taken = run.TakeQuad(renderer, kCheckW, kCheckH, LightQuad{&pixels, quad}, screen);
      } else {
        SDL_RenderGeometry(renderer, textures[static_cast<size_t>(c.frame)], quad, 4, kIndices, 6);
      }
      same = same && taken;
    }
    run.Lay();
    picture.resize(background.size());
    same = same && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, picture.data(),
                                        kCheckW * static_cast<int>(sizeof(uint32_t))) == 0;
    run.Drop(true);
    blender.Drop(true);
  };
  if (same) {
    std::vector<uint32_t> bySdl, bySum;
    draw(false, bySdl);
    draw(true, bySum);
    if (g_alterSdl) g_alterSdl(bySdl);
    same = same && bySdl == bySum;
  }
  for (SDL_Texture* t : textures)
    if (t) SDL_DestroyTexture(t);
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return same;
}

}  // namespace

const LightRunTrust& CheckedLightRuns() {
  if (g_checked) return g_trust;
  g_checked = true;
  const SDL_Color white{255, 255, 255, 255}, tinted{200, 120, 250, 170}, faint{90, 255, 140, 60};
  // Copies at their own size and scaled up and down, at whole and fractional places.
  g_trust.copies = DrawsAsSdl({{0, 2.0f, 3.0f, 7.0f, 5.0f, 0.0f, white},
                                  {0, 10.6f, 4.2f, 17.3f, 12.9f, 0.0f, tinted},
                                  {2, 30.0f, 20.0f, 4.2f, 3.1f, 0.0f, faint},
                                  {2, 33.5f, 9.25f, 23.0f, 30.0f, 0.0f, tinted}});
  g_trust.filtered = DrawsAsSdl({{1, 3.5f, 2.25f, 21.7f, 15.2f, 0.0f, tinted},
                                    {3, 35.0f, 10.0f, 5.5f, 4.5f, 0.0f, white},
                                    {1, 40.0f, 20.0f, 9.0f, 7.0f, 0.0f, faint}});
  // Turned ones, added and alpha-blended.
  const std::vector<CheckCopy> turned = {{2, 8.0f, 8.0f, 16.0f, 12.8f, 30.0f, tinted},
                                         {3, 30.5f, 14.25f, 12.0f, 18.0f, 117.0f, white},
                                         {0, 20.0f, 20.0f, 21.0f, 15.0f, 250.0f, faint},
                                         {1, 40.0f, 24.0f, 14.0f, 14.0f, 45.0f, tinted}};
  g_trust.turned = DrawsAsSdl(turned);
  g_trust.blended = DrawsAsSdl(turned, true);
  // Upright alpha-blended ones at their own size, tinted, faded or both, at whole and fractional
  // places, one partly off the screen.
  const SDL_Color faded{255, 255, 255, 128}, tint{120, 200, 60, 255};
  g_trust.faded = DrawsAsSdl({{0, 2.0f, 3.0f, 7.0f, 5.0f, 0.0f, faded},
                              {1, 10.6f, 4.2f, 9.0f, 7.0f, 0.0f, tinted},
                              {2, 12.0f, 6.0f, 10.0f, 8.0f, 0.0f, faint},
                              {3, 30.5f, 20.25f, 6.0f, 9.0f, 0.0f, tint},
                              {2, 58.0f, 44.0f, 10.0f, 8.0f, 0.0f, tinted}},
                             true);
  return g_trust;
}

void RecheckLightRuns(void (*alter)(std::vector<uint32_t>& sdlPixels)) {
  g_alterSdl = alter;
  g_checked = false;
}

}  // namespace gfx
