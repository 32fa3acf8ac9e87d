// The draw recorder and its replay straight to SDL.
#include "platform/video/drawing/draw_recorder.h"

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "platform/video/drawing/drawing_internal.h"
#include "platform/video/window/game_window.h"
#include "platform/video/window/screen_target.h"

namespace drawrec {

namespace {

// The recording the hooks append to, or null while stopped; each hook returns at once on null, and
// Start, Resume and Stop set it together with hooks::recording.
Recording* g_into = nullptr;

// A command with the renderer's current blend, draw colour and clip.
Command& Add(SDL_Renderer* renderer, Command::Kind kind) {
  // The returned reference is only good until the next emplace_back into commands, so callers
  // finish filling it before any other hook runs.
  Command& c = g_into->commands.emplace_back();
  c.kind = kind;
  SDL_GetRenderDrawBlendMode(renderer, &c.blend);
  SDL_GetRenderDrawColor(renderer, &c.color.r, &c.color.g, &c.color.b, &c.color.a);
  c.clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
  // The clip is taken as it stands at record time, so replay can reproduce the viewport without
  // any game state.
  if (c.clipped) SDL_RenderGetClipRect(renderer, &c.clip);
  return c;
}

// The first present of a start-up timing run.
void ProbeFirstFrame() {
  // Runs its check once per process: later presents return here without reading the environment
  // again.
  static bool checked = false;
  if (checked) return;
  checked = true;
  const char* path = getenv("MIRETHORN_FIRST_FRAME_FILE");
  if (!path || !*path) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (FILE* f = std::fopen(path, "w")) {
    // Written as nanoseconds in one number: tv_sec 2 and tv_nsec 500 give 2000000500.
    std::fprintf(f, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fclose(f);
  }
  // The file is already closed, so its text is flushed before _exit ends the process without
  // running exit handlers.
  _exit(0);
}

// The replay's view of the renderer state, so that unchanged state is not set again.
struct ReplayState {
  bool clipKnown = false;
  bool clipped = false;
  SDL_Rect clip{0, 0, 0, 0};
};

void ApplyClip(SDL_Renderer* r, ReplayState& s, const Command& c) {
  // Skips the SDL call when the last clip set matches; clipKnown starts false, so a frame's first
  // command always sets it.
  if (s.clipKnown && s.clipped == c.clipped &&
      (!c.clipped || SDL_RectEquals(&s.clip, &c.clip) == SDL_TRUE))
    return;
  SDL_RenderSetClipRect(r, c.clipped ? &c.clip : nullptr);
  s.clipKnown = true;
  s.clipped = c.clipped;
  s.clip = c.clip;
}

void SetDraw(SDL_Renderer* r, const Command& c) {
  SDL_SetRenderDrawBlendMode(r, c.blend);
  SDL_SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, c.color.a);
}

}  // namespace

void Recording::clear() {
  commands.clear();
  vertices.clear();
  indices.clear();
  frameEnds.clear();
}

void Start(Recording& into) {
  // Detaches any earlier recording before clearing, so no hook writes into `into` while it is
  // being emptied.
  Stop();
  into.clear();
  g_into = &into;
  hooks::recording = true;
}

void Resume(Recording& into) {
  // Unlike Start, nothing is cleared: new frames follow the existing frameEnds.
  g_into = &into;
  hooks::recording = true;
}

void Stop() {
  hooks::recording = false;
  g_into = nullptr;
}

bool Active() { return hooks::recording; }

void Replay(const Recording& recording, int frame, bool present) {
  SDL_Renderer* r = game_window::Renderer();
  // Only frames 0 to frames() - 1 exist; anything else, or no renderer, draws nothing.
  if (!r || frame < 0 || frame >= recording.frames()) return;
  gfx::EndLightRun();  // the game's drawing so far lies under the replay
  SDL_Texture* backBuffer = SDL_GetRenderTarget(r);
  SDL_Rect savedClip{0, 0, 0, 0};
  const bool savedClipped = SDL_RenderIsClipEnabled(r) == SDL_TRUE;
  if (savedClipped) SDL_RenderGetClipRect(r, &savedClip);

  ReplayState state;
  // With frameEnds {5, 12}, frame 1 replays commands 5 to 11, its present being command 11.
  const size_t first = frame == 0 ? 0 : recording.frameEnds[static_cast<size_t>(frame) - 1];
  const size_t end = recording.frameEnds[static_cast<size_t>(frame)];
  for (size_t i = first; i < end; ++i) {
    const Command& c = recording.commands[i];
    // Present commands go in without Add, so they hold no captured clip to apply.
    if (c.kind != Command::kPresent) ApplyClip(r, state, c);
    switch (c.kind) {
      case Command::kGeometry: {
        SDL_Texture* texture = nullptr;
        if (c.image) {
          texture = gfx::FrameTexture(c.image, c.frame, c.maskThreshold);
          // An image frame with no texture is skipped rather than drawn untextured.
          if (!texture) break;
          SDL_SetTextureBlendMode(texture, c.blend);
        } else {
          // Untextured triangles take their colour from the vertices, so only the blend is set.
          SDL_SetRenderDrawBlendMode(r, c.blend);
        }
        SDL_RenderGeometry(r, texture, recording.vertices.data() + c.firstVertex,
                           static_cast<int>(c.vertexCount), recording.indices.data() + c.firstIndex,
                           static_cast<int>(c.indexCount));
        break;
      }
      case Command::kLine:
        SetDraw(r, c);
        SDL_RenderDrawLineF(r, c.a.x, c.a.y, c.b.x, c.b.y);
        break;
      case Command::kPoint:
        SetDraw(r, c);
        SDL_RenderDrawPointF(r, c.a.x, c.a.y);
        break;
      case Command::kClear:
        SetDraw(r, c);
        SDL_RenderClear(r);
        break;
      case Command::kFillRect:
        SetDraw(r, c);
        SDL_RenderFillRect(r, &c.rect);
        break;
      case Command::kPixmap: {
        // The texture is made and destroyed per replay, as DrawPixmap does per draw, so its cost
        // counts in the timing.
        SDL_Texture* texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                                 c.pixmap->width, c.pixmap->height);
        if (!texture) break;
        SDL_UpdateTexture(texture, nullptr, c.pixmap->pixels.data(), c.pixmap->Pitch());
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(r, texture, nullptr, &c.rect);
        SDL_DestroyTexture(texture);
        break;
      }
      case Command::kPresent:
        if (!present) break;
        gfx::ShowBackBuffer(r, backBuffer, &c.box);
        SDL_SetRenderTarget(r, backBuffer);
        // The replay no longer trusts its record of the clip, so the next command sets it again.
        state.clipKnown = false;
        break;
    }
  }
  // Puts back the clip the game had before the replay.
  SDL_RenderSetClipRect(r, savedClipped ? &savedClip : nullptr);
}

namespace hooks {

bool recording = false;

void Geometry(SDL_Renderer* renderer, const ImagePtr* image, int frame, int maskThreshold,
              SDL_BlendMode blend, const SDL_Vertex* vertices, int vertexCount, const int* indices,
              int indexCount) {
  // A call with no vertices records nothing, not even the captured state.
  if (!g_into || vertexCount <= 0) return;
  Command& c = Add(renderer, Command::kGeometry);
  // The blend passed in replaces the one Add read from the renderer, since geometry sets its own.
  c.blend = blend;
  if (image) c.image = *image;
  c.frame = frame;
  c.maskThreshold = maskThreshold;
  // Offsets are taken before the insert, so they mark the start of this command's slice.
  c.firstVertex = static_cast<uint32_t>(g_into->vertices.size());
  c.vertexCount = static_cast<uint32_t>(vertexCount);
  c.firstIndex = static_cast<uint32_t>(g_into->indices.size());
  c.indexCount = static_cast<uint32_t>(indexCount);
  g_into->vertices.insert(g_into->vertices.end(), vertices, vertices + vertexCount);
  g_into->indices.insert(g_into->indices.end(), indices, indices + indexCount);
}

void Line(SDL_Renderer* renderer, float x1, float y1, float x2, float y2) {
  if (!g_into) return;
  Command& c = Add(renderer, Command::kLine);
  c.a = SDL_FPoint{x1, y1};
  c.b = SDL_FPoint{x2, y2};
}

void Point(SDL_Renderer* renderer, float x, float y) {
  if (!g_into) return;
  Add(renderer, Command::kPoint).a = SDL_FPoint{x, y};
}

void Clear(SDL_Renderer* renderer, const SDL_Rect* rect) {
  if (!g_into) return;
  // A rectangle records a fill of that rectangle; null records a clear of the whole target.
  Command& c = Add(renderer, rect ? Command::kFillRect : Command::kClear);
  if (rect) c.rect = *rect;
}

void Pixmap(SDL_Renderer* renderer, const PixmapPtr& pixmap, const SDL_Rect& dst) {
  if (!g_into || !pixmap) return;
  Command& c = Add(renderer, Command::kPixmap);
  // Kept as a copy, so later changes to the caller's pixmap do not alter the recording.
  c.pixmap = CopyPixmap(pixmap);
  c.rect = dst;
}

void Present(const SDL_FRect& box) {
  // The probe runs on every present, recording or not.
  ProbeFirstFrame();
  if (!g_into) return;
  Command& c = g_into->commands.emplace_back();
  c.kind = Command::kPresent;
  c.box = box;
  // The size after the push, so each frame ends with its own present.
  g_into->frameEnds.push_back(g_into->commands.size());
}

}  // namespace hooks

}  // namespace drawrec
