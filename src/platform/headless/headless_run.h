// What a headless run offers the other rooms of the platform, which stand it in for the system:
// the frame's end, the virtual clock for the system's clock, the input script for the system's
// events, and the record of message boxes for the boxes. (Whether the run is headless:
// headless::Enabled, headless.h.)
#pragma once
#include <cstdint>

#include "platform/common/text.h"

namespace platform_internal {

// Called by Flip after presenting: advances the virtual clock, counts the frame, runs the
// frame callback, enforces the frame cap.
void AfterFlip();

}  // namespace platform_internal

namespace platform_core {

// The clock's reading and Delay in headless runs (process/system.cpp).
int32_t VirtualClock();
void AdvanceVirtualClock(int32_t ms);
// PollSystem in headless runs: the script's events due by `frame` are fed to the input.
void RunInputScript(int frame);
// Notify in headless runs: the box is recorded instead of shown (headless::MessageBoxes).
void RecordMessageBox(const String& text, bool serious);

}  // namespace platform_core
