// Runs of light: additive copies summed by the game, laid onto the back buffer once.
#include "platform/video/drawing/light_run.h"

#include <algorithm>

#include "platform/video/drawing/light_run_internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define LIGHT_RUN_SSE2 1
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
#include <immintrin.h>
#define LIGHT_RUN_AVX2 1
#endif
#endif

namespace gfx {

namespace {

// Black at full alpha: added at full alpha, it leaves the back buffer as it is.
constexpr uint32_t kNoLight = 0xFF000000u;

}  // namespace

// The texels of one row of a copy, in the order of its pixels.
std::vector<uint32_t>& RowOfTexels() {
  static std::vector<uint32_t> row;
  return row;
}

namespace {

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
// truncated, is (x * 0x8081) >> 23 for every x up to 255 x 255.
inline __m128i Div255(__m128i x) {
  return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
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
#endif

// Whether the rows are summed four pixels at a time whatever the processor (for the tests of
// either way).
bool g_fourWideOnly = false;
bool FourWideOnly() { return g_fourWideOnly; }

#if LIGHT_RUN_AVX2
// The same for eight pixels at once, where the processor has AVX2: each 128-bit half works as
// AddFour does (the unpacks, shuffles and the pack keep to their halves, so the pixels come
// out in order).
__attribute__((target("avx2"))) inline __m256i Div255Wide(__m256i x) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

__attribute__((target("avx2"))) inline __m256i LightOfFour(__m256i texels, __m256i tint) {
  const __m256i tinted = Div255Wide(_mm256_mullo_epi16(texels, tint));
  const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(tinted, 0xFF), 0xFF);
  return Div255Wide(_mm256_mullo_epi16(tinted, alpha));
}

__attribute__((target("avx2"))) void AddEight(uint32_t* out, __m256i eight, __m256i tint) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low = LightOfFour(_mm256_unpacklo_epi8(eight, zero), tint);
  const __m256i high = LightOfFour(_mm256_unpackhi_epi8(eight, zero), tint);
  const __m256i light =
      _mm256_and_si256(_mm256_packus_epi16(low, high), _mm256_set1_epi32(0x00FFFFFF));
  __m256i* at = reinterpret_cast<__m256i*>(out);
  _mm256_storeu_si256(at, _mm256_adds_epu8(_mm256_loadu_si256(at), light));
}

// The eights of a row; the pixels left over are the caller's. How many were added.
__attribute__((target("avx2"))) int AddEights(uint32_t* out, const uint32_t* texels, int count,
                                              const SDL_Color& c) {
  const __m256i tint = _mm256_setr_epi16(c.b, c.g, c.r, c.a, c.b, c.g, c.r, c.a, c.b, c.g, c.r,
                                         c.a, c.b, c.g, c.r, c.a);
  const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i eight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + i));
    // Clear texels add nothing: a glow's corners are skipped.
    if (_mm256_testz_si256(eight, alphas)) continue;
    AddEight(out + i, eight, tint);
  }
  return i;
}

bool EightWide() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide && !FourWideOnly();
}
#endif

}  // namespace

#if LIGHT_RUN_SSE2
// A row of `count` pixels, eight at a time where the processor can, four at a time otherwise.
void AddRow(uint32_t* out, const uint32_t* texels, int count, const SDL_Color& c) {
  const __m128i tint = _mm_setr_epi16(c.b, c.g, c.r, c.a, c.b, c.g, c.r, c.a);
  int i = 0;
#if LIGHT_RUN_AVX2
  if (count >= 8 && EightWide()) i = AddEights(out, texels, count, c);
#endif
  for (; i + 4 <= count; i += 4) {
    // Clear texels add nothing: a glow's corners are skipped.
    if (((texels[i] | texels[i + 1] | texels[i + 2] | texels[i + 3]) >> 24) == 0) continue;
    AddFour(out + i, texels + i, tint);
  }
  // The last few pixels four wide too, through a copy: clear texels beyond them add nothing.
  if (i < count) {
    const int rest = count - i;
    uint32_t light[4] = {0, 0, 0, 0}, under[4] = {0, 0, 0, 0};
    for (int k = 0; k < rest; ++k) {
      light[k] = texels[i + k];
      under[k] = out[i + k];
    }
    AddFour(under, light, tint);
    for (int k = 0; k < rest; ++k) out[i + k] = under[k];
  }
}

#else
void AddRow(uint32_t* out, const uint32_t* texels, int count, const SDL_Color& c) {
  for (int i = 0; i < count; ++i) out[i] = AddTexel(out[i], texels[i], c);
}
#endif

void SumLightFourWide(bool fourOnly) { g_fourWideOnly = fourOnly; }

namespace {

// The texels of `from` that SDL's nearest scaling to w x h takes, row by row: `row(j, texels)`.
// 16.16 fixed point steps through the source, each pixel taking the texel half a step in.
template <typename Row>
void EachScaledRow(const TPixmap& from, int w, int h, Row row) {
  const uint32_t stepX = static_cast<uint32_t>((static_cast<uint64_t>(from.width) << 16) / w);
  const uint32_t stepY = static_cast<uint32_t>((static_cast<uint64_t>(from.height) << 16) / h);
  std::vector<uint32_t>& scaled = RowOfTexels();
  if (static_cast<int>(scaled.size()) < w) scaled.resize(static_cast<size_t>(w));
  // Texel for pixel (a copy scaled already, or one drawn at its own size), the row's texels are
  // read as they lie.
  const bool oneToOne = stepX == 1u << 16;
  uint32_t posY = stepY / 2;
  uint32_t gathered = UINT32_MAX;  // the texel row `scaled` holds (an enlarged copy repeats rows)
  for (int j = 0; j < h; ++j, posY += stepY) {
    const uint32_t* texels = from.pixels.data() + static_cast<size_t>(posY >> 16) * from.width;
    if (!oneToOne) {
      if (posY >> 16 != gathered) {
        uint32_t posX = stepX / 2;
        for (int i = 0; i < w; ++i, posX += stepX) scaled[static_cast<size_t>(i)] = texels[posX >> 16];
        gathered = posY >> 16;
      }
      texels = scaled.data();
    }
    row(j, texels);
  }
}

// The whole of `from` scaled to the size of `to` as SDL's nearest scaling scales it.
bool ScaleNearest(const TPixmap& from, TPixmap& to) {
  EachScaledRow(from, to.width, to.height, [&to](int j, const uint32_t* texels) {
    std::copy_n(texels, to.width, to.pixels.data() + static_cast<size_t>(j) * to.width);
  });
  return true;
}

}  // namespace

namespace {

// The smallest rectangle of the frame that holds every texel not clear: outside it a copy adds
// nothing.
SDL_Rect LitBounds(const TPixmap& frame) {
  int x0 = frame.width, y0 = frame.height, x1 = -1, y1 = -1;
  for (int y = 0; y < frame.height; ++y) {
    const uint32_t* row = frame.pixels.data() + static_cast<size_t>(y) * frame.width;
    for (int x = 0; x < frame.width; ++x) {
      if ((row[x] >> 24) == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = y;
    }
  }
  return x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

// A streaming texture the screen's size, copied texel for pixel with `mode`; null if none.
SDL_Texture* ScreenTexture(SDL_Renderer* renderer, int width, int height, SDL_BlendMode mode) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, width, height);
  if (texture) {
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  }
  return texture;
}

// Locks `box` of the streaming `texture` and reads the render target's pixels there into it:
// the words, `stride` a row; null, the texture left unlocked, where either cannot be done.
uint32_t* LockWithTargetPixels(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& box,
                               int& stride) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, &box, &pixels, &pitch) != 0) return nullptr;
  if (SDL_RenderReadPixels(renderer, &box, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) != 0) {
    SDL_UnlockTexture(texture);
    return nullptr;
  }
  stride = pitch / static_cast<int>(sizeof(uint32_t));
  return static_cast<uint32_t*>(pixels);
}

bool LightRun::Ready(SDL_Renderer* renderer, int width, int height) {
  if (renderer != renderer_ || width != width_ || height != height_) {
    // A renderer other than the run's: the screen was made anew, and the old run went with it.
    if (renderer == renderer_) Lay();
    Drop(renderer == renderer_);
    renderer_ = renderer;
    width_ = width;
    height_ = height;
  }
  if (!texture_) {
    if (!(texture_ = ScreenTexture(renderer, width, height, SDL_BLENDMODE_ADD))) return false;
    tilesWide_ = (width + kTile - 1) / kTile;
    tilesHigh_ = (height + kTile - 1) / kTile;
    // A new texture's pixels are clear, not black at full alpha: the first run blackens them.
    tiles_.assign(static_cast<size_t>(tilesWide_) * tilesHigh_, kLaid);
  }
  return true;
}

void LightRun::MarkDrawn(const SDL_Rect& place) {
  if (place.w <= 0 || place.h <= 0) return;
  for (int ty = place.y / kTile; ty <= (place.y + place.h - 1) / kTile; ++ty) {
    uint8_t* row = tiles_.data() + static_cast<size_t>(ty) * tilesWide_;
    std::fill(row + place.x / kTile, row + (place.x + place.w - 1) / kTile + 1, uint8_t{kDrawn});
  }
}

bool LightRun::Take(SDL_Renderer* renderer, int width, int height, const LightCopy& copy,
                    const SDL_Rect& clip) {
  SDL_Rect place;
  if (!LightCopyPlace(copy, clip, place) || place.x + place.w > width || place.y + place.h > height) {
    Lay();
    return false;
  }
  if (!Ready(renderer, width, height)) return false;
  LightCopy summed = copy;
  // SDL scales a filtered texture to the copy's size first, then adds it texel for pixel. An
  // unfiltered one it scales texel by texel as it adds it: the game scales it once for copies of
  // that size (particles are drawn at the same few sizes frame after frame).
  const bool scaled = place.w != copy.pixels->width || place.h != copy.pixels->height;
  SDL_Rect lit{0, 0, place.w, place.h};
  if ((copy.filtered || scaled) &&
      !(summed.pixels = ScaledFrame(*copy.pixels, place.w, place.h, copy.filtered, lit))) {
    Lay();
    return false;
  }
  // Texel for pixel, only the part of the frame that is not clear.
  const TPixmap& frame = *summed.pixels;
  if (lit.w > 0 && lit.h > 0) {
    if (!open_ && !Open()) return false;
    const SDL_Rect part{place.x + lit.x, place.y + lit.y, lit.w, lit.h};
    for (int j = 0; j < part.h; ++j)
      AddRow(pixels_ + static_cast<size_t>(part.y + j) * stride_ + part.x,
             frame.pixels.data() + static_cast<size_t>(lit.y + j) * frame.width + lit.x, part.w,
             copy.color);
    MarkDrawn(part);
  }
  ++copiesSummed;
  return true;
}

bool LightRun::TakeQuad(SDL_Renderer* renderer, int width, int height, const LightQuad& quad,
                        const SDL_Rect& clip) {
  Triangle triangles[2];
  if (!SetUpQuad(quad, clip, width, height, triangles)) {
    Lay();
    return false;
  }
  if (!Ready(renderer, width, height) || (!open_ && !Open())) return false;
  for (const Triangle& t : triangles)
    AddTriangle(t, *quad.pixels, quad.corners[0].color, pixels_, stride_);
  MarkDrawn(Bounds(triangles));
  ++copiesSummed;
  return true;
}

const TPixmap* LightRun::ScaledFrame(const TPixmap& frame, int w, int h, bool filtered,
                                     SDL_Rect& lit) {
  const auto scale = filtered ? ScaleLinearly : ScaleNearest;
  lit = SDL_Rect{0, 0, w, h};
  const size_t pixels = frame.pixels.size() + static_cast<size_t>(w) * h;
  if (pixels > kMostScaledPixels) {
    if (!scaledOnce_ || scaledOnce_->width != w || scaledOnce_->height != h)
      scaledOnce_ = CreatePixmap(w, h, PF_BGRA8888);
    return scale(frame, *scaledOnce_) ? scaledOnce_.get() : nullptr;
  }
  const auto key = std::make_tuple(&frame, w, h, filtered);
  auto found = scaled_.find(key);
  if (found != scaled_.end() && found->second.from == frame.pixels) {
    lit = found->second.lit;
    return found->second.to.get();
  }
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
  if (scale(frame, *kept.to)) {
    lit = kept.lit = LitBounds(*kept.to);
    return kept.to.get();
  }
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
  if (AddUnderneath()) return;
  SDL_UnlockTexture(texture_);
  pixels_ = nullptr;
  // Each row of tiles in strips of tiles drawn to, one additive copy a strip.
  EachStrip(kDrawn, kLaid, [this](int x, int y, int w, int h) {
    const SDL_Rect part{x, y, w, h};
    SDL_RenderCopy(renderer_, texture_, &part, &part);
  });
}

namespace {

// The sum's light added to a row of the target's pixels as SDL adds a copy at full alpha: each
// colour channel saturating at 255, the target's alpha kept.
void AddSumRow(uint32_t* under, const uint32_t* sum, int count) {
  int i = 0;
#if LIGHT_RUN_SSE2
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 4 <= count; i += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(under + i);
    const __m128i light = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sum + i)), colour);
    _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), light));
  }
#endif
  for (; i < count; ++i) {
    const uint32_t d = under[i], l = sum[i];
    const uint32_t r = std::min<uint32_t>(((d >> 16) & 255) + ((l >> 16) & 255), 255);
    const uint32_t g = std::min<uint32_t>(((d >> 8) & 255) + ((l >> 8) & 255), 255);
    const uint32_t b = std::min<uint32_t>((d & 255) + (l & 255), 255);
    under[i] = (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
  }
}

}  // namespace

bool LightRun::AddUnderneath() {
  int x0 = tilesWide_, y0 = tilesHigh_, x1 = -1, y1 = -1, drawn = 0;
  for (int ty = 0; ty < tilesHigh_; ++ty)
    for (int tx = 0; tx < tilesWide_; ++tx)
      if (tiles_[static_cast<size_t>(ty) * tilesWide_ + tx] == kDrawn) {
        x0 = std::min(x0, tx);
        x1 = std::max(x1, tx);
        y0 = std::min(y0, ty);
        y1 = ty;
        ++drawn;
      }
  if (x1 < 0) {
    SDL_UnlockTexture(texture_);
    pixels_ = nullptr;
    return true;
  }
  // Tiles drawn far apart are laid strip by strip: the pixels between them would be read and
  // written back for nothing.
  if (2 * drawn < (x1 - x0 + 1) * (y1 - y0 + 1)) return false;
  const SDL_Rect box{x0 * kTile, y0 * kTile, std::min((x1 + 1) * kTile, width_) - x0 * kTile,
                     std::min((y1 + 1) * kTile, height_) - y0 * kTile};
  if (!under_ && !(under_ = ScreenTexture(renderer_, width_, height_, SDL_BLENDMODE_NONE))) return false;
  int stride = 0;
  uint32_t* under = LockWithTargetPixels(renderer_, under_, box, stride);
  if (!under) return false;
  // The drawn tiles added, and made black again at once: nothing of SDL's waits on them.
  EachStrip(kDrawn, kBlack, [&](int x, int y, int w, int h) {
    for (int line = 0; line < h; ++line) {
      uint32_t* sum = pixels_ + static_cast<size_t>(y + line) * stride_ + x;
      AddSumRow(under + static_cast<size_t>(y - box.y + line) * stride + (x - box.x), sum, w);
      std::fill_n(sum, w, kNoLight);
    }
  });
  SDL_UnlockTexture(under_);
  SDL_UnlockTexture(texture_);
  pixels_ = nullptr;
  SDL_RenderCopy(renderer_, under_, &box, &box);
  return true;
}

void LightRun::Drop(bool rendererAlive) {
  if (texture_ && rendererAlive) SDL_DestroyTexture(texture_);
  if (under_ && rendererAlive) SDL_DestroyTexture(under_);
  texture_ = nullptr;
  under_ = nullptr;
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
