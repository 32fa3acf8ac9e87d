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

// Whether the rows are summed four pixels at a time whatever the processor (for the tests of
// either way).
bool g_fourWideOnly = false;

#if LIGHT_RUN_SSE2
// x / 255, truncated, is (x * 0x8081) >> 23 for every x up to 255 x 255: in 16-bit lanes, where
// every product of two channels fits.
inline __m128i Div255(__m128i x) {
  return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Two pixels' channels (b, g, r, a each) tinted, and the colours times the tinted alpha.
inline __m128i LightOfTwo(__m128i texels, __m128i tint) {
  const __m128i tinted = Div255(_mm_mullo_epi16(texels, tint));
  const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(tinted, 0xFF), 0xFF);
  return Div255(_mm_mullo_epi16(tinted, alpha));
}

// Four texels' light added to four pixels, each colour channel saturating; the pixels' alpha
// stays as it is: the light adds none.
inline __m128i AddedFour(__m128i under, __m128i four, __m128i tint) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = LightOfTwo(_mm_unpacklo_epi8(four, zero), tint);
  const __m128i high = LightOfTwo(_mm_unpackhi_epi8(four, zero), tint);
  const __m128i light = _mm_and_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(0x00FFFFFF));
  return _mm_adds_epu8(under, light);
}

inline __m128i TintOfFour(const SDL_Color& c) {
  return _mm_setr_epi16(c.b, c.g, c.r, c.a, c.b, c.g, c.r, c.a);
}

// A row of `count` pixels four at a time; the last few through a copy (clear texels beyond them
// add nothing).
inline void AddRowFour(uint32_t* out, const uint32_t* texels, int count, __m128i tint) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    // Clear texels add nothing: a glow's corners are skipped.
    if (((texels[i] | texels[i + 1] | texels[i + 2] | texels[i + 3]) >> 24) == 0) continue;
    __m128i* at = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(at, AddedFour(_mm_loadu_si128(at),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i)), tint));
  }
  if (i < count) {
    const int rest = count - i;
    uint32_t light[4] = {0, 0, 0, 0}, under[4] = {0, 0, 0, 0};
    for (int k = 0; k < rest; ++k) {
      light[k] = texels[i + k];
      under[k] = out[i + k];
    }
    const __m128i added = AddedFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(under)),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(light)), tint);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(under), added);
    for (int k = 0; k < rest; ++k) out[i + k] = under[k];
  }
}
#else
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
#endif

#if LIGHT_RUN_AVX2
// The same eight pixels at once, where the processor has AVX2: each 128-bit half works as the
// four do (the unpacks, shuffles and the pack keep to their halves, so the pixels come out in
// order).
__attribute__((target("avx2"))) inline __m256i Div255Wide(__m256i x) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

__attribute__((target("avx2"))) inline __m256i LightOfFour(__m256i texels, __m256i tint) {
  const __m256i tinted = Div255Wide(_mm256_mullo_epi16(texels, tint));
  const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(tinted, 0xFF), 0xFF);
  return Div255Wide(_mm256_mullo_epi16(tinted, alpha));
}

__attribute__((target("avx2"))) inline __m256i AddedEight(__m256i under, __m256i eight,
                                                          __m256i tint) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low = LightOfFour(_mm256_unpacklo_epi8(eight, zero), tint);
  const __m256i high = LightOfFour(_mm256_unpackhi_epi8(eight, zero), tint);
  const __m256i light =
      _mm256_and_si256(_mm256_packus_epi16(low, high), _mm256_set1_epi32(0x00FFFFFF));
  return _mm256_adds_epu8(under, light);
}

// A row of `count` pixels eight at a time, the last few through masked loads and stores, which
// touch nothing past the row.
__attribute__((target("avx2"))) inline void AddRowEight(uint32_t* out, const uint32_t* texels,
                                                        int count, __m256i tint) {
  const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i eight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + i));
    // Clear texels add nothing: a glow's corners are skipped.
    if (_mm256_testz_si256(eight, alphas)) continue;
    __m256i* at = reinterpret_cast<__m256i*>(out + i);
    _mm256_storeu_si256(at, AddedEight(_mm256_loadu_si256(at), eight, tint));
  }
  if (i < count) {
    const __m256i mask =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i eight = _mm256_maskload_epi32(reinterpret_cast<const int*>(texels + i), mask);
    if (_mm256_testz_si256(eight, alphas)) return;
    int* at = reinterpret_cast<int*>(out + i);
    _mm256_maskstore_epi32(at, mask, AddedEight(_mm256_maskload_epi32(at, mask), eight, tint));
  }
}

__attribute__((target("avx2"))) void AddRowsEight(uint32_t* out, int stride, const uint32_t* texels,
                                                  int texelStride, int width, int height,
                                                  const SDL_Color& c) {
  const __m256i tint = _mm256_setr_epi16(c.b, c.g, c.r, c.a, c.b, c.g, c.r, c.a, c.b, c.g, c.r,
                                         c.a, c.b, c.g, c.r, c.a);
  for (int j = 0; j < height; ++j)
    AddRowEight(out + static_cast<ptrdiff_t>(j) * stride,
                texels + static_cast<ptrdiff_t>(j) * texelStride, width, tint);
}

bool EightWide() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide && !g_fourWideOnly;
}
#endif

}  // namespace

// The rows of a copy: `height` rows of `width` texels (`texelStride` words apart) added to the
// pixels at `out` (`stride` words a row), eight pixels at a time where the processor can, four
// at a time otherwise. The tint is made ready once for all the rows.
void AddRows(uint32_t* out, int stride, const uint32_t* texels, int texelStride, int width,
             int height, const SDL_Color& c) {
  if (width <= 0) return;
#if LIGHT_RUN_AVX2
  if (EightWide()) return AddRowsEight(out, stride, texels, texelStride, width, height, c);
#endif
#if LIGHT_RUN_SSE2
  const __m128i tint = TintOfFour(c);
  for (int j = 0; j < height; ++j)
    AddRowFour(out + static_cast<ptrdiff_t>(j) * stride,
               texels + static_cast<ptrdiff_t>(j) * texelStride, width, tint);
#else
  for (int j = 0; j < height; ++j) {
    uint32_t* row = out + static_cast<ptrdiff_t>(j) * stride;
    const uint32_t* from = texels + static_cast<ptrdiff_t>(j) * texelStride;
    for (int i = 0; i < width; ++i) row[i] = AddTexel(row[i], from[i], c);
  }
#endif
}

void AddRow(uint32_t* out, const uint32_t* texels, int count, const SDL_Color& c) {
  AddRows(out, 0, texels, 0, count, 1, c);
}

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
    drawnBox_ = TileBox{};
    laidBox_ = TileBox{0, 0, tilesWide_, tilesHigh_};
  }
  return true;
}

void LightRun::TileBox::Add(int tx0, int ty0, int tx1, int ty1) {
  if (Empty()) {
    *this = TileBox{tx0, ty0, tx1, ty1};
    return;
  }
  x0 = std::min(x0, tx0);
  y0 = std::min(y0, ty0);
  x1 = std::max(x1, tx1);
  y1 = std::max(y1, ty1);
}

SDL_Rect LightRun::Pixels(const TileBox& box) const {
  const int x = box.x0 * kTile, y = box.y0 * kTile;
  return SDL_Rect{x, y, std::min(box.x1 * kTile, width_) - x, std::min(box.y1 * kTile, height_) - y};
}

void LightRun::MarkDrawn(const SDL_Rect& place) {
  if (place.w <= 0 || place.h <= 0) return;
  const int tx0 = place.x / kTile, tx1 = (place.x + place.w - 1) / kTile + 1;
  const int ty0 = place.y / kTile, ty1 = (place.y + place.h - 1) / kTile + 1;
  for (int ty = ty0; ty < ty1; ++ty) {
    uint8_t* row = tiles_.data() + static_cast<size_t>(ty) * tilesWide_;
    std::fill(row + tx0, row + tx1, uint8_t{kDrawn});
  }
  drawnBox_.Add(tx0, ty0, tx1, ty1);
}

bool LightRun::Take(SDL_Renderer* renderer, int width, int height, const LightCopy& copy,
                    const SDL_Rect& clip) {
  SDL_Rect place;
  if (!LightCopyPlace(copy, clip, place) || place.x + place.w > width || place.y + place.h > height) {
    Lay();
    return false;
  }
  if (!Ready(renderer, width, height)) return false;
  const TPixmap* frame = copy.pixels;
  // SDL scales a filtered texture to the copy's size first, then adds it texel for pixel. An
  // unfiltered one it scales texel by texel as it adds it: the game scales it once for copies of
  // that size (particles are drawn at the same few sizes frame after frame).
  const bool scaled = place.w != frame->width || place.h != frame->height;
  SDL_Rect lit{0, 0, place.w, place.h};
  if ((copy.filtered || scaled) &&
      !(frame = ScaledFrame(*frame, copy.owner, place.w, place.h, copy.filtered, lit))) {
    Lay();
    return false;
  }
  // Texel for pixel, only the part of the frame that is not clear.
  if (lit.w > 0 && lit.h > 0) {
    if (!open_ && !Open()) return false;
    const SDL_Rect part{place.x + lit.x, place.y + lit.y, lit.w, lit.h};
    AddRows(pixels_ + static_cast<size_t>(part.y) * stride_ + part.x, stride_,
            frame->pixels.data() + static_cast<size_t>(lit.y) * frame->width + lit.x, frame->width,
            part.w, part.h, copy.color);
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

size_t LightRun::ScaledKeyHash::operator()(const ScaledKey& k) const {
  const uint64_t at = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(k.frame));
  const uint64_t size = static_cast<uint64_t>(static_cast<uint32_t>(k.w)) << 33 ^
                        static_cast<uint64_t>(static_cast<uint32_t>(k.h)) << 1 ^ (k.filtered ? 1u : 0u);
  return static_cast<size_t>((at ^ size * 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull >> 16);
}

const TPixmap* LightRun::ScaledFrame(const TPixmap& frame, const PixmapPtr* owner, int w, int h,
                                     bool filtered, SDL_Rect& lit) {
  const auto scale = filtered ? ScaleLinearly : ScaleNearest;
  lit = SDL_Rect{0, 0, w, h};
  const size_t pixels = frame.pixels.size() + static_cast<size_t>(w) * h;
  if (pixels > kMostScaledPixels || !owner || owner->get() != &frame) {
    if (!scaledOnce_ || scaledOnce_->width != w || scaledOnce_->height != h)
      scaledOnce_ = CreatePixmap(w, h, PF_BGRA8888);
    return scale(frame, *scaledOnce_) ? scaledOnce_.get() : nullptr;
  }
  const ScaledKey key{&frame, w, h, filtered};
  const auto found = scaled_.find(key);
  if (found != scaled_.end()) {
    lit = found->second.lit;
    return found->second.to.get();
  }
  if (scaledPixels_ + pixels > kMostScaledPixels) {
    scaled_.clear();
    scaledPixels_ = 0;
  }
  Scaled kept;
  kept.from = *owner;
  kept.pixels = pixels;
  kept.to = CreatePixmap(w, h, PF_BGRA8888);
  if (!scale(frame, *kept.to)) return nullptr;
  lit = kept.lit = LitBounds(*kept.to);
  scaledPixels_ += pixels;
  return scaled_.emplace(key, std::move(kept)).first->second.to.get();
}

void LightRun::Repainted(const TPixmap* frame) {
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    if (it->first.frame != frame) {
      ++it;
      continue;
    }
    scaledPixels_ -= it->second.pixels;
    it = scaled_.erase(it);
  }
}

template <typename Strip>
void LightRun::EachStrip(const TileBox& box, Tile from, Tile to, Strip strip) {
  for (int ty = box.y0; ty < box.y1; ++ty) {
    uint8_t* row = tiles_.data() + static_cast<size_t>(ty) * tilesWide_;
    for (int tx = box.x0; tx < box.x1;) {
      if (row[tx] != from) {
        ++tx;
        continue;
      }
      const int first = tx;
      while (tx < box.x1 && row[tx] == from) row[tx++] = to;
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
  EachStrip(laidBox_, kLaid, kBlack, [this](int x, int y, int w, int h) {
    for (int line = 0; line < h; ++line)
      std::fill_n(pixels_ + static_cast<size_t>(y + line) * stride_ + x, w, kNoLight);
  });
  laidBox_ = TileBox{};
  open_ = true;
  return true;
}

// The sum is laid band by band, a band being rows of tiles whose drawn tiles lie within one box
// at most twice the area of their rows' spans (each row's first drawn tile to its last): the
// target's pixels under a band's box are read back, the sum added to them, and copied back,
// wherever the box is at most this many times the band's drawn tiles. Elsewhere SDL adds the
// band's strips of drawn tiles itself. A pixel read and copied back costs a small part of one
// SDL adds (its blitter weighs every blend mode's arithmetic at each pixel), and the sparks of a
// stream crossing the screen cover a fifth of their band or less.
constexpr int kMostBoundsPerDrawnTile = 16;

void LightRun::Lay() {
  if (!open_ || !texture_) return;
  open_ = false;
  ++runsLaid;
  const TileBox drawn = drawnBox_;
  drawnBox_ = TileBox{};
  TileBox band;
  int bandDrawn = 0, bandSpans = 0;
  const auto layBand = [&] {
    if (!band.Empty() && band.Tiles() <= kMostBoundsPerDrawnTile * bandDrawn) AddUnderneath(band);
    band = TileBox{};
    bandDrawn = bandSpans = 0;
  };
  for (int ty = drawn.y0; ty < drawn.y1; ++ty) {
    const uint8_t* row = tiles_.data() + static_cast<size_t>(ty) * tilesWide_;
    int first = -1, last = -1, count = 0;
    for (int tx = drawn.x0; tx < drawn.x1; ++tx) {
      if (row[tx] != kDrawn) continue;
      if (first < 0) first = tx;
      last = tx;
      ++count;
    }
    if (count == 0) {
      layBand();
      continue;
    }
    TileBox widened = band;
    widened.Add(first, ty, last + 1, ty + 1);
    const int spans = bandSpans + (last + 1 - first);
    if (!band.Empty() && widened.Tiles() > 2 * spans) {
      layBand();
      widened = TileBox{first, ty, last + 1, ty + 1};
    }
    band = widened;
    bandSpans += last + 1 - first;
    bandDrawn += count;
  }
  layBand();
  SDL_UnlockTexture(texture_);
  pixels_ = nullptr;
  // The tiles no band took, in strips, one additive copy a strip.
  bool strips = false;
  EachStrip(drawn, kDrawn, kLaid, [this, &strips](int x, int y, int w, int h) {
    const SDL_Rect part{x, y, w, h};
    SDL_RenderCopy(renderer_, texture_, &part, &part);
    strips = true;
  });
  if (strips) laidBox_.Add(drawn.x0, drawn.y0, drawn.x1, drawn.y1);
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

bool LightRun::AddUnderneath(const TileBox& tiles) {
  const SDL_Rect box = Pixels(tiles);
  if (!under_ && !(under_ = ScreenTexture(renderer_, width_, height_, SDL_BLENDMODE_NONE))) return false;
  int stride = 0;
  uint32_t* under = LockWithTargetPixels(renderer_, under_, box, stride);
  if (!under) return false;
  // The drawn tiles added, and made black again at once: nothing of SDL's waits on them.
  EachStrip(tiles, kDrawn, kBlack, [&](int x, int y, int w, int h) {
    for (int line = 0; line < h; ++line) {
      uint32_t* sum = pixels_ + static_cast<size_t>(y + line) * stride_ + x;
      AddSumRow(under + static_cast<size_t>(y - box.y + line) * stride + (x - box.x), sum, w);
      std::fill_n(sum, w, kNoLight);
    }
  });
  SDL_UnlockTexture(under_);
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
  drawnBox_ = laidBox_ = TileBox{};
  scaled_.clear();
  scaledPixels_ = 0;
  scaledOnce_ = nullptr;
}

LightRun& TheLightRun() {
  static LightRun run;
  return run;
}

}  // namespace gfx
