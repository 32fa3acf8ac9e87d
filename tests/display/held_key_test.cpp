// The keys of the tests' X servers never repeat: a key that a test sends through X types one
// letter, however late its release comes on a busy machine (a test's process, or xdotool, kept
// waiting for a processor while the key is down). With the X server's repeat, a name typed
// "ann" was saved as "aann".
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "support/virtual_display.h"
#include "x_desktop.h"

namespace {

// Held well past the X server's usual delay before a repeat (660 ms) and many of its
// intervals (40 ms): a server that repeats gets a press each interval after the delay.
constexpr int kHeldMs = 1500;

TEST(HeldKey, AKeyHeldPastTheRepeatDelayTypesOneLetter) {
  if (!x_desktop::Installed("Xvfb") || !x_desktop::Installed("xdotool"))
    GTEST_SKIP() << "needs Xvfb and xdotool";
  test_support::VirtualDisplay display(320, 240);
  ASSERT_TRUE(display.Running()) << display.Error();
  setenv("DISPLAY", display.Name().c_str(), 1);
  for (const char* key : {"a", "Return"}) {
    EXPECT_EQ(x_desktop::PressesOfAKeyHeld(display.Name(), key, kHeldMs), 1)
        << "the key " << key << " held " << kHeldMs << " ms";
  }
}

}  // namespace
