// The clock: the milliseconds the game times itself by, real or, in a headless run, virtual; the
// wall clock; and the frames shown.
#pragma once
#include <cstdint>

// A 32-bit millisecond clock that never starts near 0. Differences: ElapsedMs. In headless runs
// it reads the virtual clock, which only Flip, Delay, the tests and a step per reading move.
int32_t MilliSecs();
// later - earlier, taken as unsigned 32-bit and read as signed 32-bit.
inline int32_t ElapsedMs(int32_t later, int32_t earlier) {
  return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}
// The reading `ms` milliseconds before `reading`, wrapped like the clock: a clock moved on by a
// pause, or set back by a saved elapsed time.
inline int32_t ClockBefore(int32_t reading, int32_t ms) { return ElapsedMs(reading, ms); }
// Wall-clock milliseconds, different on every run (for seeding).
int64_t WallClockMs();
// Sleeps (real time; in headless runs it advances the virtual clock instead).
void Delay(int32_t ms);

// Frames shown so far: Flip calls since the process started (in headless runs, since
// headless::Enable or headless::Restart).
int FramesShown();
// Called by Flip once it has shown a frame: counts it, moves a headless run's virtual clock on
// by the frame's 16, 17 or 17 ms, then calls the frame's end hook with the milliseconds moved
// (0 outside headless runs).
void CountFrameShown();
// What a headless run does at each frame's end (headless/headless.cpp sets it as it starts);
// returns the hook it replaces.
using FrameEndHook = void (*)(int32_t movedMs);
FrameEndHook SetFrameEndHook(FrameEndHook end);

// The virtual clock of headless runs (headless/headless.h moves it for the tests).
namespace virtual_clock {

// The virtual clock, the frame count and the step per reading as a headless run starts them.
void Start();
void Advance(int32_t ms);
// Makes every MilliSecs reading move the virtual clock on by `ms` afterwards (0: readings within
// a frame agree).
void SetStepPerRead(int32_t ms);

}  // namespace virtual_clock
