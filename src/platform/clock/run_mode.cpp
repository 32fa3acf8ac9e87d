// The headless switch.
#include "platform/clock/run_mode.h"

namespace {

// Set once by SwitchToHeadless; nothing here clears it.
bool g_headless = false;
bool g_dummyVideo = false;
run_mode::PixelSkip g_pixelSkip = nullptr;

}  // namespace

namespace headless {

bool Enabled() { return g_headless; }
bool DummyVideo() { return g_dummyVideo; }
// False while no pixel-skip hook is set.
bool SkippingPixels() { return g_pixelSkip && g_pixelSkip(); }

}  // namespace headless

namespace run_mode {

void SwitchToHeadless(bool keepDisplay) {
  g_headless = true;
  // Video is dummy unless the display is kept.
  g_dummyVideo = !keepDisplay;
}

PixelSkip SetPixelSkip(PixelSkip skip) {
  // The replaced hook is returned to the caller.
  const PixelSkip before = g_pixelSkip;
  g_pixelSkip = skip;
  return before;
}

}  // namespace run_mode
