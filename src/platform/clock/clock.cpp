// The clock, real or virtual, and the count of the frames shown.
#include "platform/clock/clock.h"

#include <time.h>

#include <cerrno>
#include <chrono>

#include "platform/clock/run_mode.h"

namespace {

// Readings start far from 0, so that 0 can mean "never".
constexpr uint32_t kClockStart = 0x40000000u;
// A headless run's frames, in turn: 60 a second.
constexpr int32_t kFrameSteps[3] = {16, 17, 17};

uint32_t g_virtualClock = kClockStart;
int32_t g_stepPerRead = 0;  // ms the virtual clock moves on after each reading; 0: only Flip
int g_frames = 0;
FrameEndHook g_frameEnd = nullptr;

}  // namespace

int32_t MilliSecs() {
  if (headless::Enabled()) {
    const auto reading = static_cast<int32_t>(g_virtualClock);
    g_virtualClock += static_cast<uint32_t>(g_stepPerRead);
    return reading;
  }
  static const auto start = std::chrono::steady_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start)
                .count();
  return static_cast<int32_t>(kClockStart + static_cast<uint32_t>(ms));
}

int64_t WallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void Delay(int32_t ms) {
  if (ms <= 0) return;
  if (headless::Enabled()) {
    virtual_clock::Advance(ms);
    return;
  }
  struct timespec ts;
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

int FramesShown() { return g_frames; }

void CountFrameShown() {
  const int shown = g_frames++;
  int32_t moved = 0;
  if (headless::Enabled()) {
    moved = kFrameSteps[shown % 3];
    virtual_clock::Advance(moved);
  }
  if (g_frameEnd) g_frameEnd(moved);
}

FrameEndHook SetFrameEndHook(FrameEndHook end) {
  const FrameEndHook before = g_frameEnd;
  g_frameEnd = end;
  return before;
}

namespace virtual_clock {

void Start() {
  g_virtualClock = kClockStart;
  g_stepPerRead = 0;
  g_frames = 0;
}

void Advance(int32_t ms) { g_virtualClock += static_cast<uint32_t>(ms); }

void SetStepPerRead(int32_t ms) { g_stepPerRead = ms; }

}  // namespace virtual_clock
