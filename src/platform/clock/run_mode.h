// Whether this run is headless, as every room of the platform asks it: the switch that
// headless::Enable throws (platform/headless/headless.h), whether the drawing goes to the dummy
// video driver, and whether the frame being drawn leaves its pixels alone.
#pragma once

namespace headless {

// True once headless::Enable has run.
bool Enabled();
// True while headless drawing goes to the dummy video driver (headless, the display not kept).
bool DummyVideo();
// True while the frame being drawn leaves its pixels alone (sparse drawing).
bool SkippingPixels();

}  // namespace headless

namespace run_mode {

// Called by headless::Enable: the run is headless from here on, its drawing on the dummy video
// driver unless `keepDisplay`.
void SwitchToHeadless(bool keepDisplay);
// Answers SkippingPixels in headless runs (headless/headless.cpp sets it as it starts; null:
// every frame is drawn); returns the hook it replaces.
using PixelSkip = bool (*)();
PixelSkip SetPixelSkip(PixelSkip skip);

}  // namespace run_mode
