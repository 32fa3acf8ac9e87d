// Runs of light: consecutive additive copies of images summed by the game and laid onto the back
// buffer once, where SDL's software renderer draws.
//
// The busiest scenes (a bomb's fire) send thousands of small tinted additive copies a frame, and
// the software renderer spends most of such a frame setting up each copy's blit. Additions that
// saturate at 255 of values that are never negative can be regrouped: min(255, min(255, d + a)
// + b) = min(255, d + a + b). So a run of additive copies, with nothing else drawn between them,
// is summed (saturating) into a buffer of the game's own, and that sum is added to the back
// buffer with one copy at full alpha, without tint or scale, which SDL adds as it stands. The
// picture is the one SDL draws copy by copy, pixel for pixel, as long as each copy's own
// contribution is computed exactly as SDL computes it: only the copies whose every step the game
// reproduces are summed (a whole frame, unturned, unflipped, wholly inside the clip; a filtered
// one is scaled first as SDL scales it; a turned one is cut in SDL's two triangles and each laid
// out pixel by pixel as SDL's own rasterizer lays it), and any other drawing, a read of the back
// buffer, a change of the clip or a shown frame ends the run first. Whether the SDL the game runs
// on adds as the game does is looked at once, at the first run (CheckedLightRuns): each kind of
// copy is summed only where a few copies of it summed leave the same pixels as SDL's own.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/video/pictures/pixmap.h"

namespace gfx {

// One additive copy of a whole frame: the frame's pixels, the corners of its rectangle on the
// back buffer (left < right, top < bottom), the vertex colour, whose alpha is the copy's, and
// whether the texture scales with filtering.
struct LightCopy {
  const TPixmap* pixels = nullptr;
  // The frame's owner, where it has one: a copy of the frame scaled is kept for the next copies
  // of that size, and the frame with it (its address names no other frame while it is kept),
  // until the frame is repainted (LightRun::Repainted). Without one the frame is scaled for each
  // copy.
  const PixmapPtr* owner = nullptr;
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  SDL_Color color{255, 255, 255, 255};
  bool filtered = false;
};

// The pixels the software renderer covers with the copy: each corner and each side's length
// truncated to a whole pixel. False when the game does not reproduce the renderer's drawing of
// it (outside the clip, even in part, where SDL cuts the source with rounding of its own; no
// pixel at all), and the copy must go through SDL.
bool LightCopyPlace(const LightCopy& copy, const SDL_Rect& clip, SDL_Rect& place);

// A copy's light is added to the run's sum at its place, each colour channel saturating at 255,
// alpha untouched. Each pixel takes the texel SDL's nearest scaling takes (16.16 fixed point
// steps of source size / destination size, starting half a step in); a texel's colour is tinted,
// c * tint / 255, its alpha times the copy's alpha / 255, and the colour then times that alpha /
// 255, each division truncating. A filtered copy is scaled to its place first, as SDL scales it
// (SDL_SoftStretchLinear) before it tints and adds it.

// An additive copy of a frame that SDL's software renderer draws as two triangles, corners 0 1 2
// then 0 2 3 (a turned quad): each of a triangle's pixels whose centre lies inside it (the
// top-left rule on the edges) takes the texel its integer barycentric weights pick, every corner
// first cut to a whole pixel, and adds it as a copy's texel is added; the pixels outside the
// clip are left out, as SDL cuts each triangle's bounds to it. The game reproduces it where SDL's
// integers hold its numbers and its texels lie inside the frame.
struct LightQuad {
  const TPixmap* pixels = nullptr;
  const SDL_Vertex* corners = nullptr;  // four, of one colour
};

// The run of the current renderer. Copies are summed into a screen-sized streaming texture;
// laying it adds the part that was drawn to onto the renderer's target: band by band, the
// target's pixels under a band read back, the sum added and copied back, or where a band's
// tiles lie too far apart, one additive copy of SDL's a strip.
class LightRun {
 public:
  // Sums the copy into the run (a run starts with it when none is open). False when the game
  // does not reproduce it: the run is laid first and the caller draws the copy through SDL.
  bool Take(SDL_Renderer* renderer, int width, int height, const LightCopy& copy,
            const SDL_Rect& clip);
  // The same for a quad SDL draws as two triangles.
  bool TakeQuad(SDL_Renderer* renderer, int width, int height, const LightQuad& quad,
                const SDL_Rect& clip);
  // Adds the run's sum to the render target and empties the run; nothing if none is open.
  void Lay();
  // Forgets the run and the texture without drawing (the renderer is going or has gone).
  void Drop(bool rendererAlive);
  // The frame's pixels were changed in place: its scaled copies are made again when next drawn.
  void Repainted(const TPixmap* frame);

  // Counts since the start: copies summed, and runs laid with one copy each.
  int64_t copiesSummed = 0;
  int64_t runsLaid = 0;

 private:
  SDL_Renderer* renderer_ = nullptr;
  // Streaming, the screen's size, added at full alpha. A run sums straight into its pixels,
  // locked while the run is open (`pixels_`, `stride_` words a row): black at full alpha
  // wherever no run has drawn since they were last laid.
  SDL_Texture* texture_ = nullptr;
  uint32_t* pixels_ = nullptr;
  // Streaming, the screen's size, copied unblended: the target's pixels under a band of drawn
  // tiles, read back, the sum added to them as SDL would add it, and put back in one copy,
  // which costs a fraction of SDL's additive copies of the strips.
  SDL_Texture* under_ = nullptr;
  int stride_ = 0;
  int width_ = 0, height_ = 0;
  // What each tile of the screen holds, row by row. Only the tiles drawn to are laid: the
  // copies of one run (the sparks of a stream crossing the screen) cover a small part of their
  // bounds. A tile laid by SDL's own additive copy is made black again only when the next run
  // opens: SDL may add it to the target no sooner than its queue of draws runs, which locking
  // the texture brings about.
  static constexpr int kTile = 8;
  enum Tile : uint8_t { kBlack, kDrawn, kLaid };
  int tilesWide_ = 0, tilesHigh_ = 0;
  std::vector<uint8_t> tiles_;
  // The bounds (in tiles, right and bottom excluded) of the tiles drawn to and of those laid by
  // SDL, empty when there are none.
  struct TileBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int Tiles() const { return Empty() ? 0 : (x1 - x0) * (y1 - y0); }
    void Add(int tx0, int ty0, int tx1, int ty1);
  };
  TileBox drawnBox_, laidBox_;
  // The pixels of a box of tiles, cut to the screen.
  SDL_Rect Pixels(const TileBox& box) const;
  // Lays the drawn tiles of `band` through `under_`, making them black again; false, with
  // nothing done, where the pixels cannot be read back.
  bool AddUnderneath(const TileBox& band);
  bool open_ = false;
  // Made the run of `renderer` at that size, its texture made. False when it cannot be.
  bool Ready(SDL_Renderer* renderer, int width, int height);
  // The tiles under `place` drawn to.
  void MarkDrawn(const SDL_Rect& place);
  // Locks the texture for a new run and makes the tiles the last one laid black; false when the
  // texture cannot be locked.
  bool Open();
  // Calls `strip(x, y, w, h)` for each horizontal strip of tiles of `box` in the state `from`,
  // after setting them to `to`.
  template <typename Strip>
  void EachStrip(const TileBox& box, Tile from, Tile to, Strip strip);

  // A frame scaled to one size, with filtering or texel by texel. Particles of one kind are drawn
  // at the same few sizes frame after frame, so the scaled frames are kept, each with the frame
  // it was scaled from, until that frame is repainted.
  struct Scaled {
    PixmapPtr from;
    PixmapPtr to;
    SDL_Rect lit{0, 0, 0, 0};  // the part of `to` that is not clear
    size_t pixels = 0;         // counted against kMostScaledPixels: both sides
  };
  // The frame (held by `owner`, if known) scaled to w x h as SDL scales it, and `lit` the part
  // of it that is not clear (all of it where it is not known); null where SDL could not scale it.
  const TPixmap* ScaledFrame(const TPixmap& frame, const PixmapPtr* owner, int w, int h,
                             bool filtered, SDL_Rect& lit);
  // By the frame's address, the size and the filtering; dropped whole before they would hold
  // more pixels than this (both sides of each counted: some 8 MB). A frame that alone would, or
  // one without an owner, is scaled each time into `scaledOnce_`.
  static constexpr size_t kMostScaledPixels = size_t{2} << 20;
  struct ScaledKey {
    const TPixmap* frame;
    int w, h;
    bool filtered;
    bool operator==(const ScaledKey& o) const {
      return frame == o.frame && w == o.w && h == o.h && filtered == o.filtered;
    }
  };
  struct ScaledKeyHash {
    size_t operator()(const ScaledKey& k) const;
  };
  std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> scaled_;
  size_t scaledPixels_ = 0;
  PixmapPtr scaledOnce_;
};

LightRun& TheLightRun();

// Turned alpha-blended copies, and upright tinted or faded ones, where SDL's software renderer
// draws. SDL blends each of a turned quad's two triangles with its slowest per-pixel arithmetic,
// clear texels too, and looks at every pixel of its bounds: a ring zoomed over the whole screen
// costs a few times a frame's drawing. The game reads the pixels under the quad back, blends the
// texels of each triangle's pixels into them as SDL does (the same pixels and texels as
// LightQuad's; clear ones left), and copies the bounds back, unblended.
class QuadBlender {
 public:
  // False where the game does not reproduce SDL's drawing of the quad (as LightQuad's), or the
  // pixels could not be read: the caller draws it through SDL.
  bool Blend(SDL_Renderer* renderer, int width, int height, const LightQuad& quad,
             const SDL_Rect& clip);
  // An upright copy of the whole frame at its own size, its top left corner on the pixel
  // `corner`, tinted or faded: SDL copies such a quad as a rectangle, and blends it with the
  // same arithmetic as a triangle's, texel by texel (a board fading in costs it more than the
  // rest of the frame). Cut to the clip. False where the clip leaves nothing of the screen or the
  // pixels could not be read: the caller draws it through SDL. Never an untinted, unfaded copy:
  // SDL blends those otherwise.
  bool BlendCopy(SDL_Renderer* renderer, int width, int height, const TPixmap& pixels,
                 SDL_Point corner, SDL_Color color, const SDL_Rect& clip);
  // Forgets the texture (the renderer is going or has gone).
  void Drop(bool rendererAlive);
  int64_t quadsBlended = 0;
  int64_t copiesBlended = 0;

 private:
  // The texture the pixels under a copy are read into, for `renderer` at that size; false when
  // it cannot be made.
  bool Ready(SDL_Renderer* renderer, int width, int height);
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // streaming, the screen's size, copied unblended
  int width_ = 0, height_ = 0;
};

QuadBlender& TheQuadBlender();

// The kinds of copy that the SDL the game runs on draws exactly as the game sums or blends them.
// Found once, at the first call: a few copies of each kind are drawn both ways on a small screen
// of their own, SDL's way and summed in a run, and a kind is trusted only where the two pictures
// are the same pixel for pixel; the others are left to SDL.
struct LightRunTrust {
  bool copies = false;    // upright copies of unfiltered frames, scaled or not
  bool filtered = false;  // upright copies of filtered frames scaled (SDL's linear stretch first)
  bool turned = false;    // turned copies (two triangles)
  bool blended = false;   // turned alpha-blended copies (QuadBlender)
  bool faded = false;     // upright tinted or faded alpha-blended copies (QuadBlender::BlendCopy)
};
const LightRunTrust& CheckedLightRuns();
// For tests: the check runs again at the next call, with `alter` (if any) applied to each of
// SDL's pictures before they are compared, as an SDL that rounds otherwise would draw them.
void RecheckLightRuns(void (*alter)(std::vector<uint32_t>& sdlPixels));

}  // namespace gfx
