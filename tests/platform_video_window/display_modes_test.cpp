// The display modes listed and the graphics driver chosen for the screen.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/video/graphics.h"

namespace {

// True when any listed mode matches the width, height and depth; the refresh rate is ignored, so
// both 16-bit 800x600 entries would match alike.
bool Lists(int w, int h, int d) {
  for (int i = 0; i < CountGraphicsModes(); ++i) {
    int mw, mh, md, hz;
    GetGraphicsMode(i, mw, mh, md, hz);
    if (mw == w && mh == h && md == d) return true;
  }
  return false;
}

TEST(DisplayModes, ListHolds800By600At32BitsAndCanBeReplaced) {
  EXPECT_TRUE(Lists(800, 600, 32));
  headless::SetModeList({{800, 600, 16, 60}, {800, 600, 16, 75}, {640, 480, 32, 60}});
  EXPECT_EQ(CountGraphicsModes(), 3);
  int w, h, d, hz;
  GetGraphicsMode(1, w, h, d, hz);
  // Width and height checked at once: 800 and 600 give 8000600.
  EXPECT_EQ(w * 10000 + h, 8000600);
  EXPECT_EQ(d, 16);
  EXPECT_EQ(hz, 75);
  EXPECT_FALSE(Lists(800, 600, 32));
  // With three modes, index 3 leaves all four outputs zero, so their sum is 0.
  GetGraphicsMode(3, w, h, d, hz);  // past the end
  EXPECT_EQ(w + h + d + hz, 0);
  headless::SetModeList({});
  EXPECT_EQ(CountGraphicsModes(), 0);
  // Restores the default list, bringing 800x600 at 32 bits back.
  headless::ResetModeList();
  EXPECT_TRUE(Lists(800, 600, 32));
}

TEST(DisplayModes, OneGlDriverWhoseDefaultFlagsJoinEveryScreen) {
  GraphicsDriverPtr a = GLDriver2D();
  EXPECT_EQ(a, GLDriver2D());
  EXPECT_TRUE(a->IsGL());
  EXPECT_EQ(GetGraphicsDriver(), a) << "the GL driver is current from the start";
  int before = headless::DriverSelections();
  // Each call counts as a selection, even one repeating the same driver and flags: two calls, two
  // more.
  SetGraphicsDriver(a, 2);
  SetGraphicsDriver(a, 2);
  EXPECT_EQ(headless::DriverSelections(), before + 2);
  GraphicsPtr g = Graphics(800, 600, 0, 60, 0);
  ASSERT_TRUE(g);
  // The flags given to SetGraphicsDriver appear on a screen opened afterwards.
  EXPECT_EQ(g->flags, 2);
}

}  // namespace
