// What the drawing room's sources share, and nothing outside the room includes: the frames'
// textures, how the drawing state blends and turns, the clear left waiting, the runs of light and
// blended copies reproduced, and the cut to the viewport. Its tests include it too.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/video/draw_state.h"
#include "platform/video/graphics.h"

// The renderer's copy of one image frame. Textures belong to one renderer; when the renderer is
// replaced (a new screen) the old pointers are dropped and the texture is made again from the
// frame's pixels when the frame is next drawn.
struct ImageTexture {
  SDL_Texture* texture = nullptr;
  SDL_Texture* maskTexture = nullptr;  // alpha cut to 0 / 255 for masked blending
  int maskThreshold = -1;              // the alpha from which maskTexture's pixels are opaque
  int binaryAlpha = -1;                // 1: every alpha is 0 or 255 (no masked copy needed); -1 unknown
  int opaque = -1;                     // 1: every alpha is 255; -1 unknown
  // The frame as parts copied plainly and parts blended (opaqueParts 1): where every alpha is 0
  // or 255, its opaque texels as a few rectangles; where some are part-clear, its opaque texels as
  // one rectangle covering at least half of it, and the bands around it blended. 0 where they are
  // not so; -1 unknown.
  int opaqueParts = -1;
  std::vector<SDL_Rect> opaqueRects, blendedRects;
  SDL_Texture* plainTexture = nullptr;  // copied unblended, for the opaque parts beside blended ones
  int generation = -1;                 // the renderer the textures belong to
  bool dirty = true;                   // the frame's pixels changed since the textures were made
  ~ImageTexture();
};

namespace gfx {

// A colour component cut to 0..255.
Uint8 Clamp255(int v);

// The renderer, with the back buffer as its target and the viewport's clip applied, or null when
// no screen is open or the viewport is empty (nothing can be drawn).
SDL_Renderer* BeginDraw();
// The whole back buffer cleared to `colour`, left waiting until the next drawing, read, change of
// the clip or shown frame: a picture that then covers every pixel of the screen as it stands
// (a background) makes it needless, and it is never done (a pass over every pixel a frame).
void ClearLater(SDL_Color colour);
// Lays the clear left waiting and the open run of light onto the back buffer, if any: before
// anything else is drawn, the back buffer is read, the clip changes or the frame is shown (the
// screen asks it through the hooks the room sets, screen_target.h).
void EndLightRun();

// The renderer as BeginDraw gives it, for an additive copy that may join the run of light
// (light_run.h): the run is left open, and the caller ends it (EndLightRun) before anything it
// sends to SDL itself. With `mayCoverTheScreen` a clear left waiting (ClearLater) waits on too,
// and the caller settles it (SettleClear) before anything it draws.
SDL_Renderer* BeginLightDraw(bool mayCoverTheScreen = false);
// The clear left waiting, if any, done now; or forgotten, where the drawing about to be sent
// covers every pixel of the back buffer with pixels of its own, whatever was under them.
void SettleClear(bool drawingCoversTheScreen);
// Whether a clear is left waiting.
bool ClearWaits();
// Clears left out so far because a picture covered the whole screen (for the tests).
int64_t ClearsLeftOut();
// Sums an additive copy of a frame (the whole frame upright, its texture filtered or not, or a
// quad SDL draws as two triangles) into the run of light; false when it is not (the run has then
// been laid, and the caller draws the copy through SDL).
bool TakeIntoLightRun(const PixmapPtr& frame, bool filtered, const SDL_Vertex* quad,
                      SDL_Color color);
// The frame's pixels were changed in place (UnlockImage): what the runs of light keep of it
// (its scaled copies) is made again.
void FrameRepainted(const TPixmap* frame);
// Draws an alpha-blended copy of a frame that SDL's software renderer would draw as two
// triangles (a turned quad) as SDL draws it, at a fraction of its cost (light_run.h's
// QuadBlender); false when it is not, and the caller draws it through SDL. No run of light may
// be open.
bool BlendTurnedQuad(const TPixmap& pixels, const SDL_Vertex* quad);
// Draws an alpha-blended copy of the whole frame at its own size, tinted or faded, its top left
// corner on the pixel `corner`, as SDL's software renderer draws it (QuadBlender::BlendCopy);
// false when it is not, and the caller draws it through SDL. No run of light may be open.
bool BlendTintedCopy(const TPixmap& pixels, SDL_Point corner, SDL_Color color);

// How the current blend mode draws: the SDL blend mode and the vertex colour, or skip (nothing
// would show). Masked drawing of textures uses a copy whose alpha is cut at maskThreshold.
struct BlendSetup {
  bool skip = false;
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  SDL_Color color{255, 255, 255, 255};
  int maskThreshold = -1;  // >= 0: draw the masked copy of the texture
};
BlendSetup CurrentBlend(bool textured);

// Rotation and scale of the drawing state applied to a point relative to the drawing position.
void Transform(float lx, float ly, float& x, float& y);

// SDL's software renderer multiplies a vertex's texel coordinates (and colours) by the area of
// its triangle in 32-bit arithmetic: a triangle of a picture zoomed many screens wide overflows
// it, and the renderer then reads outside the picture. True when the triangle stays within.
bool FitsTheRenderer(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int texW,
                     int texH);
// The same for a quad of four corners in order, drawn as the triangles 0-1-2 and 0-2-3.
bool QuadFitsTheRenderer(const SDL_Vertex* quad, int texW, int texH);
// Triangles (three indices each) of a texture texW x texH (0 x 0: none) that all fit the
// renderer are left as they are, so ordinary drawing keeps its pixels. Otherwise each triangle
// too big is cut to the viewport (position, colour and texture coordinates interpolated along
// the cuts) and fanned again, a piece still too big to the viewport's quarters in turn, and a
// triangle with a point that is not a number is dropped.
void ClipToView(std::vector<SDL_Vertex>& verts, std::vector<int>& indices, int texW, int texH);
// An image quad, texels sx0..sx1 x sy0..sy1 on the local rectangle lx0..lx1 x ly0..ly1 placed
// at (px, py) with the drawing state's turn and scale, cut to the texels that can land in the
// viewport, on whole texels, so each texel keeps the pixels it had. False when none can.
bool CutQuadToView(float& sx0, float& sy0, float& sx1, float& sy1, float& lx0, float& ly0,
                   float& lx1, float& ly1, float px, float py);
// Draws triangles, textured or not, cut to the viewport, into the draw recorder too when it
// records. The texture's blend mode is set by the caller.
void RenderTriangles(SDL_Renderer* renderer, SDL_Texture* texture, const ImagePtr* image, int frame,
                     int maskThreshold, SDL_BlendMode mode, const SDL_Vertex* verts,
                     int vertexCount, const int* indices, int indexCount);

// Blended copies drawn as unblended copies of their opaque rectangles so far (for the tests).
int64_t CopiesInOpaqueParts();

// The frame's texture for the current renderer (made or refreshed as needed); null on failure.
SDL_Texture* FrameTexture(const ImagePtr& image, int frame, int maskThreshold);

}  // namespace gfx

