// What the sources of the runs of light share, and nothing else includes: the run itself and the
// sums of upright copies' rows (light_run.cpp), SDL's triangles of turned copies, summed into the
// run or blended, and the rows blended (light_triangles.cpp), used for upright tinted or faded
// copies too (upright_copies.cpp).
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/video/drawing/light_run.h"
#include "platform/video/pictures/pixmap.h"

namespace gfx {

// ---- Rows of light and the screen's textures (light_run.cpp) --------------------------------

// The one buffer of a copy's row of texels, gathered in the order of its pixels (grown as needed).
std::vector<uint32_t>& RowOfTexels();
// The light of a row of `count` texels, tinted with `c`, added to the pixels at `out`.
void AddRow(uint32_t* out, const uint32_t* texels, int count, const SDL_Color& c);
// The same for `height` rows of `width` texels, `texelStride` words apart, added to the pixels
// at `out`, `stride` words a row.
void AddRows(uint32_t* out, int stride, const uint32_t* texels, int texelStride, int width,
             int height, const SDL_Color& c);
// For the tests: the rows summed four pixels at a time even where the processor takes eight.
void SumLightFourWide(bool fourOnly);
// A streaming texture the screen's size, copied with `mode`; null if none.
SDL_Texture* ScreenTexture(SDL_Renderer* renderer, int width, int height, SDL_BlendMode mode);
// `box` of the streaming `texture` locked, the render target's pixels there read into it; null,
// the texture left unlocked, where either cannot be done.
uint32_t* LockWithTargetPixels(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& box,
                               int& stride);

// ---- SDL's triangles (light_triangles.cpp) ---------------------------------------------------

// One of SDL's triangles as its software renderer sets it up: corners cut to whole pixels and
// doubled (one bit of fixed point), the texels the texture coordinates name, the bounds, and the
// edge functions of the first pixel's centre with their steps a pixel right and a row down.
struct Triangle {
  SDL_Rect box{0, 0, 0, 0};
  int area = 0;  // twice the doubled area, unsigned; 0: a flat triangle, which draws nothing
  int bias[3] = {0, 0, 0};  // the top-left rule: -1 for an edge that keeps no pixel on it
  int row[3] = {0, 0, 0};
  int stepX[3] = {0, 0, 0}, stepY[3] = {0, 0, 0};
  // Texel of a pixel: (w0 * s20 + w1 * s21 + s2 * area) / area, for each axis.
  int s20x = 0, s21x = 0, s20y = 0, s21y = 0;
  int64_t s2AreaX = 0, s2AreaY = 0;
};

// The quad's two triangles as SDL draws them on a screen of width x height, the clip cut to it;
// false where the game does not reproduce them.
bool SetUpQuad(const LightQuad& quad, const SDL_Rect& clip, int width, int height,
               Triangle (&triangles)[2]);
// The bounds of the pixels the two triangles cover.
SDL_Rect Bounds(const Triangle (&triangles)[2]);
// The triangle's light added to `buffer` (laid as the screen, `stride` words a row).
void AddTriangle(const Triangle& t, const TPixmap& from, SDL_Color color, uint32_t* buffer,
                 int stride);
// Texels blended over a row of pixels as SDL blends a triangle's, or a tinted or faded copy's:
// the texel tinted and its alpha times the copy's, the colour times that alpha unless it is
// opaque, then each channel, alpha too, the texel's plus the pixel's times what the texel lets
// through, each division truncating. A texel left clear lets the pixel be. (Times 255 over 255
// changes nothing: an opaque texel's colour, or an untinted channel, comes out as it is.)
void BlendRow(uint32_t* out, const uint32_t* texels, int count, const SDL_Color& c);

}  // namespace gfx
