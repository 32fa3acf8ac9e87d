// What the game reads of a process from /proc: the stat line's fields after a name that may hold
// anything, and the state of a thread that works against one that waits.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/common/process_state.h"

namespace {

using task_state::StatFieldsAfterName;

TEST(ProcessState, TheFieldsFollowTheNamesLastParenthesis) {
  const struct {
    const char* stat;
    const char* fields;
  } cases[] = {
      {"12 (mirethorn) S 1 12", " S 1 12"},
      {"12 (a) R (b) S 1 12", " S 1 12"},  // a name that looks like fields and a name
      {"12 (x)) R 7", " R 7"},
      {"12 (no end", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StatFieldsAfterName(c.stat), c.fields) << c.stat;
}

TEST(ProcessState, AThreadThatWorksIsRunnableAndOneThatSleepsIsNot) {
  std::atomic<long> tid{0};
  std::atomic<bool> work{true}, stop{false};
  std::thread thread([&] {
    tid = static_cast<long>(syscall(SYS_gettid));
    while (!stop.load()) {
      if (!work.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  while (tid.load() == 0) std::this_thread::yield();
  const std::string folder = "/proc/self/task/" + std::to_string(tid.load());
  EXPECT_TRUE(task_state::TaskRunnable(folder));
  work = false;
  // Asleep most of the time: seen asleep at least once in a second's looks.
  bool seenAsleep = false;
  for (int look = 0; look < 200 && !seenAsleep; ++look) {
    seenAsleep = !task_state::TaskRunnable(folder);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(seenAsleep);
  // Its time is told once it has left a processor, as it has by now.
  int64_t ran = 0, queued = 0;
  EXPECT_TRUE(task_state::TaskRanAndQueuedNs(folder, ran, queued));
  EXPECT_GT(ran, 0);
  stop = true;
  thread.join();
  EXPECT_FALSE(task_state::TaskRunnable("/proc/self/task/0"));
  EXPECT_FALSE(task_state::TaskRanAndQueuedNs("/proc/self/task/0", ran, queued));
}

}  // namespace
