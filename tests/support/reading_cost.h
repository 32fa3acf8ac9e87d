// What the tests of a reader's cost share: the files of every shape at a reader's size bound, and
// the bound on the processor time and memory a read takes.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>

#include "support/game_fixtures.h"
#include "support/process_time.h"
#include "support/sanitized_build.h"

namespace test_support {

constexpr size_t kMegabyte = size_t{1} << 20;

// The processor time of this thread, the main one, which does the reading.
inline double ThreadSeconds() { return ::CpuSeconds(getpid(), true); }

// Under the sanitizers, which cost each allocation dear, an eighth of each file is read, for
// what they check; and their allocator holds freed blocks back, so the resident size tells
// nothing there.
inline size_t AtTheBound(size_t bound) { return Sanitized() ? bound / 8 : bound; }

// Groups 999 deep, one chain after another, the outermost named `entry` and a number, up to
// `size` bytes after `head`; with `inside`, a line in the innermost group of each.
inline std::string DeepGroups(std::string head, size_t size, const std::string& inside = "",
                              const std::string& entry = "Score") {
  std::string chain;
  for (int i = 1; i < 999; ++i) chain += "a{";
  chain += inside + std::string(999, '}') + "\n";
  for (int n = 0;; ++n) {
    const std::string group = entry + std::to_string(n) + "{" + chain;
    if (head.size() + group.size() > size) return head;
    head += group;
  }
}

// `head`, then `line` as often as fits with `tail` within `size` bytes (a `tail` of at most two).
inline std::string RepeatedLines(std::string head, size_t size, const std::string& line,
                                 const char* tail) {
  while (head.size() + line.size() + 2 <= size) head += line;
  return head + tail;
}

// Runs `read`, which must take no more than `seconds` of this thread's processor time nor
// `megabytes` more resident memory at its peak than there was before it.
inline void ReadWithin(double seconds, double megabytes, const std::function<void()>& read) {
  BoundMemoryFromHere();
  const double before = PeakResidentMb();
  const double start = ThreadSeconds();
  const std::string out = Output(read);
  EXPECT_LT(ThreadSeconds() - start, seconds);
  if (!Sanitized()) {
    EXPECT_LT(PeakResidentMb() - before, megabytes);
  }
  // The keys missing are told within a few lines, however many.
  EXPECT_LT(std::count(out.begin(), out.end(), '\n'), 20) << out.substr(0, 400);
}

}  // namespace test_support
