// Runs of light: additive copies summed by the game, laid onto the back buffer once.
#include "platform/light_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

// A row of `count` pixels, four at a time.
void AddRow(uint32_t* out, const uint32_t* texels, int count, const SDL_Color& c) {
  const __m128i tint = _mm_setr_epi16(c.b, c.g, c.r, c.a, c.b, c.g, c.r, c.a);
  int i = 0;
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


}  // namespace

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

namespace {

bool Holds(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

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

// SDL's cross product AB x AC, in its ints; `fits` is cleared where they would not hold it.
int Cross(const SDL_Point& a, const SDL_Point& b, int cx, int cy, bool& fits) {
  const int64_t p = int64_t{b.x - a.x} * (cy - a.y), q = int64_t{b.y - a.y} * (cx - a.x);
  fits = fits && Holds(p) && Holds(q) && Holds(p - q);
  return static_cast<int>(p - q);
}

bool TopLeft(const SDL_Point& a, const SDL_Point& b, bool clockwise) {
  if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// SDL's set-up of the triangle of corners a, b, c, its bounds cut to the clip (inside the
// screen); false where the game does not reproduce it.
bool SetUpTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int texW,
                   int texH, const SDL_Rect& clip, Triangle& t) {
  const SDL_Vertex* v[3] = {&a, &b, &c};
  SDL_Point d[3], s[3];
  for (int i = 0; i < 3; ++i) {
    const SDL_FPoint p = v[i]->position, uv = v[i]->tex_coord;
    // SDL refuses texture coordinates outside 0..1, and its integers hold no farther corners.
    if (!(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f)) return false;
    if (!(p.x > -65536.0f && p.x < 65536.0f && p.y > -65536.0f && p.y < 65536.0f)) return false;
    d[i] = SDL_Point{static_cast<int>(p.x) * 2, static_cast<int>(p.y) * 2};
    s[i] = SDL_Point{static_cast<int>(uv.x * static_cast<float>(texW)),
                     static_cast<int>(uv.y * static_cast<float>(texH))};
  }
  const int minX = std::min({d[0].x, d[1].x, d[2].x}), maxX = std::max({d[0].x, d[1].x, d[2].x});
  const int minY = std::min({d[0].y, d[1].y, d[2].y}), maxY = std::max({d[0].y, d[1].y, d[2].y});
  // The bounds (corners halved as SDL's shifts halve them, towards minus infinity), cut to the
  // clip: SDL starts its pixels at the cut corner.
  const SDL_Rect bounds{minX >> 1, minY >> 1, (maxX - minX) >> 1, (maxY - minY) >> 1};
  bool fits = true;
  const int signedArea = Cross(d[0], d[1], d[2].x, d[2].y, fits);
  if (!fits) return false;
  t.area = std::abs(signedArea);
  if (t.area == 0 || !SDL_IntersectRect(&bounds, &clip, &t.box)) {
    t.area = 0;
    t.box = SDL_Rect{bounds.x, bounds.y, 0, 0};
    return true;
  }
  // The texels run up to the last one included: the largest coordinate is taken one back.
  const int sMinX = std::min({s[0].x, s[1].x, s[2].x}), sMaxX = std::max({s[0].x, s[1].x, s[2].x});
  const int sMinY = std::min({s[0].y, s[1].y, s[2].y}), sMaxY = std::max({s[0].y, s[1].y, s[2].y});
  for (SDL_Point& p : s) {
    if (sMaxX > sMinX && p.x == sMaxX) --p.x;
    if (sMaxY > sMinY && p.y == sMaxY) --p.y;
    // Past the texture SDL would read memory not its own: such a copy is left to it.
    if (p.x < 0 || p.y < 0 || p.x >= texW || p.y >= texH) return false;
  }
  const bool clockwise = signedArea > 0;
  const int sign = clockwise ? 1 : -1;
  const int px = t.box.x * 2 + 1, py = t.box.y * 2 + 1;  // the first pixel's centre
  const int edges[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  for (int i = 0; i < 3; ++i) {
    const SDL_Point& e0 = d[edges[i][0]];
    const SDL_Point& e1 = d[edges[i][1]];
    t.row[i] = sign * Cross(e0, e1, px, py, fits);
    t.stepX[i] = sign * (e0.y - e1.y) * 2;
    t.stepY[i] = sign * (e1.x - e0.x) * 2;
    t.bias[i] = TopLeft(e0, e1, clockwise) ? 0 : -1;
    // Every pixel's weight in SDL's ints, as it steps to them.
    for (int corner = 0; corner < 4; ++corner)
      fits = fits && Holds(int64_t{t.row[i]} + int64_t{t.stepX[i]} * (corner % 2 ? t.box.w : 0) +
                           int64_t{t.stepY[i]} * (corner / 2 ? t.box.h : 0));
  }
  if (!fits) return false;
  t.s20x = s[0].x - s[2].x;
  t.s21x = s[1].x - s[2].x;
  t.s20y = s[0].y - s[2].y;
  t.s21y = s[1].y - s[2].y;
  // SDL holds these in an int.
  t.s2AreaX = int64_t{s[2].x} * t.area;
  t.s2AreaY = int64_t{s[2].y} * t.area;
  return t.s2AreaX <= INT32_MAX && t.s2AreaY <= INT32_MAX;
}

// A step of a texel coordinate along a row, as a whole part and a remainder of `area`.
struct TexelStep {
  int64_t whole, part;
  TexelStep(int64_t delta, int64_t area) : whole(delta / area), part(delta % area) {
    if (part < 0) {
      part += area;
      --whole;
    }
  }
};

// Each row's run of the triangle's pixels, their texels gathered: `row(y, x, texels, count)`
// with the bounds' row and column of the run's first pixel.
template <typename Row>
void EachRun(const Triangle& t, const TPixmap& from, Row row) {
  if (t.area == 0) return;
  std::vector<uint32_t>& texels = RowOfTexels();
  if (static_cast<int>(texels.size()) < t.box.w) texels.resize(static_cast<size_t>(t.box.w));
  const int64_t area = t.area;
  // Inside the triangle every weight is at least 0 and they sum to the area: each coordinate is
  // a weighted mean of the corners' texels, never negative, so that SDL's division is the floor,
  // which the steps carry from pixel to pixel exactly.
  const TexelStep stepU(int64_t{t.stepX[0]} * t.s20x + int64_t{t.stepX[1]} * t.s21x, area);
  const TexelStep stepV(int64_t{t.stepX[0]} * t.s20y + int64_t{t.stepX[1]} * t.s21y, area);
  int edges[3] = {t.row[0], t.row[1], t.row[2]};
  for (int y = 0; y < t.box.h; ++y) {
    int w0 = edges[0], w1 = edges[1], w2 = edges[2];
    const auto inside = [&] {
      return w0 + t.bias[0] >= 0 && w1 + t.bias[1] >= 0 && w2 + t.bias[2] >= 0;
    };
    const auto next = [&] {
      w0 += t.stepX[0];
      w1 += t.stepX[1];
      w2 += t.stepX[2];
    };
    int x = 0;
    while (x < t.box.w && !inside()) {
      ++x;
      next();
    }
    const int first = x;
    if (x < t.box.w) {
      const int64_t nu = int64_t{w0} * t.s20x + int64_t{w1} * t.s21x + t.s2AreaX;
      const int64_t nv = int64_t{w0} * t.s20y + int64_t{w1} * t.s21y + t.s2AreaY;
      int64_t u = nu / area, uPart = nu % area, v = nv / area, vPart = nv % area;
      int n = 0;
      for (; x < t.box.w && inside(); ++x, next()) {
        texels[static_cast<size_t>(n++)] = from.pixels[static_cast<size_t>(v * from.width + u)];
        u += stepU.whole;
        if ((uPart += stepU.part) >= area) {
          uPart -= area;
          ++u;
        }
        v += stepV.whole;
        if ((vPart += stepV.part) >= area) {
          vPart -= area;
          ++v;
        }
      }
      row(y, first, texels.data(), n);
    }
    for (int i = 0; i < 3; ++i) edges[i] += t.stepY[i];
  }
}

// The triangle's light added to `buffer` (laid as the screen), each run as a copy's row.
void AddTriangle(const Triangle& t, const TPixmap& from, SDL_Color color, uint32_t* buffer,
                 int stride) {
  EachRun(t, from, [&](int y, int x, const uint32_t* texels, int count) {
    AddRow(buffer + static_cast<size_t>(t.box.y + y) * stride + t.box.x + x, texels, count, color);
  });
}

// Texels blended over a row of pixels as SDL blends a triangle's: the texel tinted and its alpha
// times the copy's, the colour times that alpha unless it is opaque, then each channel, alpha
// too, the texel's plus the pixel's times what the texel lets through, each division truncating.
// A texel left clear lets the pixel be.
void BlendRow(uint32_t* out, const uint32_t* texels, int count, const SDL_Color& c) {
  const bool tinted = c.r != 255 || c.g != 255 || c.b != 255, faded = c.a != 255;
  for (int i = 0; i < count; ++i) {
    const uint32_t texel = texels[i];
    uint32_t a = texel >> 24;
    if (faded) a = a * c.a / 255;
    if (a == 0) continue;
    uint32_t r = (texel >> 16) & 255, g = (texel >> 8) & 255, b = texel & 255;
    if (tinted) {
      r = r * c.r / 255;
      g = g * c.g / 255;
      b = b * c.b / 255;
    }
    if (a < 255) {
      r = r * a / 255;
      g = g * a / 255;
      b = b * a / 255;
    }
    const uint32_t d = out[i], keep = 255 - a;
    out[i] = (a + keep * (d >> 24) / 255) << 24 | (r + keep * ((d >> 16) & 255) / 255) << 16 |
             (g + keep * ((d >> 8) & 255) / 255) << 8 | (b + keep * (d & 255) / 255);
  }
}

// Whether SDL's software renderer takes the triangles 0 1 2 and 0 2 3 of the quad for a
// rectangle, and copies it as one: its top-left and bottom-right corners (A, B) with the third
// corner of each triangle make right angles along the axes.
bool SdlTakesForARectangle(const SDL_Vertex* c) {
  const auto x = [c](int k) { return c[k].position.x; };
  const auto y = [c](int k) { return c[k].position.y; };
  // The second triangle's corners 0 2 3, as SDL looks at them.
  const int k0 = 0, k1 = 2, k2 = 3;
  int a, b;
  if (x(k0) <= x(k1) && y(k0) <= y(k1)) a = x(k0) <= x(k2) && y(k0) <= y(k2) ? k0 : k2;
  else a = x(k1) <= x(k2) && y(k1) <= y(k2) ? k1 : k2;
  if (x(k0) >= x(k1) && y(k0) >= y(k1)) b = x(k0) >= x(k2) && y(k0) >= y(k2) ? k0 : k2;
  else b = x(k1) >= x(k2) && y(k1) >= y(k2) ? k1 : k2;
  const auto third = [a, b](int p, int q, int r) {
    return p != a && p != b ? p : q != a && q != b ? q : r;
  };
  const int c1 = third(k0, k1, k2), c2 = third(0, 1, 2);
  const auto rightAngle = [&](int k) {
    return (x(a) == x(k) && y(b) == y(k)) || (y(a) == y(k) && x(b) == x(k));
  };
  return rightAngle(c1) && rightAngle(c2);
}

// The quad's two triangles as SDL draws them.
bool SetUpQuad(const LightQuad& quad, const SDL_Rect& clip, Triangle (&triangles)[2]) {
  if (!quad.pixels || !quad.corners || quad.pixels->width <= 0 || quad.pixels->height <= 0)
    return false;
  const SDL_Vertex* c = quad.corners;
  for (int i = 1; i < 4; ++i)
    if (std::memcmp(&c[i].color, &c[0].color, sizeof(SDL_Color)) != 0) return false;
  if (SdlTakesForARectangle(c)) return false;
  const int w = quad.pixels->width, h = quad.pixels->height;
  return SetUpTriangle(c[0], c[1], c[2], w, h, clip, triangles[0]) &&
         SetUpTriangle(c[0], c[2], c[3], w, h, clip, triangles[1]);
}

// The same on a screen of width x height, the clip cut to it.
bool SetUpQuad(const LightQuad& quad, const SDL_Rect& clip, int width, int height,
               Triangle (&triangles)[2]) {
  const SDL_Rect screen{0, 0, width, height};
  SDL_Rect within;
  return SDL_IntersectRect(&clip, &screen, &within) && SetUpQuad(quad, within, triangles);
}

SDL_Rect Bounds(const Triangle (&triangles)[2]) {
  const SDL_Rect& a = triangles[0].box;
  const SDL_Rect& b = triangles[1].box;
  // A triangle that draws nothing has empty bounds, wherever they lie.
  if (a.w <= 0 || a.h <= 0) return b;
  if (b.w <= 0 || b.h <= 0) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return SDL_Rect{x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

}  // namespace

namespace {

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

}  // namespace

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

bool QuadBlender::Blend(SDL_Renderer* renderer, int width, int height, const LightQuad& quad,
                        const SDL_Rect& clip) {
  Triangle triangles[2];
  if (!SetUpQuad(quad, clip, width, height, triangles)) return false;
  const SDL_Rect box = Bounds(triangles);
  if (box.w <= 0 || box.h <= 0 || (triangles[0].area == 0 && triangles[1].area == 0)) return true;
  if (renderer != renderer_ || width != width_ || height != height_) {
    Drop(renderer == renderer_);
    renderer_ = renderer;
    width_ = width;
    height_ = height;
  }
  if (!texture_ && !(texture_ = ScreenTexture(renderer, width, height, SDL_BLENDMODE_NONE)))
    return false;
  int stride = 0;
  uint32_t* under = LockWithTargetPixels(renderer, texture_, box, stride);
  if (!under) return false;
  const SDL_Color color = quad.corners[0].color;
  for (const Triangle& t : triangles)
    EachRun(t, *quad.pixels, [&](int y, int x, const uint32_t* texels, int count) {
      BlendRow(under + static_cast<size_t>(t.box.y - box.y + y) * stride + (t.box.x - box.x + x),
               texels, count, color);
    });
  SDL_UnlockTexture(texture_);
  SDL_RenderCopy(renderer, texture_, &box, &box);
  ++quadsBlended;
  return true;
}

void QuadBlender::Drop(bool rendererAlive) {
  if (texture_ && rendererAlive) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  renderer_ = nullptr;
}

QuadBlender& TheQuadBlender() {
  static QuadBlender blender;
  return blender;
}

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
      if (summed && blended) {
        taken = blender.Blend(renderer, kCheckW, kCheckH, LightQuad{&pixels, quad}, screen);
      } else if (summed && c.turn == 0.0f) {
        const LightCopy copy{&pixels, quad[0].position.x, quad[0].position.y, quad[2].position.x,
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
  return g_trust;
}

void RecheckLightRuns(void (*alter)(std::vector<uint32_t>& sdlPixels)) {
  g_alterSdl = alter;
  g_checked = false;
}

}  // namespace gfx
