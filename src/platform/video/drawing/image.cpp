// Images: frames of pixels kept on the CPU, their renderer textures, and drawing them.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/common/text.h"
#include "platform/video/drawing/draw_recorder.h"
#include "platform/video/drawing/drawing_internal.h"
#include "platform/video/graphics.h"
#include "platform/video/window/game_window.h"
#include "platform/video/window/screen_target.h"

namespace {

int ResolveFlags(int flags) { return flags == DEFAULT_IMAGE_FLAGS ? (MASKEDIMAGE | FILTEREDIMAGE) : flags; }

// In a picture without an alpha channel, pixels of the mask colour become fully transparent.
void ApplyMask(TPixmap& pixmap, int r, int g, int b) {
  uint32_t key = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
  for (auto& px : pixmap.pixels) {
    if ((px & 0x00FFFFFFu) == key) px = key;  // alpha 0
  }
}

ImagePtr NewImage(int width, int height, int flags) {
  auto image = std::make_shared<TImage>();
  image->width = width;
  image->height = height;
  image->flags = ResolveFlags(flags);
  const gfx::DrawState& st = gfx::State();
  image->maskR = static_cast<uint8_t>(st.maskR);
  image->maskG = static_cast<uint8_t>(st.maskG);
  image->maskB = static_cast<uint8_t>(st.maskB);
  return image;
}

// Adds a frame: the picture itself, which no one else holds, masked when the image asks for it.
void AdoptFrame(TImage& image, PixmapPtr frame) {
  if ((image.flags & MASKEDIMAGE) && !frame->hadAlpha) ApplyMask(*frame, image.maskR, image.maskG, image.maskB);
  image.frames.push_back(std::move(frame));
  image.textures.push_back(std::make_shared<ImageTexture>());
}

// An image of one frame, the picture itself (no one else holds it); null for no picture.
ImagePtr ImageOwning(PixmapPtr pixmap, int flags) {
  if (!pixmap || pixmap->width <= 0 || pixmap->height <= 0) return nullptr;
  ImagePtr image = NewImage(pixmap->width, pixmap->height, flags);
  AdoptFrame(*image, std::move(pixmap));
  return image;
}

bool ValidFrame(const ImagePtr& image, int frame) {
  return image && frame >= 0 && frame < static_cast<int>(image->frames.size()) && image->frames[frame];
}

SDL_Texture* MakeTexture(SDL_Renderer* r, const TPixmap& pixels, int flags) {
  SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       std::max(pixels.width, 1), std::max(pixels.height, 1));
  if (!tex) return nullptr;
  if (pixels.width > 0 && pixels.height > 0) SDL_UpdateTexture(tex, nullptr, pixels.pixels.data(), pixels.Pitch());
  SDL_SetTextureScaleMode(tex, (flags & FILTEREDIMAGE) ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return tex;
}

// Whether the copy is a blended one of the whole frame (the quad's corners clockwise from its top
// left), drawn texel for pixel and unturned where SDL's software renderer draws: SDL copies it as
// a rectangle, each texel onto one pixel.
bool BlendedAtOwnSize(const ImagePtr& image, int frame, const gfx::BlendSetup& b,
                      const SDL_Vertex* quad) {
  if (b.mode != SDL_BLENDMODE_BLEND || !gfx::SoftwareRenderer()) return false;
  const TPixmap& pixels = *image->frames[static_cast<size_t>(frame)];
  if (pixels.width != image->width || pixels.height != image->height) return false;
  const SDL_FPoint p0 = quad[0].position, p2 = quad[2].position;
  return quad[1].position.x == p2.x && quad[1].position.y == p0.y && quad[3].position.x == p0.x &&
         quad[3].position.y == p2.y && p2.x - p0.x == static_cast<float>(pixels.width) &&
         p2.y - p0.y == static_cast<float>(pixels.height) && quad[0].tex_coord.x == 0.0f &&
         quad[0].tex_coord.y == 0.0f && quad[2].tex_coord.x == 1.0f && quad[2].tex_coord.y == 1.0f;
}

// The same copy neither tinted nor faded: SDL then leaves a pixel under a clear texel as it is,
// and puts an opaque texel in place as it stands, alpha included.
bool BlendedTexelForPixel(const ImagePtr& image, int frame, const gfx::BlendSetup& b,
                          const SDL_Vertex* quad) {
  return b.color.r == 255 && b.color.g == 255 && b.color.b == 255 && b.color.a == 255 &&
         BlendedAtOwnSize(image, frame, b, quad);
}

// The pixel SDL's software renderer puts the top left corner of a copy at `corner` on (the whole
// pixels it truncates to), where the corner lies at or right of and below the screen's.
bool CornerPixel(SDL_FPoint corner, SDL_Point& pixel) {
  if (!(corner.x >= 0.0f && corner.y >= 0.0f && corner.x < 65536.0f && corner.y < 65536.0f))
    return false;
  pixel = SDL_Point{static_cast<int>(corner.x), static_cast<int>(corner.y)};
  return true;
}

// Whether a blended copy of the frame leaves the pixels under it as a plain copy does, which
// SDL's software renderer makes several times faster: each of its texels is opaque, and it is
// drawn texel for pixel (a background covering the screen, drawn every frame).
bool CoversAsACopy(const ImagePtr& image, int frame, const gfx::BlendSetup& b, const SDL_Vertex* quad) {
  if (!BlendedTexelForPixel(image, frame, b, quad)) return false;
  const TPixmap& pixels = *image->frames[static_cast<size_t>(frame)];
  ImageTexture& t = *image->textures[static_cast<size_t>(frame)];
  if (t.opaque < 0)
    t.opaque = std::all_of(pixels.pixels.begin(), pixels.pixels.end(),
                           [](uint32_t px) { return px >> 24 == 255; });
  return t.opaque == 1;
}

// A frame whose texels are all clear or opaque, its opaque ones making up no more rectangles than
// this, is copied a rectangle at a time where it is blended (CopyOpaqueParts).
constexpr size_t kMostOpaqueRects = 16;
int64_t g_copiesInOpaqueParts = 0;

// The opaque texels of the frame as rectangles, each row's runs of them joined to the same runs of
// the rows above, and whether some texel is part-clear; false where they make up too many.
bool FindOpaqueRects(const TPixmap& pixels, std::vector<SDL_Rect>& rects, bool& partClear) {
  rects.clear();
  partClear = false;
  std::vector<size_t> open;  // rectangles reaching the row above, left to right
  std::vector<size_t> reaching;
  for (int y = 0; y < pixels.height; ++y) {
    const uint32_t* row = pixels.pixels.data() + static_cast<size_t>(y) * pixels.width;
    reaching.clear();
    for (int x = 0; x < pixels.width;) {
      const uint32_t alpha = row[x] >> 24;
      if (alpha != 255) {
        partClear = partClear || alpha != 0;
        ++x;
        continue;
      }
      const int first = x;
      while (x < pixels.width && row[x] >> 24 == 255) ++x;
      // The same run in the row above grows its rectangle; any other starts one.
      size_t found = rects.size();
      for (size_t k : open)
        if (rects[k].x == first && rects[k].w == x - first) found = k;
      if (found == rects.size()) {
        if (rects.size() == kMostOpaqueRects) return false;
        rects.push_back(SDL_Rect{first, y, x - first, 0});
      }
      ++rects[found].h;
      reaching.push_back(found);
    }
    open.swap(reaching);
  }
  return true;
}

// The frame's parts (ImageTexture::opaqueParts): false where it has none.
bool FindParts(const TPixmap& pixels, ImageTexture& t) {
  bool partClear = false;
  if (!FindOpaqueRects(pixels, t.opaqueRects, partClear)) return false;
  if (!partClear) return true;
  // Part-clear texels: SDL blends the bands around one opaque rectangle, worth it where the
  // rectangle is at least half the frame.
  if (t.opaqueRects.size() != 1) return false;
  const SDL_Rect o = t.opaqueRects[0];
  if (2 * static_cast<int64_t>(o.w) * o.h < static_cast<int64_t>(pixels.width) * pixels.height)
    return false;
  const SDL_Rect bands[] = {{0, 0, pixels.width, o.y},
                            {0, o.y + o.h, pixels.width, pixels.height - o.y - o.h},
                            {0, o.y, o.x, o.h},
                            {o.x + o.w, o.y, pixels.width - o.x - o.w, o.h}};
  t.blendedRects.clear();
  for (const SDL_Rect& band : bands)
    if (band.w > 0 && band.h > 0) t.blendedRects.push_back(band);
  return true;
}

// Draws an alpha-blended copy of the whole frame at its own size, neither tinted nor faded, as
// unblended copies of its opaque rectangles (BlendedTexelForPixel) and blended copies of the
// bands around them where it has part-clear texels (FindParts): the picture is the blended
// copy's, without SDL's look at every opaque texel (a level's board and its frame, every frame).
// The copy must lie whole inside the viewport, at or right of and below the screen's corner,
// where SDL places it on the whole pixels its corner truncates to. False, with nothing drawn,
// where it is not such a copy.
bool CopyOpaqueParts(SDL_Renderer* r, SDL_Texture* tex, const ImagePtr& image, int frame,
                     const gfx::BlendSetup& b, const SDL_Vertex* quad) {
  if (b.maskThreshold >= 0 || !BlendedTexelForPixel(image, frame, b, quad)) return false;
  const TPixmap& pixels = *image->frames[static_cast<size_t>(frame)];
  SDL_Point corner;
  if (!CornerPixel(quad[0].position, corner)) return false;
  const SDL_Rect place{corner.x, corner.y, pixels.width, pixels.height};
  const SDL_Rect view = screen_state::ViewRect();
  if (place.x < view.x || place.y < view.y || place.x + place.w > view.x + view.w ||
      place.y + place.h > view.y + view.h)
    return false;
  ImageTexture& t = *image->textures[static_cast<size_t>(frame)];
  if (t.opaqueParts < 0) t.opaqueParts = FindParts(pixels, t) ? 1 : 0;
  if (t.opaqueParts != 1) return false;
  // Beside blended parts, the opaque ones come from a texture of their own, always unblended:
  // SDL looks again at how to copy a texture each time its blending changes.
  SDL_Texture* plain = tex;
  if (!t.blendedRects.empty()) {
    if (!t.plainTexture && (t.plainTexture = MakeTexture(r, pixels, image->flags)))
      SDL_SetTextureBlendMode(t.plainTexture, SDL_BLENDMODE_NONE);
    if (!(plain = t.plainTexture)) return false;
  }
  // SDL's software renderer leaves the last copy's tint and fade with the texture.
  SDL_SetTextureBlendMode(tex, t.blendedRects.empty() ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  const auto copy = [&](SDL_Texture* from, const SDL_Rect& part) {
    const SDL_Rect to{place.x + part.x, place.y + part.y, part.w, part.h};
    SDL_RenderCopy(r, from, &part, &to);
  };
  for (const SDL_Rect& part : t.opaqueRects) copy(plain, part);
  for (const SDL_Rect& part : t.blendedRects) copy(tex, part);
  ++g_copiesInOpaqueParts;
  return true;
}

// Draws an alpha-blended copy of the whole frame at its own size, tinted or faded, at or right of
// and below the screen's corner, as SDL's software renderer blends it (gfx::BlendTintedCopy):
// without SDL's slowest arithmetic on each of its texels (a board fading in). False, with nothing
// drawn, where it is not such a copy or the game does not blend it.
bool BlendTintedAtOwnSize(const ImagePtr& image, int frame, const gfx::BlendSetup& b,
                          const SDL_Vertex* quad) {
  SDL_Point corner;
  return b.maskThreshold < 0 && BlendedAtOwnSize(image, frame, b, quad) &&
         CornerPixel(quad[0].position, corner) &&
         gfx::BlendTintedCopy(*image->frames[static_cast<size_t>(frame)], corner, b.color);
}

// Whether the copy puts a pixel of its own on every pixel of the back buffer, whatever was under
// it, as SDL's software renderer draws it: a whole frame the screen's size copied texel for pixel
// onto all of it, unblended or covering as a copy (CoversAsACopy), with nothing cut away.
bool CoversTheScreen(const ImagePtr& image, int frame, const gfx::BlendSetup& b,
                     const SDL_Vertex* quad, bool coversAsACopy) {
  if (!gfx::SoftwareRenderer() || !(b.mode == SDL_BLENDMODE_NONE || coversAsACopy)) return false;
  const float w = static_cast<float>(GraphicsWidth()), h = static_cast<float>(GraphicsHeight());
  const TPixmap& pixels = *image->frames[static_cast<size_t>(frame)];
  const SDL_Rect view = screen_state::ViewRect();
  return pixels.width == GraphicsWidth() && pixels.height == GraphicsHeight() &&
         image->width == pixels.width && image->height == pixels.height && view.x == 0 &&
         view.y == 0 && view.w == GraphicsWidth() && view.h == GraphicsHeight() &&
         quad[0].position.x == 0.0f && quad[0].position.y == 0.0f && quad[1].position.x == w &&
         quad[1].position.y == 0.0f && quad[2].position.x == w && quad[2].position.y == h &&
         quad[3].position.x == 0.0f && quad[3].position.y == h && quad[0].tex_coord.x == 0.0f &&
         quad[0].tex_coord.y == 0.0f && quad[1].tex_coord.x == 1.0f &&
         quad[1].tex_coord.y == 0.0f && quad[2].tex_coord.x == 1.0f &&
         quad[2].tex_coord.y == 1.0f && quad[3].tex_coord.x == 0.0f && quad[3].tex_coord.y == 1.0f;
}

// Draws a rectangle of a frame (sx0..sx1, sy0..sy1 in image pixels) onto the quad given by
// corners relative to the drawing point (x, y), after rotation, scale and origin.
void DrawFrameQuad(const ImagePtr& image, int frame, float sx0, float sy0, float sx1, float sy1,
                   float lx0, float ly0, float lx1, float ly1, float x, float y) {
  // A clear left waiting is settled once the copy's corners are known: a background over all of
  // the screen makes it needless.
  SDL_Renderer* r = gfx::BeginLightDraw(true);
  if (!r || !ValidFrame(image, frame) || image->width <= 0 || image->height <= 0) return;
  gfx::BlendSetup b = gfx::CurrentBlend(true);
  if (b.skip) return;
  SDL_Texture* tex = gfx::FrameTexture(image, frame, b.maskThreshold);
  if (!tex) return;
  const gfx::DrawState& st = gfx::State();
  const float px = x + st.originX, py = y + st.originY;
  SDL_Vertex verts[4];
  auto corners = [&]() {
    const float lx[4] = {lx0, lx1, lx1, lx0};
    const float ly[4] = {ly0, ly0, ly1, ly1};
    const float u[4] = {sx0, sx1, sx1, sx0};
    const float v[4] = {sy0, sy0, sy1, sy1};
    for (size_t i = 0; i < 4; ++i) {
      float tx, ty;
      gfx::Transform(lx[i], ly[i], tx, ty);
      verts[i].position = SDL_FPoint{px + tx, py + ty};
      verts[i].color = b.color;
      verts[i].tex_coord = SDL_FPoint{u[i] / image->width, v[i] / image->height};
    }
  };
  corners();
  if (!gfx::QuadFitsTheRenderer(verts, image->width, image->height)) {
    // Zoomed past what the renderer can take: only the texels that land in the viewport.
    if (!gfx::CutQuadToView(sx0, sy0, sx1, sy1, lx0, ly0, lx1, ly1, px, py)) return;
    corners();
  }
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
  const TPixmap& pixels = *image->frames[static_cast<size_t>(frame)];
  const bool coversAsACopy = CoversAsACopy(image, frame, b, verts);
  if (gfx::ClearWaits()) gfx::SettleClear(CoversTheScreen(image, frame, b, verts, coversAsACopy));
  if (b.mode == SDL_BLENDMODE_ADD && gfx::SoftwareRenderer() && pixels.width == image->width &&
      pixels.height == image->height &&
      gfx::TakeIntoLightRun(image->frames[static_cast<size_t>(frame)],
                            (image->flags & FILTEREDIMAGE) != 0, verts, b.color)) {
    // Recorded as the copy SDL would have drawn: a replay draws it so.
    if (drawrec::hooks::recording)
      drawrec::hooks::Geometry(r, &image, frame, b.maskThreshold, b.mode, verts, 4, kIndices, 6);
    return;
  }
  gfx::EndLightRun();
  if (b.mode == SDL_BLENDMODE_BLEND && b.maskThreshold < 0 && gfx::SoftwareRenderer() &&
      pixels.width == image->width && pixels.height == image->height &&
      gfx::BlendTurnedQuad(pixels, verts)) {
    // Recorded as the copy SDL would have drawn: a replay draws it so.
    if (drawrec::hooks::recording)
      drawrec::hooks::Geometry(r, &image, frame, b.maskThreshold, b.mode, verts, 4, kIndices, 6);
    return;
  }
  if (!coversAsACopy && (CopyOpaqueParts(r, tex, image, frame, b, verts) ||
                         BlendTintedAtOwnSize(image, frame, b, verts))) {
    // Recorded as the copy SDL would have drawn: a replay draws it so.
    if (drawrec::hooks::recording)
      drawrec::hooks::Geometry(r, &image, frame, b.maskThreshold, b.mode, verts, 4, kIndices, 6);
    return;
  }
  // Recorded as drawn with its own blending: a replay draws the same picture.
  SDL_SetTextureBlendMode(tex, coversAsACopy ? SDL_BLENDMODE_NONE : b.mode);
  gfx::RenderTriangles(r, tex, &image, frame, b.maskThreshold, b.mode, verts, 4, kIndices, 6);
}

}  // namespace

ImageTexture::~ImageTexture() {
  // Textures of a renderer that is gone were freed with it.
  if (game_window::Renderer() && generation == gfx::Generation() && SDL_WasInit(SDL_INIT_VIDEO)) {
    if (texture) SDL_DestroyTexture(texture);
    if (maskTexture) SDL_DestroyTexture(maskTexture);
    if (plainTexture) SDL_DestroyTexture(plainTexture);
  }
}

TImage::~TImage() = default;

namespace gfx {

int64_t CopiesInOpaqueParts() { return g_copiesInOpaqueParts; }

SDL_Texture* FrameTexture(const ImagePtr& image, int frame, int maskThreshold) {
  SDL_Renderer* r = game_window::Renderer();
  if (!r || !ValidFrame(image, frame)) return nullptr;
  if (image->textures.size() < image->frames.size()) image->textures.resize(image->frames.size());
  auto& slot = image->textures[static_cast<size_t>(frame)];
  if (!slot) slot = std::make_shared<ImageTexture>();
  ImageTexture& t = *slot;
  if (t.generation != Generation()) {
    // Made for a renderer that no longer exists: its textures went with it.
    t.texture = nullptr;
    t.maskTexture = nullptr;
    t.plainTexture = nullptr;
    t.maskThreshold = -1;
    t.binaryAlpha = -1;
    t.opaque = -1;
    t.opaqueParts = -1;
    t.opaqueRects.clear();
    t.blendedRects.clear();
    t.generation = Generation();
    t.dirty = true;
  }
  const TPixmap& pixels = *image->frames[static_cast<size_t>(frame)];
  if (t.dirty) {
    if (t.texture) SDL_DestroyTexture(t.texture);
    if (t.maskTexture) SDL_DestroyTexture(t.maskTexture);
    if (t.plainTexture) SDL_DestroyTexture(t.plainTexture);
    t.texture = nullptr;
    t.maskTexture = nullptr;
    t.plainTexture = nullptr;
    t.maskThreshold = -1;
    t.binaryAlpha = -1;
    t.opaque = -1;
    t.opaqueParts = -1;
    t.opaqueRects.clear();
    t.blendedRects.clear();
    t.dirty = false;
  }
  if (maskThreshold >= 0 && t.binaryAlpha < 0) {
    t.binaryAlpha = std::all_of(pixels.pixels.begin(), pixels.pixels.end(), [](uint32_t px) {
      uint32_t a = px >> 24;
      return a == 0 || a == 255;
    }) ? 1 : 0;
  }
  // A frame whose pixels are either clear or opaque looks the same cut at any threshold.
  if (maskThreshold < 0 || t.binaryAlpha == 1) {
    if (!t.texture) t.texture = MakeTexture(r, pixels, image->flags);
    return t.texture;
  }
  if (!t.maskTexture || t.maskThreshold != maskThreshold) {
    if (t.maskTexture) SDL_DestroyTexture(t.maskTexture);
    TPixmap cut = pixels;
    for (auto& px : cut.pixels) {
      px = (static_cast<int>(px >> 24) >= maskThreshold) ? (px | 0xFF000000u) : (px & 0x00FFFFFFu);
    }
    t.maskTexture = MakeTexture(r, cut, image->flags);
    t.maskThreshold = maskThreshold;
  }
  return t.maskTexture;
}

}  // namespace gfx

// ---- Loading and making images -----------------------------------------------------------------

// The picture just read is no one else's: it becomes the frame as it is.
ImagePtr LoadImage(const std::string& path, int flags) { return ImageOwning(LoadPixmap(path), flags); }
ImagePtr LoadImage(const String& path, int flags) { return LoadImage(ToPath(path), flags); }

// The caller keeps its pixmap: the image's frame is a copy.
ImagePtr LoadImage(const PixmapPtr& pixmap, int flags) { return ImageOwning(CopyPixmap(pixmap), flags); }

// A picture handed over that no one else holds becomes the frame as it is (a picture's copy is a
// large block made, faulted in and filled for nothing); one still shared is copied.
ImagePtr LoadImage(PixmapPtr&& pixmap, int flags) {
  if (pixmap.use_count() == 1) return ImageOwning(std::move(pixmap), flags);
  return LoadImage(static_cast<const PixmapPtr&>(pixmap), flags);
}

ImagePtr LoadAnimImage(const std::string& path, int cellWidth, int cellHeight, int first, int count, int flags) {
  return LoadAnimImage(LoadPixmap(path), cellWidth, cellHeight, first, count, flags);
}
ImagePtr LoadAnimImage(const String& path, int cellWidth, int cellHeight, int first, int count, int flags) {
  return LoadAnimImage(ToPath(path), cellWidth, cellHeight, first, count, flags);
}

ImagePtr LoadAnimImage(const PixmapPtr& pixmap, int cellWidth, int cellHeight, int first, int count, int flags) {
  if (!pixmap || cellWidth <= 0 || cellHeight <= 0 || first < 0 || count <= 0) return nullptr;
  int perRow = pixmap->width / cellWidth;
  int rows = pixmap->height / cellHeight;
  // Every cell asked for must lie wholly inside the picture.
  if (perRow <= 0 || static_cast<int64_t>(first) + count > static_cast<int64_t>(perRow) * rows) return nullptr;
  ImagePtr image = NewImage(cellWidth, cellHeight, flags);
  for (int i = first; i < first + count; ++i) {
    // Each cell is a picture of its own.
    AdoptFrame(*image, PixmapWindow(pixmap, (i % perRow) * cellWidth, (i / perRow) * cellHeight, cellWidth, cellHeight));
  }
  return image;
}

ImagePtr CreateImage(int width, int height, int frames, int flags) {
  if (width <= 0 || height <= 0 || frames <= 0) return nullptr;
  ImagePtr image = NewImage(width, height, flags);
  for (int i = 0; i < frames; ++i) {
    image->frames.push_back(CreatePixmap(width, height, PF_BGRA8888));
    image->textures.push_back(std::make_shared<ImageTexture>());
  }
  return image;
}

int ImageWidth(const ImagePtr& image) { return image ? image->width : 0; }
int ImageHeight(const ImagePtr& image) { return image ? image->height : 0; }
int ImageFrames(const ImagePtr& image) { return image ? static_cast<int>(image->frames.size()) : 0; }

void MidHandleImage(const ImagePtr& image) {
  if (!image) return;
  image->handleX = image->width * 0.5f;
  image->handleY = image->height * 0.5f;
}

void SetImageHandle(const ImagePtr& image, float x, float y) {
  if (!image) return;
  image->handleX = x;
  image->handleY = y;
}

PixmapPtr LockImage(const ImagePtr& image, int frame) {
  if (!ValidFrame(image, frame)) return nullptr;
  return image->frames[static_cast<size_t>(frame)];
}

void UnlockImage(const ImagePtr& image, int frame) {
  if (!ValidFrame(image, frame)) return;
  gfx::FrameRepainted(image->frames[static_cast<size_t>(frame)].get());
  // The turned copies show the old pixels: made again when next drawn.
  const size_t turned = static_cast<size_t>(frame) * 360;
  for (size_t k = turned; k < turned + 360 && k < image->turnedCopies.size(); ++k)
    image->turnedCopies[k] = nullptr;
  if (static_cast<size_t>(frame) < image->textures.size() && image->textures[static_cast<size_t>(frame)]) {
    image->textures[static_cast<size_t>(frame)]->dirty = true;
  }
}

void GrabImage(const ImagePtr& image, int x, int y, int frame) {
  if (!ValidFrame(image, frame)) return;
  // Into the frame itself, which keeps its identity: a pixmap from LockImage sees the grab.
  TPixmap& pixels = *image->frames[static_cast<size_t>(frame)];
  GrabPixmap(x, y, image->width, image->height, pixels);
  if (image->flags & MASKEDIMAGE) ApplyMask(pixels, image->maskR, image->maskG, image->maskB);
  UnlockImage(image, frame);
}

int TextureSide(int side) {
  int n = 1;
  while (n < side) n *= 2;
  return n;
}

// ---- Drawing images ----------------------------------------------------------------------------

void DrawImage(const ImagePtr& image, float x, float y, int frame) {
  if (!image) return;
  float x0 = -image->handleX, y0 = -image->handleY;
  DrawFrameQuad(image, frame, 0, 0, static_cast<float>(image->width), static_cast<float>(image->height), x0, y0,
                x0 + image->width, y0 + image->height, x, y);
}

void DrawImageTurned(const ImagePtr& image, float x, float y, int degrees, int frame) {
  gfx::DrawState& st = gfx::State();
  const bool software = gfx::SoftwareRenderer();
  const int turn = ((degrees % 360) + 360) % 360;
  // The drawing state's turn for one drawing, then back as it was.
  auto drawTurned = [&st, x, y](const ImagePtr& drawn, int drawnFrame, float rotation) {
    const float kept = st.rotation;
    st.rotation = rotation;
    DrawImage(drawn, x, y, drawnFrame);
    st.rotation = kept;
  };
  if (!software || turn == 0 || st.scaleX != st.scaleY || !ValidFrame(image, frame) ||
      image->width <= 0 || image->height <= 0) {
    drawTurned(image, frame, static_cast<float>(turn));
    return;
  }
  const size_t slot = static_cast<size_t>(frame) * 360 + static_cast<size_t>(turn);
  if (image->turnedCopies.size() < image->frames.size() * 360)
    image->turnedCopies.resize(image->frames.size() * 360);
  const double rad = turn * M_PI / 180.0;
  const double c = std::cos(rad), s = std::sin(rad);
  const double cx = image->width / 2.0, cy = image->height / 2.0;
  ImagePtr& copy = image->turnedCopies[slot];
  if (!copy) {
    // Each pixel of the copy takes the texel under its centre turned back (the texel the
    // renderer's own turn would take); past the frame's edge it is clear.
    const TPixmap& from = *image->frames[static_cast<size_t>(frame)];
    PixmapPtr turned = CreatePixmap(image->width, image->height, from.format);
    turned->hadAlpha = true;
    for (int j = 0; j < image->height; ++j) {
      for (int i = 0; i < image->width; ++i) {
        const double qx = i + 0.5 - cx, qy = j + 0.5 - cy;
        const double px = cx + c * qx + s * qy, py = cy - s * qx + c * qy;
        const int sx = static_cast<int>(std::floor(px)), sy = static_cast<int>(std::floor(py));
        const bool inside = sx >= 0 && sy >= 0 && sx < from.width && sy < from.height;
        const uint32_t texel = from.Get(std::clamp(sx, 0, from.width - 1), std::clamp(sy, 0, from.height - 1));
        turned->Set(i, j, inside ? texel : (texel & 0x00FFFFFFu));
      }
    }
    // Scaled as the renderer's turn scales, texel by texel, without filtering.
    copy = NewImage(image->width, image->height, image->flags & ~FILTEREDIMAGE);
    copy->frames.push_back(turned);
    copy->textures.push_back(std::make_shared<ImageTexture>());
  }
  // The handle turned about the frame's middle with the picture lands where it lands turned.
  const double hx = image->handleX - cx, hy = image->handleY - cy;
  copy->handleX = static_cast<float>(cx + c * hx - s * hy);
  copy->handleY = static_cast<float>(cy + s * hx + c * hy);
  drawTurned(copy, 0, 0.0f);
}

void DrawImageRect(const ImagePtr& image, float x, float y, float width, float height, int frame) {
  if (!image || image->width <= 0 || image->height <= 0) return;
  float x0 = -image->handleX * width / image->width, y0 = -image->handleY * height / image->height;
  DrawFrameQuad(image, frame, 0, 0, static_cast<float>(image->width), static_cast<float>(image->height), x0, y0,
                x0 + width, y0 + height, x, y);
}

void DrawSubImageRect(const ImagePtr& image, float x, float y, float width, float height, float sx, float sy,
                      float sw, float sh, int frame) {
  if (!image || sw == 0.0f || sh == 0.0f) return;
  float x0 = -image->handleX * width / sw, y0 = -image->handleY * height / sh;
  DrawFrameQuad(image, frame, sx, sy, sx + sw, sy + sh, x0, y0, x0 + width, y0 + height, x, y);
}

void DrawTexturedPoly(const ImagePtr& image, const std::vector<TexturedVertex>& points, int frame) {
  SDL_Renderer* r = gfx::BeginDraw();
  if (!r || !ValidFrame(image, frame) || points.size() < 3 || image->width <= 0 || image->height <= 0) return;
  gfx::BlendSetup b = gfx::CurrentBlend(true);
  if (b.skip) return;
  SDL_Texture* tex = gfx::FrameTexture(image, frame, b.maskThreshold);
  if (!tex) return;
  SDL_SetTextureBlendMode(tex, b.mode);
  // The points address a texture of power-of-two sides holding the image at its top-left; the
  // real texture is exactly the image's size.
  float fu = static_cast<float>(TextureSide(image->width)) / image->width;
  float fv = static_cast<float>(TextureSide(image->height)) / image->height;
  std::vector<SDL_Vertex> verts(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    verts[i].position = SDL_FPoint{points[i].x, points[i].y};
    verts[i].color = b.color;
    verts[i].tex_coord = SDL_FPoint{points[i].u * fu, points[i].v * fv};
  }
  std::vector<int> indices;
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    indices.push_back(0);
    indices.push_back(static_cast<int>(i));
    indices.push_back(static_cast<int>(i + 1));
  }
  gfx::RenderTriangles(r, tex, &image, frame, b.maskThreshold, b.mode, verts.data(),
                       static_cast<int>(verts.size()), indices.data(),
                       static_cast<int>(indices.size()));
}
