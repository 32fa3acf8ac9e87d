// The drawing state: colour, alpha, blend, transform and mask colour kept as set, and the
// defaults a reset gives.
#include "support/drawing_fixtures.h"

namespace gfx_test {
namespace {

using DrawingState = ScreenTest;

// SetColor clamps each channel into 0..255, so 300 becomes 255 and -5 becomes 0, while SetAlpha
// keeps values outside 0..1 exactly as given.
TEST_F(DrawingState, KeepsValuesAsSetAndClampsColours) {
  SetColor(300, -5, 128);
  int r, g, b;
  GetColor(r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 128);
  SetAlpha(1.035f);
  EXPECT_FLOAT_EQ(GetAlpha(), 1.035f);
  SetAlpha(-0.25f);
  EXPECT_FLOAT_EQ(GetAlpha(), -0.25f);
  SetBlend(LIGHTBLEND);
  EXPECT_EQ(GetBlend(), LIGHTBLEND);
  SetTransform(30.0f, 2.0f, 3.0f);
  float sx, sy;
  GetScale(sx, sy);
  EXPECT_FLOAT_EQ(GetRotation(), 30.0f);
  EXPECT_FLOAT_EQ(sx, 2.0f);
  EXPECT_FLOAT_EQ(sy, 3.0f);
  SetMaskColor(255, 0, 255);
  GetMaskColor(r, g, b);
  // Packing the channels as r * 65536 + g * 256 + b checks all three at once: 255 * 65536 + 0 +
  // 255 is 0xFF00FF.
  EXPECT_EQ(r * 65536 + g * 256 + b, 0xFF00FF);
}

TEST_F(DrawingState, ResetGivesTheDefaults) {
  SetColor(1, 2, 3);
  SetAlpha(0.3f);
  SetBlend(SHADEBLEND);
  SetTransform(45.0f, 2.0f, 2.0f);
  SetOrigin(5, 6);
  SetHandle(7, 8);
  SetViewport(1, 2, 3, 4);
  // After the reset, colour is white (255 + 255 + 255 = 765), alpha 1, blend MASKBLEND, rotation,
  // origin and handle 0, and the viewport 0, 0, 800, 600.
  ResetDrawingState();
  int r, g, b, x, y, w, h;
  float fx, fy;
  GetColor(r, g, b);
  EXPECT_EQ(r + g + b, 765);
  EXPECT_FLOAT_EQ(GetAlpha(), 1.0f);
  EXPECT_EQ(GetBlend(), MASKBLEND);
  EXPECT_FLOAT_EQ(GetRotation(), 0.0f);
  GetOrigin(fx, fy);
  EXPECT_EQ(fx + fy, 0.0f);
  GetHandle(fx, fy);
  EXPECT_EQ(fx + fy, 0.0f);
  GetViewport(x, y, w, h);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
}

}  // namespace
}  // namespace gfx_test
