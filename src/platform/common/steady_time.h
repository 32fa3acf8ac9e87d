// Real time from the system's steady clock, for bounds and waits that must hold in headless runs
// too, where MilliSecs is the virtual clock; never set back, never read as a date.
#pragma once
#include <chrono>
#include <cstdint>

inline int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
