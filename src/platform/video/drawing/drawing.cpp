// How the drawing state draws, the drawing state set and read, the screen cleared, and shapes.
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
  const gfx::DrawState& state = gfx::State();
  SDL_Renderer* r = gfx::BeginDraw();
  if (!r || count < 3 || count > kMostFanPoints) return;
  gfx::BlendSetup b = gfx::CurrentBlend(false);
  if (b.skip) return;
  SDL_SetRenderDrawBlendMode(r, b.mode);
  SDL_Vertex verts[kMostFanPoints];
  for (int i = 0; i < count; ++i) {
    float tx, ty;
    gfx::Transform(lx[i], ly[i], tx, ty);
    verts[i].position = SDL_FPoint{x + state.originX + tx, y + state.originY + ty};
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

// The back buffer goes: the clear left waiting goes with it, and the run of light and the blended
// copies forget what they made for its renderer (`rendererAlive`: the renderer is still there).
void DropWaiting(bool rendererAlive) {
  g_clearWaits = false;
  TheLightRun().Drop(rendererAlive);
  TheQuadBlender().Drop(rendererAlive);
}

// The screen has what the drawing left waiting laid before it shows, reads or clips the back
// buffer anew, and dropped with the back buffer; the draw recorder's frame ends as it is shown.
[[maybe_unused]] const bool kDrawingHooksSet =
    (SetDrawingHooks({.settle = EndLightRun, .drop = DropWaiting,
                      .frameShown = drawrec::hooks::Present}),
     true);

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
  const gfx::DrawState& state = gfx::State();
  BlendSetup s;
  float a = std::clamp(state.alpha, 0.0f, 1.0f);
  if (std::isnan(state.alpha)) a = 0.0f;
  Uint8 alpha8 = static_cast<Uint8>(std::lround(a * 255.0f));
  s.color = SDL_Color{Clamp255(state.r), Clamp255(state.g), Clamp255(state.b), alpha8};
  switch (state.blend) {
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

void Transform(float lx, float ly, float& x, float& y) {
  const gfx::DrawState& state = gfx::State();
  if (state.rotation == 0.0f) {
    x = lx * state.scaleX;
    y = ly * state.scaleY;
    return;
  }
  double rad = static_cast<double>(state.rotation) * M_PI / 180.0;
  float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
  x = c * state.scaleX * lx - s * state.scaleY * ly;
  y = s * state.scaleX * lx + c * state.scaleY * ly;
}

}  // namespace gfx

// ---- Drawing state -----------------------------------------------------------------------------

void SetColor(int r, int g, int b) {
  gfx::DrawState& state = gfx::State();
  state.r = std::clamp(r, 0, 255);
  state.g = std::clamp(g, 0, 255);
  state.b = std::clamp(b, 0, 255);
}
void GetColor(int& r, int& g, int& b) {
  const gfx::DrawState& state = gfx::State();
  r = state.r;
  g = state.g;
  b = state.b;
}
void SetAlpha(float alpha) { gfx::State().alpha = alpha; }
float GetAlpha() { return gfx::State().alpha; }
void SetBlend(int mode) { gfx::State().blend = mode; }
int GetBlend() { return gfx::State().blend; }
void SetScale(float sx, float sy) {
  gfx::DrawState& state = gfx::State();
  state.scaleX = sx;
  state.scaleY = sy;
}
void GetScale(float& sx, float& sy) {
  const gfx::DrawState& state = gfx::State();
  sx = state.scaleX;
  sy = state.scaleY;
}
void SetRotation(float degrees) { gfx::State().rotation = degrees; }
float GetRotation() { return gfx::State().rotation; }
void SetTransform(float rotation, float sx, float sy) {
  SetRotation(rotation);
  SetScale(sx, sy);
}
void SetOrigin(float x, float y) {
  gfx::DrawState& state = gfx::State();
  state.originX = x;
  state.originY = y;
}
void GetOrigin(float& x, float& y) {
  const gfx::DrawState& state = gfx::State();
  x = state.originX;
  y = state.originY;
}
void SetHandle(float x, float y) {
  gfx::DrawState& state = gfx::State();
  state.handleX = x;
  state.handleY = y;
}
void GetHandle(float& x, float& y) {
  const gfx::DrawState& state = gfx::State();
  x = state.handleX;
  y = state.handleY;
}
void SetMaskColor(int r, int g, int b) {
  gfx::DrawState& state = gfx::State();
  state.maskR = std::clamp(r, 0, 255);
  state.maskG = std::clamp(g, 0, 255);
  state.maskB = std::clamp(b, 0, 255);
}
void GetMaskColor(int& r, int& g, int& b) {
  const gfx::DrawState& state = gfx::State();
  r = state.maskR;
  g = state.maskG;
  b = state.maskB;
}

void SetViewport(int x, int y, int width, int height) {
  gfx::DrawState& state = gfx::State();
  state.fullViewport = false;
  state.viewX = x;
  state.viewY = y;
  state.viewW = width;
  state.viewH = height;
  ApplyClip();
}

void GetViewport(int& x, int& y, int& width, int& height) {
  const gfx::DrawState& state = gfx::State();
  if (state.fullViewport) {
    x = y = 0;
    width = ScreenW();
    height = ScreenH();
    return;
  }
  x = state.viewX;
  y = state.viewY;
  width = state.viewW;
  height = state.viewH;
}

void ResetDrawingState() {
  gfx::DrawState& state = gfx::State();
  gfx::DrawState fresh;
  fresh.maskR = state.maskR;
  fresh.maskG = state.maskG;
  fresh.maskB = state.maskB;
  fresh.clsR = state.clsR;
  fresh.clsG = state.clsG;
  fresh.clsB = state.clsB;
  state = fresh;
  ApplyClip();
}

// 

void Cls() {
  SDL_Renderer* r = gfx::BeginDraw();
  if (!r) return;
  const gfx::DrawState& state = gfx::State();
  const SDL_Color colour{gfx::Clamp255(state.clsR), gfx::Clamp255(state.clsG),
                         gfx::Clamp255(state.clsB), 255};
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, colour.r, colour.g, colour.b, 255);
  SDL_Rect view = ViewRect();
  if (view.w == ScreenW() && view.h == ScreenH()) {
    if (drawrec::hooks::recording) drawrec::hooks::Clear(r, nullptr);
    // Most screens then copy a background over all of it.
    gfx::ClearLater(colour);
  } else {
    // Only the viewport is cleared.
    if (drawrec::hooks::recording) drawrec::hooks::Clear(r, &view);
    SDL_RenderFillRect(r, &view);
  }
}

void SetClsColor(int r, int g, int b) {
  gfx::DrawState& state = gfx::State();
  state.clsR = std::clamp(r, 0, 255);
  state.clsG = std::clamp(g, 0, 255);
  state.clsB = std::clamp(b, 0, 255);
}

// ---- Shapes ------------------------------------------------------------------------------------

void DrawRect(float x, float y, float width, float height) {
  const gfx::DrawState& state = gfx::State();
  float hx = state.handleX, hy = state.handleY;
  const float lx[4] = {-hx, width - hx, width - hx, -hx};
  const float ly[4] = {-hy, -hy, height - hy, height - hy};
  FillFan(lx, ly, 4, x, y);
}

void DrawOval(float x, float y, float width, float height) {
  const gfx::DrawState& state = gfx::State();
  float rx = width / 2.0f, ry = height / 2.0f;
  float cx = rx - state.handleX, cy = ry - state.handleY;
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
  const gfx::DrawState& state = gfx::State();
  SDL_Renderer* r = BeginShape();
  if (!r) return;
  float ax, ay, bx, by;
  gfx::Transform(-state.handleX, -state.handleY, ax, ay);
  gfx::Transform(x2 - x1 - state.handleX, y2 - y1 - state.handleY, bx, by);
  float ox = x1 + state.originX, oy = y1 + state.originY;
  if (drawrec::hooks::recording) drawrec::hooks::Line(r, ox + ax, oy + ay, ox + bx, oy + by);
  SDL_RenderDrawLineF(r, ox + ax, oy + ay, ox + bx, oy + by);
}

void Plot(float x, float y) {
  const gfx::DrawState& state = gfx::State();
  SDL_Renderer* r = BeginShape();
  if (!r) return;
  if (drawrec::hooks::recording) drawrec::hooks::Point(r, x + state.originX, y + state.originY);
  SDL_RenderDrawPointF(r, x + state.originX, y + state.originY);
}

void DrawPixmap(const PixmapPtr& pixmap, int x, int y) {
  const gfx::DrawState& state = gfx::State();
  SDL_Renderer* r = gfx::BeginDraw();
  if (!r || !pixmap || pixmap->width <= 0 || pixmap->height <= 0) return;
  SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       pixmap->width, pixmap->height);
  if (!tex) return;
  SDL_UpdateTexture(tex, nullptr, pixmap->pixels.data(), pixmap->Pitch());
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_Rect dst{x + static_cast<int>(state.originX), y + static_cast<int>(state.originY),
               pixmap->width, pixmap->height};
  if (drawrec::hooks::recording) drawrec::hooks::Pixmap(r, pixmap, dst);
  SDL_RenderCopy(r, tex, nullptr, &dst);
  SDL_DestroyTexture(tex);
}
