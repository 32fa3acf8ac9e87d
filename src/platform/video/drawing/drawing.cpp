// The global drawing state and how it draws, shapes, and reading the back buffer.
#include "platform/video/graphics.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/clock/run_mode.h"
#include "platform/video/drawing/draw_recorder.h"
#include "platform/video/drawing/light_run.h"
#include "platform/video/drawing/drawing_internal.h"
#include "platform/video/window/game_window.h"
#include "platform/video/window/screen_target.h"

using namespace screen_state;
using game_window::Renderer;

namespace {

// The drawing state, the drawing room's own (gfx::State).
gfx::DrawState g_state;

// A shape in the drawing state's colour: the renderer ready with colour and blend, or null.
SDL_Renderer* BeginShape() {
  SDL_Renderer* r = gfx::BeginDraw();
  if (!r) return nullptr;
  gfx::BlendSetup b = gfx::CurrentBlend(false);
  if (b.skip) return nullptr;
  SDL_SetRenderDrawBlendMode(r, b.mode);
  SDL_SetRenderDrawColor(r, b.color.r, b.color.g, b.color.b, b.color.a);
  return r;
}

// The most points of a filled shape (an oval's): its triangles are made on the stack.
constexpr int kMostFanPoints = 180;

// A filled shape given by points relative to the drawing position (handle already subtracted),
// drawn as a triangle fan after rotation, scale and origin.
void FillFan(const float* lx, const float* ly, int count, float x, float y) {
  SDL_Renderer* r = gfx::BeginDraw();
  if (!r || count < 3 || count > kMostFanPoints) return;
  gfx::BlendSetup b = gfx::CurrentBlend(false);
  if (b.skip) return;
  SDL_SetRenderDrawBlendMode(r, b.mode);
  SDL_Vertex verts[kMostFanPoints];
  for (int i = 0; i < count; ++i) {
    float tx, ty;
    gfx::Transform(lx[i], ly[i], tx, ty);
    verts[i].position = SDL_FPoint{x + g_state.originX + tx, y + g_state.originY + ty};
    verts[i].color = b.color;
    verts[i].tex_coord = SDL_FPoint{0, 0};
  }
  int indices[3 * (kMostFanPoints - 2)];
  int used = 0;
  for (int i = 1; i + 1 < count; ++i) {
    indices[used++] = 0;
    indices[used++] = i;
    indices[used++] = i + 1;
  }
  gfx::RenderTriangles(r, nullptr, nullptr, 0, -1, b.mode, verts, count, indices, used);
}

}  // namespace

// ---- Drawing -----------------------------------------------------------------------------------

namespace gfx {

DrawState& State() { return g_state; }
Uint8 Clamp255(int v) { return static_cast<Uint8>(std::clamp(v, 0, 255)); }

SDL_Renderer* BeginDraw() {
  EndLightRun();
  return BeginLightDraw();
}

namespace {

// The clear Cls left waiting, and its colour.
bool g_clearWaits = false;
SDL_Color g_clearColour{0, 0, 0, 255};
int64_t g_clearsLeftOut = 0;

}  // namespace

void ClearLater(SDL_Color colour) {
  g_clearWaits = true;
  g_clearColour = colour;
}

void SettleClear(bool drawingCoversTheScreen) {
  if (!g_clearWaits) return;
  g_clearWaits = false;
  if (drawingCoversTheScreen) {
    ++g_clearsLeftOut;
    return;
  }
  if (!BackBufferMade()) return;
  SDL_SetRenderDrawBlendMode(Renderer(), SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(Renderer(), g_clearColour.r, g_clearColour.g, g_clearColour.b, 255);
  SDL_RenderClear(Renderer());
}

bool ClearWaits() { return g_clearWaits; }
void ForgetClear() { g_clearWaits = false; }
int64_t ClearsLeftOut() { return g_clearsLeftOut; }

SDL_Renderer* BeginLightDraw(bool mayCoverTheScreen) {
  if (!BackBufferMade() || headless::SkippingPixels()) return nullptr;
  if (!mayCoverTheScreen) SettleClear(false);
  SDL_Rect view = ViewRect();
  if (view.w <= 0 || view.h <= 0) return nullptr;
  return Renderer();
}

bool TakeIntoLightRun(const PixmapPtr& frame, bool filtered, const SDL_Vertex* quad,
                      SDL_Color color) {
  const TPixmap& pixels = *frame;
  // A quad SDL's software renderer draws as a copy of the whole frame: an upright rectangle
  // (corners clockwise from its top left), texels 0 to 1 on both sides, one colour. Any quad it
  // does not take for a rectangle it draws as two triangles, which are summed too (SDL's own
  // test for a rectangle decides, and the triangles are those ClipToView leaves uncut).
  const bool upright = quad[0].position.y == quad[1].position.y &&
                       quad[1].position.x == quad[2].position.x &&
                       quad[2].position.y == quad[3].position.y &&
                       quad[3].position.x == quad[0].position.x;
  const bool wholeFrame = quad[0].tex_coord.x == 0.0f && quad[0].tex_coord.y == 0.0f &&
                          quad[1].tex_coord.x == 1.0f && quad[1].tex_coord.y == 0.0f &&
                          quad[2].tex_coord.x == 1.0f && quad[2].tex_coord.y == 1.0f &&
                          quad[3].tex_coord.x == 0.0f && quad[3].tex_coord.y == 1.0f;
  LightRun& run = TheLightRun();
  const LightRunTrust& trust = SoftwareRenderer() ? CheckedLightRuns() : LightRunTrust{};
  if (upright && wholeFrame && (filtered ? trust.filtered : trust.copies)) {
    LightCopy copy;
    copy.pixels = &pixels;
    copy.owner = &frame;
    copy.left = quad[0].position.x;
    copy.top = quad[0].position.y;
    copy.right = quad[2].position.x;
    copy.bottom = quad[2].position.y;
    copy.color = color;
    copy.filtered = filtered;
    return run.Take(Renderer(), ScreenW(), ScreenH(), copy, ViewRect());
  }
  if (trust.turned && QuadFitsTheRenderer(quad, pixels.width, pixels.height))
    return run.TakeQuad(Renderer(), ScreenW(), ScreenH(), LightQuad{&pixels, quad}, ViewRect());
  run.Lay();
  return false;
}

void FrameRepainted(const TPixmap* frame) { TheLightRun().Repainted(frame); }

void EndLightRun() {
  SettleClear(false);
  TheLightRun().Lay();
}

bool BlendTurnedQuad(const TPixmap& pixels, const SDL_Vertex* quad) {
  if (!SoftwareRenderer() || !CheckedLightRuns().blended ||
      !QuadFitsTheRenderer(quad, pixels.width, pixels.height))
    return false;
  return TheQuadBlender().Blend(Renderer(), ScreenW(), ScreenH(), LightQuad{&pixels, quad}, ViewRect());
}

bool BlendTintedCopy(const TPixmap& pixels, SDL_Point corner, SDL_Color color) {
  if (!SoftwareRenderer() || !CheckedLightRuns().faded) return false;
  return TheQuadBlender().BlendCopy(Renderer(), ScreenW(), ScreenH(), pixels, corner, color, ViewRect());
}

BlendSetup CurrentBlend(bool textured) {
  BlendSetup s;
  float a = std::clamp(g_state.alpha, 0.0f, 1.0f);
  if (std::isnan(g_state.alpha)) a = 0.0f;
  Uint8 alpha8 = static_cast<Uint8>(std::lround(a * 255.0f));
  s.color = SDL_Color{Clamp255(g_state.r), Clamp255(g_state.g), Clamp255(g_state.b), alpha8};
  switch (g_state.blend) {
    case MASKBLEND:
      // Pixels whose alpha (times the drawing alpha) is below one half are left out; the rest
      // are drawn opaque.
      s.color.a = 255;
      if (textured) {
        if (a <= 0.0f) {
          s.skip = true;
          break;
        }
        // Compared before it becomes a whole number: a faint alpha makes it far larger than an
        // int holds.
        const float threshold = std::ceil(127.5f / a);
        if (threshold > 255.0f) {
          s.skip = true;
          break;
        }
        s.maskThreshold = static_cast<int>(threshold);
        s.mode = SDL_BLENDMODE_BLEND;
      } else {
        s.skip = a < 0.5f;
        s.mode = SDL_BLENDMODE_NONE;
      }
      break;
    case SOLIDBLEND:
      s.color.a = 255;
      s.mode = SDL_BLENDMODE_NONE;
      break;
    case LIGHTBLEND:
      // Adds colour x alpha: with either at zero the screen stays as it is, so nothing is sent.
      s.mode = SDL_BLENDMODE_ADD;
      s.skip = alpha8 == 0 || (s.color.r == 0 && s.color.g == 0 && s.color.b == 0);
      break;
    case SHADEBLEND:
      s.mode = SDL_BLENDMODE_MOD;
      break;
    case ALPHABLEND:
    default:
      // At alpha zero the screen stays as it is (fading sparks end their lives there).
      s.mode = SDL_BLENDMODE_BLEND;
      s.skip = alpha8 == 0;
      break;
  }
  return s;
}

SDL_Rect SoftwareCopyRect(const SDL_FRect& box) {
  return SDL_Rect{static_cast<int>(box.x), static_cast<int>(box.y), static_cast<int>(box.w),
                  static_cast<int>(box.h)};
}

void Transform(float lx, float ly, float& x, float& y) {
  if (g_state.rotation == 0.0f) {
    x = lx * g_state.scaleX;
    y = ly * g_state.scaleY;
    return;
  }
  double rad = static_cast<double>(g_state.rotation) * M_PI / 180.0;
  float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
  x = c * g_state.scaleX * lx - s * g_state.scaleY * ly;
  y = s * g_state.scaleX * lx + c * g_state.scaleY * ly;
}

}  // namespace gfx

// ---- Drawing state -----------------------------------------------------------------------------

void SetColor(int r, int g, int b) {
  g_state.r = std::clamp(r, 0, 255);
  g_state.g = std::clamp(g, 0, 255);
  g_state.b = std::clamp(b, 0, 255);
}
void GetColor(int& r, int& g, int& b) {
  r = g_state.r;
  g = g_state.g;
  b = g_state.b;
}
void SetAlpha(float alpha) { g_state.alpha = alpha; }
float GetAlpha() { return g_state.alpha; }
void SetBlend(int mode) { g_state.blend = mode; }
int GetBlend() { return g_state.blend; }
void SetScale(float sx, float sy) {
  g_state.scaleX = sx;
  g_state.scaleY = sy;
}
void GetScale(float& sx, float& sy) {
  sx = g_state.scaleX;
  sy = g_state.scaleY;
}
void SetRotation(float degrees) { g_state.rotation = degrees; }
float GetRotation() { return g_state.rotation; }
void SetTransform(float rotation, float sx, float sy) {
  SetRotation(rotation);
  SetScale(sx, sy);
}
void SetOrigin(float x, float y) {
  g_state.originX = x;
  g_state.originY = y;
}
void GetOrigin(float& x, float& y) {
  x = g_state.originX;
  y = g_state.originY;
}
void SetHandle(float x, float y) {
  g_state.handleX = x;
  g_state.handleY = y;
}
void GetHandle(float& x, float& y) {
  x = g_state.handleX;
  y = g_state.handleY;
}
void SetMaskColor(int r, int g, int b) {
  g_state.maskR = std::clamp(r, 0, 255);
  g_state.maskG = std::clamp(g, 0, 255);
  g_state.maskB = std::clamp(b, 0, 255);
}
void GetMaskColor(int& r, int& g, int& b) {
  r = g_state.maskR;
  g = g_state.maskG;
  b = g_state.maskB;
}

void SetViewport(int x, int y, int width, int height) {
  g_state.fullViewport = false;
  g_state.viewX = x;
  g_state.viewY = y;
  g_state.viewW = width;
  g_state.viewH = height;
  ApplyClip();
}

void GetViewport(int& x, int& y, int& width, int& height) {
  if (g_state.fullViewport) {
    x = y = 0;
    width = ScreenW();
    height = ScreenH();
    return;
  }
  x = g_state.viewX;
  y = g_state.viewY;
  width = g_state.viewW;
  height = g_state.viewH;
}

void ResetDrawingState() {
  gfx::DrawState fresh;
  fresh.maskR = g_state.maskR;
  fresh.maskG = g_state.maskG;
  fresh.maskB = g_state.maskB;
  fresh.clsR = g_state.clsR;
  fresh.clsG = g_state.clsG;
  fresh.clsB = g_state.clsB;
  g_state = fresh;
  ApplyClip();
}

// ---- Shapes ------------------------------------------------------------------------------------

void DrawRect(float x, float y, float width, float height) {
  float hx = g_state.handleX, hy = g_state.handleY;
  const float lx[4] = {-hx, width - hx, width - hx, -hx};
  const float ly[4] = {-hy, -hy, height - hy, height - hy};
  FillFan(lx, ly, 4, x, y);
}

void DrawOval(float x, float y, float width, float height) {
  float rx = width / 2.0f, ry = height / 2.0f;
  float cx = rx - g_state.handleX, cy = ry - g_state.handleY;
  int segments =
      std::clamp(static_cast<int>((std::fabs(rx) + std::fabs(ry)) * 1.5f), 12, kMostFanPoints);
  float lx[kMostFanPoints], ly[kMostFanPoints];
  for (int i = 0; i < segments; ++i) {
    double t = 2.0 * M_PI * i / segments;
    lx[i] = cx + rx * static_cast<float>(std::cos(t));
    ly[i] = cy + ry * static_cast<float>(std::sin(t));
  }
  FillFan(lx, ly, segments, x, y);
}

void DrawLine(float x1, float y1, float x2, float y2) {
  SDL_Renderer* r = BeginShape();
  if (!r) return;
  float ax, ay, bx, by;
  gfx::Transform(-g_state.handleX, -g_state.handleY, ax, ay);
  gfx::Transform(x2 - x1 - g_state.handleX, y2 - y1 - g_state.handleY, bx, by);
  float ox = x1 + g_state.originX, oy = y1 + g_state.originY;
  if (drawrec::hooks::recording) drawrec::hooks::Line(r, ox + ax, oy + ay, ox + bx, oy + by);
  SDL_RenderDrawLineF(r, ox + ax, oy + ay, ox + bx, oy + by);
}

void Plot(float x, float y) {
  SDL_Renderer* r = BeginShape();
  if (!r) return;
  if (drawrec::hooks::recording) drawrec::hooks::Point(r, x + g_state.originX, y + g_state.originY);
  SDL_RenderDrawPointF(r, x + g_state.originX, y + g_state.originY);
}

void DrawPixmap(const PixmapPtr& pixmap, int x, int y) {
  SDL_Renderer* r = gfx::BeginDraw();
  if (!r || !pixmap || pixmap->width <= 0 || pixmap->height <= 0) return;
  SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       pixmap->width, pixmap->height);
  if (!tex) return;
  SDL_UpdateTexture(tex, nullptr, pixmap->pixels.data(), pixmap->Pitch());
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_Rect dst{x + static_cast<int>(g_state.originX), y + static_cast<int>(g_state.originY),
               pixmap->width, pixmap->height};
  if (drawrec::hooks::recording) drawrec::hooks::Pixmap(r, pixmap, dst);
  SDL_RenderCopy(r, tex, nullptr, &dst);
  SDL_DestroyTexture(tex);
}

// ---- Reading the back buffer -------------------------------------------------------------------

PixmapPtr GrabPixmap(int x, int y, int width, int height) {
  auto out = std::make_shared<TPixmap>(0, 0);
  out->hadAlpha = false;  // the screen has no alpha of its own
  GrabPixmap(x, y, width, height, *out);
  return out;
}

void GrabPixmap(int x, int y, int width, int height, TPixmap& into) {
  // Every pixel is written below: read from the screen, or cleared.
  into.Reshape(width, height);
  auto clear = [&into] { std::fill(into.pixels.begin(), into.pixels.end(), 0u); };
  if (!BackBufferMade()) return clear();
  gfx::EndLightRun();
  SDL_Rect want{x, y, into.width, into.height};
  SDL_Rect screen{0, 0, ScreenW(), ScreenH()};
  SDL_Rect part;
  if (!SDL_IntersectRect(&want, &screen, &part)) return clear();
  // What lies off the screen reads as clear.
  if (part.w != want.w || part.h != want.h) clear();
  // Read straight into the pixmap's rows: a frame grabbed each frame costs one picture's memory,
  // not two.
  uint32_t* first = &into.pixels[static_cast<size_t>(part.y - y) * into.width + (part.x - x)];
  if (SDL_RenderReadPixels(Renderer(), &part, SDL_PIXELFORMAT_ARGB8888, first, into.Pitch()) != 0)
    return clear();
  for (int row = 0; row < part.h; ++row) {
    uint32_t* line = first + static_cast<size_t>(row) * into.width;
    for (int col = 0; col < part.w; ++col) line[col] |= 0xFF000000u;
  }
}
