/*
 * Tests how SetGraphicsMode opens the game's screen in headless runs, where screen mode 1 asks for
 * full screen and the other tested values ask for a window. The fixture gives each test fresh
 * options and clears gfxDriverSet, so the next call acts as the first one at start-up: it selects
 * a driver and searches the mode list, while later calls keep the driver. Headless counters
 * (GraphicsCalls, DriverSelections) and injected failures or mode lists show how many attempts
 * were made and what the options hold afterwards. A screen that cannot open at all ends the
 * program with a message.
 */
#include <gtest/gtest.h>

#include <vector>

#include "services/graphics_mode.h"
#include "services/options.h"
#include "platform/common/errors.h"
#include "platform/headless/headless.h"
#include "platform/process/system.h"
#include "platform/video/graphics.h"

namespace {
class ScreenMode : public testing::Test {
 protected:
  // With gfxDriverSet cleared, the next SetGraphicsMode behaves as the first call at start-up.
  void SetUp() override {
    options = std::make_shared<TOptions>();
    gfxDriverSet = 0;
  }
  // Returns -1 when no screen is open, 0 for a window, and otherwise the bit depth of the full
  // screen.
  static int OpenDepth() {
    GraphicsPtr g = CurrentGraphics();
    return g ? g->depth : -1;
  }
};
}  // namespace

TEST_F(ScreenMode, OpensTheScreenHeadless) {
  options->screenMode = 1;
  EXPECT_EQ(SetGraphicsMode(options->screenMode, 800, 600, 32), 0);
  ASSERT_TRUE(CurrentGraphics());
  EXPECT_EQ(GraphicsWidth(), 800);
  EXPECT_EQ(GraphicsHeight(), 600);
  // The desktop's own mode, with the picture scaled, is always listed as 800 x 600 x 32.
  EXPECT_EQ(OpenDepth(), 32);
  EXPECT_EQ(CurrentGraphics()->hertz, 60);
  EXPECT_EQ(options->screenMode, 1);
  EXPECT_EQ(gfxDriverSet, 1);
  EXPECT_EQ(GetGraphicsDriver(), GLDriver2D());
  EXPECT_EQ(headless::DriverSelections(), 1);
  EXPECT_EQ(headless::GraphicsCalls(), 1);
}

TEST_F(ScreenMode, FirstCallSearchesTheModeListForFullScreen) {
  struct Case {
    const char* name;
    std::vector<GraphicsMode> modes;
    int depth;            // of the screen that opens; 0: a window
    int screenModeAfter;  // the options' screen mode afterwards
    int driverSelections;
  };
  // At 32 bits the refresh rates do not change the result. Without 32 bits, 16 is accepted, and 24
  // is taken over 8. A 15-bit mode alone, a 600x800 mode or an empty list gives a window. In that
  // case the options are set to 2 and a second driver selection is made.
  const Case cases[] = {
      {"800x600 at 32 bits, several refresh rates",
       {{640, 480, 32, 60}, {800, 600, 32, 75}, {800, 600, 32, 60}, {800, 600, 32, 85}}, 32, 1, 1},
      {"800x600 only at 16 bits", {{800, 600, 16, 60}, {1024, 768, 32, 60}}, 16, 1, 1},
      {"800x600 at 24 and 8 bits", {{800, 600, 8, 60}, {800, 600, 24, 60}}, 24, 1, 1},
      {"800x600 only at 15 bits", {{800, 600, 15, 60}}, 0, 2, 2},
      {"no 800x600 mode", {{1024, 768, 32, 60}, {600, 800, 32, 60}}, 0, 2, 2},
      {"no modes at all", {}, 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gfxDriverSet = 0;
    options->screenMode = 1;
    headless::SetModeList(c.modes);
    // The counters are not reset between cases, so they are read before each call. Every case
    // expects exactly one graphics call.
    const int calls = headless::GraphicsCalls();
    const int selections = headless::DriverSelections();
    SetGraphicsMode(1, 800, 600, 32);
    EXPECT_EQ(OpenDepth(), c.depth);
    EXPECT_EQ(options->screenMode, c.screenModeAfter);
    EXPECT_EQ(headless::GraphicsCalls() - calls, 1);
    EXPECT_EQ(headless::DriverSelections() - selections, c.driverSelections);
  }
}

TEST_F(ScreenMode, AnyModeButOneOpensAWindow) {
  for (int mode : {0, 2, 5, -1}) {
    gfxDriverSet = 0;
    options->screenMode = mode;
    const int calls = headless::GraphicsCalls();
    SetGraphicsMode(mode, 800, 600, 32);
    EXPECT_EQ(OpenDepth(), 0) << mode;
    EXPECT_EQ(headless::GraphicsCalls() - calls, 1) << mode;
    EXPECT_EQ(options->screenMode, mode);
  }
}

TEST_F(ScreenMode, FullScreenIsTriedTwiceBeforeGivingUp) {
  options->screenMode = 1;
  // Only the first attempt fails, so the second full-screen attempt opens at 32 bits after two
  // graphics calls.
  headless::FailGraphics(1);
  SetGraphicsMode(1, 800, 600, 32);
  EXPECT_EQ(OpenDepth(), 32);
  EXPECT_EQ(headless::GraphicsCalls(), 2);
  EXPECT_EQ(options->screenMode, 1);

  // Both attempts failing at start-up: a window, and the options ask for one from now on.
  gfxDriverSet = 0;
  headless::FailGraphics(2);
  SetGraphicsMode(1, 800, 600, 32);
  EXPECT_EQ(OpenDepth(), 0);
  EXPECT_EQ(options->screenMode, 2);
}

TEST_F(ScreenMode, FindGfxModeWithoutADriverToSelectOpensNothing) {
  // Without a driver, FindGfxMode returns 0 and makes no graphics call in either mode. With the GL
  // driver, mode 0 opens a window.
  EXPECT_EQ(FindGfxMode(1, nullptr, 800, 600, 1), 0);
  EXPECT_EQ(FindGfxMode(0, nullptr, 800, 600, 1), 0);
  EXPECT_EQ(headless::GraphicsCalls(), 0);
  EXPECT_EQ(FindGfxMode(0, GLDriver2D(), 800, 600, 1), 1);
  EXPECT_EQ(OpenDepth(), 0);
}

TEST_F(ScreenMode, LaterSwitchesKeepTheDriverAndTheOptions) {
  SetGraphicsMode(0, 800, 600, 32);
  ASSERT_EQ(OpenDepth(), 0);
  // The selection count taken here is checked at the end: later switches must never select a
  // driver again.
  const int selections = headless::DriverSelections();

  // To full screen and back again.
  options->screenMode = 1;
  SetGraphicsMode(1, 800, 600, 32);
  EXPECT_EQ(OpenDepth(), 32);
  options->screenMode = 0;
  SetGraphicsMode(2, 800, 600, 32);
  EXPECT_EQ(OpenDepth(), 0);

  // A desktop without the mode: the window stays and the options keep what the caller set.
  headless::SetModeList({{1024, 768, 32, 60}});
  options->screenMode = 1;
  const int calls = headless::GraphicsCalls();
  SetGraphicsMode(1, 800, 600, 32);
  EXPECT_EQ(OpenDepth(), 0);
  // No graphics call is made at all: the missing 800x600 mode is found in the list before any
  // attempt, so the open window stays.
  EXPECT_EQ(headless::GraphicsCalls(), calls);
  EXPECT_EQ(options->screenMode, 1);
  EXPECT_EQ(headless::DriverSelections(), selections);
}

TEST_F(ScreenMode, FailedSwitchToFullScreenReopensThePreviousScreen) {
  SetGraphicsMode(0, 800, 600, 32);
  ASSERT_EQ(OpenDepth(), 0);
  options->screenMode = 1;
  // Both full-screen attempts fail. The window that was open comes back at 800 wide, no message
  // box is shown, and the options keep 1.
  headless::FailGraphics(2);
  SetGraphicsMode(1, 800, 600, 32);
  ASSERT_TRUE(CurrentGraphics());
  EXPECT_EQ(OpenDepth(), 0);
  EXPECT_EQ(GraphicsWidth(), 800);
  EXPECT_EQ(options->screenMode, 1);
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(ScreenMode, NoWindowAtAllShowsAMessageAndEndsTheProgram) {
  bool hookRan = false;
  OnEnd([&hookRan] { hookRan = true; });
  options->screenMode = 0;
  // One failed window attempt is enough. The end hooks run and the program ends with status 255.
  headless::FailGraphics(1);
  try {
    SetGraphicsMode(0, 800, 600, 32);
    FAIL() << "the program should have ended";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.status(), 255);
  }
  EXPECT_TRUE(hookRan);
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text, u"Graphics initiation error! The game will close.");
  EXPECT_FALSE(headless::MessageBoxes()[0].serious);
}
