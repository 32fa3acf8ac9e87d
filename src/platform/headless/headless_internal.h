// What the headless runs' source offers the rest of the platform: whether the run is headless,
// the frame's end, the virtual clock, the input script and the record of message boxes.
#pragma once
#include <cstdint>

#include "platform/common/text.h"

namespace platform_internal {

// True in headless runs (tests, the screenshot runner): the frames are not paced, nothing waits
// on a device.
bool Headless();
// Called by Flip after presenting: advances the virtual clock, counts the frame, runs the
// frame callback, enforces the frame cap.
void AfterFlip();

}  // namespace platform_internal

namespace platform_core {

// headless.cpp, for system.cpp
int32_t VirtualClock();
void AdvanceVirtualClock(int32_t ms);
void RunInputScript(int frame);
void RecordMessageBox(const String& text, bool serious);

}  // namespace platform_core
