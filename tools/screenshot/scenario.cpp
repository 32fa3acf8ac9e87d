// The scenario registry and the capture context of the screenshot runner.
#include "scenario.h"

#include <cstdio>
#include <utility>

#include "platform/headless/headless.h"
#include "platform/video/graphics.h"
#include "platform/video/drawing/image_font.h"
#include "support/board_game.h"
#include "toolkit/container.h"
#include "toolkit/spark.h"

namespace screenshot {

// Runs the shared scroll loader first, then adds this font under container id 4000.
void LoadScrollResources() {
  test_support::LoadScrollFontsAndSparks();
  data->Add(LoadImageFont("gfx/fonts/OldLondon.ttf", 28, SMOOTHFONT), 4000);
}

// Paints 150 stripes 4 pixels high, each bluer and lighter further down: the stripe at y = 300
// gets (28, 20, 78), the last at y = 596 gets (37, 25, 107).
void DrawDuskyBackdrop() {
  SetTransform(0, 1, 1);
  SetBlend(SOLIDBLEND);
  SetAlpha(1.0f);
  for (int y = 0; y < 600; y += 4) {
    SetColor(18 + y / 30, 14 + y / 50, 48 + y / 10);
    DrawRect(0, static_cast<float>(y), 800, 4);
  }
}

void DrawWholeScreen(const ImagePtr& picture) {
  SetBlend(SOLIDBLEND);
  SetColor(255, 255, 255);
  SetAlpha(1.0f);
  SetTransform(0, 1, 1);
  DrawImage(picture, 0, 0, 0);
}

// A function-local static, so Registrars built during other files' static initialisation find the
// map already made, whatever order those files start in.
std::map<std::string, Scenario>& Scenarios() {
  static std::map<std::string, Scenario> scenarios;
  return scenarios;
}

Registrar::Registrar(ScenarioFunction run, const char* name, const char* description) {
  // On a repeated name emplace keeps the first scenario; the second only gets the message.
  auto [it, added] = Scenarios().emplace(name, Scenario{description, run});
  if (!added) std::fprintf(stderr, "screenshot: scenario \"%s\" is defined twice\n", name);
}

Context::Context(std::string outDir) : outDir_(std::move(outDir)) {
  // One frame callback for the whole process: the destructor clears it, so Contexts must not
  // overlap.
  headless::SetFrameCallback([this](int frame) { frameShown(frame); });
}

Context::~Context() { headless::SetFrameCallback(nullptr); }

bool Context::capture(const std::string& name) {
  std::string path = outDir_ + "/" + name;
  if (!headless::CaptureBackBufferPNG(path)) {
    std::fprintf(stderr, "screenshot: could not write %s (is the screen open?)\n", path.c_str());
    failed_.push_back(name);
    return false;
  }
  written_.push_back(path);
  return true;
}

void Context::capture(int frame, const std::string& name) { pending_.emplace(frame, name); }

void Context::onFrame(std::function<void(int frame)> callback) { onFrame_ = std::move(callback); }

// Runs after each Flip. A pending shot for the next frame forces that frame to be drawn whole:
// capture(62, …) asks at frame 61. This frame's shots are taken and erased before onFrame_, which
// may throw to end the run.
void Context::frameShown(int frame) {
  // A frame to be shot is drawn whole even when the run leaves most frames' pixels alone.
  if (pending_.count(frame + 1) != 0) headless::DrawNextFrame();
  auto range = pending_.equal_range(frame);
  for (auto it = range.first; it != range.second; ++it) capture(it->second);
  pending_.erase(range.first, range.second);
  if (onFrame_) onFrame_(frame);
}

std::vector<std::string> Context::missing() const {
  std::vector<std::string> out = failed_;
  // Shots never reached keep their frame, as "last.png (frame 100)".
  for (const auto& [frame, name] : pending_) out.push_back(name + " (frame " + std::to_string(frame) + ")");
  return out;
}

}  // namespace screenshot
