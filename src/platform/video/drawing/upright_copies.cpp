// Upright copies of a whole frame, tinted or faded, blended as SDL's software renderer blends
// them, row by row.
#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "platform/video/drawing/light_run.h"
#include "platform/video/drawing/light_run_internal.h"

namespace gfx {

bool QuadBlender::BlendCopy(SDL_Renderer* renderer, int width, int height, const TPixmap& pixels,
                            SDL_Point corner, SDL_Color color, const SDL_Rect& clip) {
  if (color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255) return false;
  if (pixels.width <= 0 || pixels.height <= 0) return false;
  const SDL_Rect screen{0, 0, width, height};
  const SDL_Rect place{corner.x, corner.y, pixels.width, pixels.height};
  SDL_Rect within, box;
  if (!SDL_IntersectRect(&clip, &screen, &within)) return false;
  if (!SDL_IntersectRect(&place, &within, &box)) return true;
  if (!Ready(renderer, width, height)) return false;
  int stride = 0;
  uint32_t* under = LockWithTargetPixels(renderer, texture_, box, stride);
  if (!under) return false;
  // SDL cuts the copy to the clip, and the texels with it.
  const uint32_t* texels = pixels.pixels.data() + static_cast<size_t>(box.y - place.y) * pixels.width +
                           (box.x - place.x);
  for (int y = 0; y < box.h; ++y)
    BlendRow(under + static_cast<size_t>(y) * stride, texels + static_cast<size_t>(y) * pixels.width,
             box.w, color);
  SDL_UnlockTexture(texture_);
  SDL_RenderCopy(renderer, texture_, &box, &box);
  ++copiesBlended;
  return true;
}

}  // namespace gfx
