// Runs of light: additive copies summed by the game, laid onto the back buffer once.
#include "platform/light_run.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#define LIGHT_RUN_SSE2 1
#endif

namespace gfx {

namespace {

// Black at full alpha: added at full alpha, it leaves the back buffer as it is.
constexpr uint32_t kNoLight = 0xFF000000u;

// The texels of one row of a copy, in the order of its pixels.
std::vector<uint32_t>& RowOfTexels() {
  static std::vector<uint32_t> row;
  return row;
}

// The whole of `from` scaled to the size of `to` with SDL's own linear stretch.
bool ScaleLinearly(const TPixmap& from, TPixmap& to) {
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(from.pixels.data()), from.width, from.height, 32, from.Pitch(),
      SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(to.pixels.data(), to.width, to.height,
                                                           32, to.Pitch(), SDL_PIXELFORMAT_ARGB8888);
  const bool done = source && target && SDL_SoftStretchLinear(source, nullptr, target, nullptr) == 0;
  SDL_FreeSurface(source);
  SDL_FreeSurface(target);
  return done;
}

}  // namespace

bool LightCopyPlace(const LightCopy& copy, const SDL_Rect& clip, SDL_Rect& place) {
  if (!copy.pixels || copy.pixels->width <= 0 || copy.pixels->height <= 0) return false;
  // The renderer takes the rectangle as its corner and its sides, each cut to a whole pixel
  // towards zero. A corner left of or above the target would be cut towards it, not down: such
  // copies are left to SDL, as they lie partly outside anyway.
  const float wide = copy.right - copy.left, high = copy.bottom - copy.top;
  if (!(copy.left >= 0.0f && copy.top >= 0.0f && wide >= 1.0f && high >= 1.0f)) return false;
  if (!(copy.right <= static_cast<float>(clip.x + clip.w) + 1.0f &&
        copy.bottom <= static_cast<float>(clip.y + clip.h) + 1.0f))
    return false;
  place = SDL_Rect{static_cast<int>(copy.left), static_cast<int>(copy.top), static_cast<int>(wide),
                   static_cast<int>(high)};
  return place.x >= clip.x && place.y >= clip.y && place.x + place.w <= clip.x + clip.w &&
         place.y + place.h <= clip.y + clip.h;
}

namespace {

// One texel's light added to one pixel.
inline uint32_t AddTexel(uint32_t d, uint32_t texel, const SDL_Color& tint) {
  const uint32_t a = (texel >> 24) * tint.a / 255;
  const uint32_t r = ((texel >> 16) & 255) * tint.r / 255 * a / 255;
  const uint32_t g = ((texel >> 8) & 255) * tint.g / 255 * a / 255;
  const uint32_t b = (texel & 255) * tint.b / 255 * a / 255;
  const uint32_t sr = std::min<uint32_t>(((d >> 16) & 255) + r, 255);
  const uint32_t sg = std::min<uint32_t>(((d >> 8) & 255) + g, 255);
  const uint32_t sb = std::min<uint32_t>((d & 255) + b, 255);
  return (d & 0xFF000000u) | (sr << 16) | (sg << 8) | sb;
}

#if LIGHT_RUN_SSE2
// The same for four pixels at once, in 16-bit lanes (every product fits: 255 x 255). x / 255,
// truncated, is (x + 1 + (x >> 8)) >> 8 for every x up to 255 x 255.
inline __m128i Div255(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels' channels (b, g, r, a each) tinted, and the colours times the tinted alpha.
inline __m128i LightOfTwo(__m128i texels, __m128i tint) {
  const __m128i tinted = Div255(_mm_mullo_epi16(texels, tint));
  const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(tinted, 0xFF), 0xFF);
  return Div255(_mm_mullo_epi16(tinted, alpha));
}

inline void AddFour(uint32_t* out, const uint32_t* texels, __m128i tint) {
  const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels));
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = LightOfTwo(_mm_unpacklo_epi8(four, zero), tint);
  const __m128i high = LightOfTwo(_mm_unpackhi_epi8(four, zero), tint);
  // The back buffer's alpha stays as it is: the light adds none.
  const __m128i light = _mm_and_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(0x00FFFFFF));
  __m128i* at = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), light));
}

// A row of `count` pixels, four at a time.
void AddRow(uint32_t* out, const uint32_t* texels, int count, const SDL_Color& c) {
  const __m128i tint = _mm_setr_epi16(c.b, c.g, c.r, c.a, c.b, c.g, c.r, c.a);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    // Clear texels add nothing: a glow's corners are skipped.
    if (((texels[i] | texels[i + 1] | texels[i + 2] | texels[i + 3]) >> 24) == 0) continue;
    AddFour(out + i, texels + i, tint);
  }
  for (; i < count; ++i) out[i] = AddTexel(out[i], texels[i], c);
}

#else
void AddRow(uint32_t* out, const uint32_t* texels, int count, const SDL_Color& c) {
  for (int i = 0; i < count; ++i) out[i] = AddTexel(out[i], texels[i], c);
}
#endif


}  // namespace

void AddLightCopy(const LightCopy& copy, const SDL_Rect& place, uint32_t* buffer, int stride) {
  const TPixmap& from = *copy.pixels;
  // 16.16 fixed point steps through the source, each pixel taking the texel half a step in.
  const uint32_t stepX = static_cast<uint32_t>((static_cast<uint64_t>(from.width) << 16) / place.w);
  const uint32_t stepY = static_cast<uint32_t>((static_cast<uint64_t>(from.height) << 16) / place.h);
  std::vector<uint32_t>& row = RowOfTexels();
  if (static_cast<int>(row.size()) < place.w) row.resize(static_cast<size_t>(place.w));
  // Texel for pixel (a filtered copy scaled already, or one drawn at its own size), the row's
  // texels are read as they lie.
  const bool oneToOne = stepX == 1u << 16;
  uint32_t posY = stepY / 2;
  for (int j = 0; j < place.h; ++j, posY += stepY) {
    const uint32_t* texels = from.pixels.data() + static_cast<size_t>(posY >> 16) * from.width;
    uint32_t* out = buffer + static_cast<size_t>(place.y + j) * stride + place.x;
    if (!oneToOne) {
      uint32_t posX = stepX / 2;
      for (int i = 0; i < place.w; ++i, posX += stepX) row[static_cast<size_t>(i)] = texels[posX >> 16];
      texels = row.data();
    }
    AddRow(out, texels, place.w, copy.color);
  }
}

bool LightRun::Take(SDL_Renderer* renderer, int width, int height, const LightCopy& copy,
                    const SDL_Rect& clip) {
  SDL_Rect place;
  if (!LightCopyPlace(copy, clip, place) || place.x + place.w > width || place.y + place.h > height) {
    Lay();
    return false;
  }
  if (renderer != renderer_ || width != width_ || height != height_) {
    // A renderer other than the run's: the screen was made anew, and the old run went with it.
    if (renderer == renderer_) Lay();
    Drop(renderer == renderer_);
    renderer_ = renderer;
    width_ = width;
    height_ = height;
  }
  if (!texture_) {
    texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    if (!texture_) return false;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_ADD);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    tilesWide_ = (width + kTile - 1) / kTile;
    tilesHigh_ = (height + kTile - 1) / kTile;
    // A new texture's pixels are clear, not black at full alpha: the first run blackens them.
    tiles_.assign(static_cast<size_t>(tilesWide_) * tilesHigh_, kLaid);
  }
  LightCopy summed = copy;
  // SDL scales a filtered texture to the copy's size first, then adds it texel for pixel.
  if (copy.filtered && !(summed.pixels = ScaledFrame(*copy.pixels, place.w, place.h))) {
    Lay();
    return false;
  }
  if (!open_ && !Open()) return false;
  AddLightCopy(summed, place, pixels_, stride_);
  for (int ty = place.y / kTile; ty <= (place.y + place.h - 1) / kTile; ++ty) {
    uint8_t* row = tiles_.data() + static_cast<size_t>(ty) * tilesWide_;
    std::fill(row + place.x / kTile, row + (place.x + place.w - 1) / kTile + 1, uint8_t{kDrawn});
  }
  ++copiesSummed;
  return true;
}

const TPixmap* LightRun::ScaledFrame(const TPixmap& frame, int w, int h) {
  const size_t pixels = frame.pixels.size() + static_cast<size_t>(w) * h;
  if (pixels > kMostScaledPixels) {
    if (!scaledOnce_ || scaledOnce_->width != w || scaledOnce_->height != h)
      scaledOnce_ = CreatePixmap(w, h, PF_BGRA8888);
    return ScaleLinearly(frame, *scaledOnce_) ? scaledOnce_.get() : nullptr;
  }
  const auto key = std::make_tuple(&frame, w, h);
  auto found = scaled_.find(key);
  if (found != scaled_.end() && found->second.from == frame.pixels) return found->second.to.get();
  if (found == scaled_.end()) {
    if (scaledPixels_ + pixels > kMostScaledPixels) {
      scaled_.clear();
      scaledPixels_ = 0;
    }
    scaledPixels_ += pixels;
  }
  Scaled& kept = scaled_[key];
  kept.from = frame.pixels;
  if (!kept.to) kept.to = CreatePixmap(w, h, PF_BGRA8888);
  if (ScaleLinearly(frame, *kept.to)) return kept.to.get();
  scaled_.erase(key);
  scaledPixels_ -= pixels;
  return nullptr;
}

template <typename Strip>
void LightRun::EachStrip(Tile from, Tile to, Strip strip) {
  for (int ty = 0; ty < tilesHigh_; ++ty) {
    uint8_t* row = tiles_.data() + static_cast<size_t>(ty) * tilesWide_;
    for (int tx = 0; tx < tilesWide_;) {
      if (row[tx] != from) {
        ++tx;
        continue;
      }
      const int first = tx;
      while (tx < tilesWide_ && row[tx] == from) row[tx++] = to;
      const int x = first * kTile, y = ty * kTile;
      strip(x, y, std::min(tx * kTile, width_) - x, std::min(kTile, height_ - y));
    }
  }
}

bool LightRun::Open() {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
  pixels_ = static_cast<uint32_t*>(pixels);
  stride_ = pitch / static_cast<int>(sizeof(uint32_t));
  EachStrip(kLaid, kBlack, [this](int x, int y, int w, int h) {
    for (int line = 0; line < h; ++line)
      std::fill_n(pixels_ + static_cast<size_t>(y + line) * stride_ + x, w, kNoLight);
  });
  open_ = true;
  return true;
}

void LightRun::Lay() {
  if (!open_ || !texture_) return;
  open_ = false;
  ++runsLaid;
  SDL_UnlockTexture(texture_);
  pixels_ = nullptr;
  // Each row of tiles in strips of tiles drawn to, one copy a strip.
  EachStrip(kDrawn, kLaid, [this](int x, int y, int w, int h) {
    const SDL_Rect part{x, y, w, h};
    SDL_RenderCopy(renderer_, texture_, &part, &part);
  });
}

void LightRun::Drop(bool rendererAlive) {
  if (texture_ && rendererAlive) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  renderer_ = nullptr;
  pixels_ = nullptr;
  open_ = false;
  tiles_.clear();
  scaled_.clear();
  scaledPixels_ = 0;
  scaledOnce_ = nullptr;
}

LightRun& TheLightRun() {
  static LightRun run;
  return run;
}

}  // namespace gfx
