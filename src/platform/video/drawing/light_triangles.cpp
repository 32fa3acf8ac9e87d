// Turned copies as SDL's two triangles, laid out pixel by pixel: summed into the run or blended.
#include "platform/video/drawing/light_run.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/video/drawing/light_run_internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define QUAD_BLEND_SSE2 1
#endif

namespace gfx {

namespace {

bool Holds(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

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

}  // namespace

// The triangle's light added to `buffer` (laid as the screen), each run as a copy's row.
void AddTriangle(const Triangle& t, const TPixmap& from, SDL_Color color, uint32_t* buffer,
                 int stride) {
  EachRun(t, from, [&](int y, int x, const uint32_t* texels, int count) {
    AddRow(buffer + static_cast<size_t>(t.box.y + y) * stride + t.box.x + x, texels, count, color);
  });
}

namespace {

#if QUAD_BLEND_SSE2
// x / 255, truncated, in each 16-bit lane, for x up to 255 x 255: (x * 0x8081) >> 23 exactly.
inline __m128i DivideBy255(__m128i x) {
  return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Two texels blended over two pixels, their channels (b, g, r, a) in 16-bit lanes: BlendRow's
// arithmetic, where a texel left clear and an opaque, untinted one come out as it says too.
inline __m128i BlendTwo(__m128i texels, __m128i pixels, __m128i colour) {
  const __m128i tinted = DivideBy255(_mm_mullo_epi16(texels, colour));
  const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(tinted, 0xFF), 0xFF);
  // The colour times the alpha, the alpha itself times 255.
  const __m128i by = _mm_or_si128(_mm_and_si128(alpha, _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0)),
                                  _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255));
  const __m128i own = DivideBy255(_mm_mullo_epi16(tinted, by));
  const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
  return _mm_add_epi16(own, DivideBy255(_mm_mullo_epi16(pixels, keep)));
}
#endif

}  // namespace

void BlendRow(uint32_t* out, const uint32_t* texels, int count, const SDL_Color& c) {
  int i = 0;
#if QUAD_BLEND_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i colour = _mm_setr_epi16(c.b, c.g, c.r, c.a, c.b, c.g, c.r, c.a);
  for (; i + 4 <= count; i += 4) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
    // Four clear texels leave the pixels as they are.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(t, 24), zero)) == 0xFFFF) continue;
    __m128i* at = reinterpret_cast<__m128i*>(out + i);
    const __m128i p = _mm_loadu_si128(at);
    _mm_storeu_si128(at, _mm_packus_epi16(BlendTwo(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(p, zero), colour),
                                          BlendTwo(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(p, zero), colour)));
  }
#endif
  const bool tinted = c.r != 255 || c.g != 255 || c.b != 255, faded = c.a != 255;
  for (; i < count; ++i) {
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

namespace {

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

}  // namespace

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

bool QuadBlender::Blend(SDL_Renderer* renderer, int width, int height, const LightQuad& quad,
                        const SDL_Rect& clip) {
  Triangle triangles[2];
  if (!SetUpQuad(quad, clip, width, height, triangles)) return false;
  const SDL_Rect box = Bounds(triangles);
  if (box.w <= 0 || box.h <= 0 || (triangles[0].area == 0 && triangles[1].area == 0)) return true;
  if (!Ready(renderer, width, height)) return false;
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

bool QuadBlender::Ready(SDL_Renderer* renderer, int width, int height) {
  if (renderer != renderer_ || width != width_ || height != height_) {
    Drop(renderer == renderer_);
    renderer_ = renderer;
    width_ = width;
    height_ = height;
  }
  return texture_ || (texture_ = ScreenTexture(renderer, width, height, SDL_BLENDMODE_NONE));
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

}  // namespace gfx
