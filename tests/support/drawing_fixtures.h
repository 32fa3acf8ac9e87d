// Helpers for the drawing tests: an open screen, small images made in code, colour checks.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/video/drawing/draw_recorder.h"
#include "platform/video/graphics.h"
#include "platform/video/pictures/pixmap.h"
#include "platform/video/window/game_window.h"
#include "support/game_fixtures.h"
#include "support/test_support.h"

namespace gfx_test {

inline uint32_t Argb(int a, int r, int g, int b) {
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
         (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}
inline uint32_t Opaque(int r, int g, int b) { return Argb(255, r, g, b); }

inline std::string Describe(uint32_t argb) {
  return "(" + std::to_string((argb >> 16) & 255) + ", " + std::to_string((argb >> 8) & 255) + ", " +
         std::to_string(argb & 255) + ")";
}

// The colour channels of `actual` each within `tolerance` of the expected ones.
inline ::testing::AssertionResult ColorNear(uint32_t actual, int r, int g, int b, int tolerance = 2) {
  int ar = (actual >> 16) & 255, ag = (actual >> 8) & 255, ab = actual & 255;
  if (std::abs(ar - r) <= tolerance && std::abs(ag - g) <= tolerance && std::abs(ab - b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got " << Describe(actual) << ", expected (" << r << ", " << g
                                       << ", " << b << ")";
}

// The 800 x 600 back buffer as it is, alpha and all (a capture makes every pixel opaque).
inline std::vector<uint32_t> BackBufferAsItIs() {
  std::vector<uint32_t> pixels(800 * 600);
  EXPECT_EQ(SDL_RenderReadPixels(game_window::Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                 pixels.data(), 800 * 4),
            0);
  return pixels;
}

// The pixels of the back buffer (the game's drawing of the recorded frame, just shown) that
// differ from SDL's own drawing of it, which the replay leaves.
inline int DifferingFromSdl(const drawrec::Recording& recording) {
  const std::vector<uint32_t> drawn = BackBufferAsItIs();
  ResetDrawingState();
  drawrec::Replay(recording, 0, false);
  const std::vector<uint32_t> bySdl = BackBufferAsItIs();
  int differing = 0;
  for (size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != bySdl[i];
  return differing;
}

// A picture of one colour.
inline PixmapPtr SolidPixmap(int w, int h, uint32_t argb, int format = PF_BGRA8888) {
  PixmapPtr p = CreatePixmap(w, h, format);
  ClearPixels(p, argb);
  return p;
}

inline ImagePtr SolidImage(int w, int h, uint32_t argb, int flags = 0) {
  return LoadImage(SolidPixmap(w, h, argb), flags);
}

inline std::string HomeFile(const std::string& name) { return test_support::TempHome() + "/" + name; }

inline void WriteBytesTo(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A JPEG of w x h pixels, every pixel (r, g, b), written with libjpeg.
inline void WriteJpeg(const std::string& path, int w, int h, int r, int g, int b) {
  WriteBytesTo(path, test_support::JpegBytes(w, h, Argb(255, r, g, b)));
}

// Opens the 800 x 600 window with a fresh drawing state and a black back buffer.
inline void OpenScreen() {
  ASSERT_TRUE(Graphics(800, 600, 0, 60, 0));
  ResetDrawingState();
  SetClsColor(0, 0, 0);
  Cls();
}

// A test with the 800 x 600 screen open, the drawing state fresh and the back buffer black.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenScreen(); }
  void TearDown() override { EndGraphics(); }

  // Reads the back buffer once; At() then looks at the capture.
  void Capture() { shot_ = headless::CaptureBackBuffer(); }
  uint32_t At(int x, int y) const { return ReadPixel(shot_, x, y); }
  uint32_t Now(int x, int y) {
    Capture();
    return At(x, y);
  }

  PixmapPtr shot_;
};

}  // namespace gfx_test
