// The bound of a test's wait on other processes, in what load does not change: a process that
// blocks reaches it at the clock's pace and one that spins by its processor time, however busy
// the machine; one that only waits for its turns on a busy processor does not reach it. And the
// report of how long the test's processes waited for a processor.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/process_time.h"
#include "support/processor_waits.h"

namespace {

double Now() { return test_support::ProcessorWaitWatch::Now(); }

// The first processor this process may run on, alone.
cpu_set_t OneProcessor() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  int cpu = 0;
  while (cpu < CPU_SETSIZE - 1 && !CPU_ISSET(cpu, &allowed)) ++cpu;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  return one;
}

// Threads of this process, each ready to run all the while, on the one processor of `one`, for
// as long as this lives: beside them a thread there gets a share of that processor, and waits
// for it the rest of the time.
class BusyProcessor {
 public:
  BusyProcessor(int threads, cpu_set_t one) {
    for (int i = 0; i < threads; ++i)
      busy_.emplace_back([this, one] {
        sched_setaffinity(0, sizeof one, &one);
        while (!done_.load(std::memory_order_relaxed)) {
        }
      });
  }
  ~BusyProcessor() {
    done_ = true;
    for (std::thread& t : busy_) t.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::vector<std::thread> busy_;
};

// A child that blocks for good, or spins, on the processor of `one`.
pid_t Child(bool spins, cpu_set_t one) {
  const pid_t pid = fork();
  if (pid == 0) {
    sched_setaffinity(0, sizeof one, &one);
    if (!spins) pause();
    volatile unsigned long n = 0;
    for (;;) n = n + 1;
  }
  return pid;
}

void Stop(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Each case: the child, how many busy threads share its processor, the bound, and by when (by
// the clock) the deadline may and must be over: a blocked child's at its own seconds, beside
// busy threads as well; a spinning child's by its processor time, which it burns in its turns;
// a spinning child starved of its processor never by its own time, which its turns make scarce.
TEST(ProcessorWaits, ADeadlineIsOverForABlockedOrSpinningProcessWhateverTheLoadNeverForWaitingItsTurn) {
  const struct {
    const char* what;
    bool spins;
    int busy;
    double ownSeconds, cpuSeconds;
    double notBefore, over;  // by the clock, in seconds; `over` 0: not within `notBefore`
  } cases[] = {
      {"a blocked child", false, 0, 0.5, 100, 0.5, 20},
      {"a blocked child beside eight busy threads", false, 8, 0.5, 100, 0.5, 20},
      {"a spinning child beside eight busy threads, by its processor time", true, 8, 100, 0.2, 0,
       60},
      {"a spinning child beside eight busy threads, by its own time", true, 8, 0.6, 100, 1.5, 0},
  };
  const cpu_set_t one = OneProcessor();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BusyProcessor busy(c.busy, one);
    const pid_t child = Child(c.spins, one);
    ASSERT_GT(child, 0);
    const double start = Now();
    const double cpuBefore = CpuSeconds(child);
    test_support::Deadline deadline({child}, c.ownSeconds, c.cpuSeconds);
    const double until = c.over > 0 ? c.over : c.notBefore;
    double overAt = -1;
    while (Now() - start < until) {
      if (deadline.Over()) {
        overAt = Now() - start;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double used = CpuSeconds(child) - cpuBefore;
    Stop(child);
    if (c.over == 0) {
      EXPECT_EQ(overAt, -1) << "over after " << overAt << " s, the child having used " << used
                            << " s of processor time";
      continue;
    }
    ASSERT_GE(overAt, 0) << "not over within " << c.over << " s";
    EXPECT_GE(overAt, c.notBefore);
    // Processor time is counted in ticks of 10 ms.
    if (c.spins) {
      EXPECT_GE(used, c.cpuSeconds - 0.02);
    }
  }
}

// A thread at the lowest priority (SCHED_IDLE) beside a busy one on its processor waits a second
// or more between its turns, and the kernel credits each wait only as the turn comes, the whole
// of it at once. Watched in short stretches, many of which begin in such a wait: the waits
// counted in a stretch are at most its time. The stretches go on until a wait credited in one
// was longer than the stretch: the thread's next turn, which on a machine as busy as a load of a
// hundred on eight processors comes some ten seconds later.
TEST(ProcessorWaits, AWaitCreditedAsTheTurnComesCountsOnlyTheTimeWatched) {
  const cpu_set_t one = OneProcessor();
  int told[2];
  ASSERT_EQ(pipe(told), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    sched_setaffinity(0, sizeof one, &one);
    std::thread starved([&] {
      const sched_param lowest{};
      sched_setscheduler(0, SCHED_IDLE, &lowest);
      const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
      if (write(told[1], &tid, sizeof tid) != sizeof tid) _exit(1);
      volatile unsigned long n = 0;
      for (;;) n = n + 1;
    });
    volatile unsigned long n = 0;
    for (;;) n = n + 1;
  }
  ASSERT_GT(child, 0);
  close(told[1]);
  pid_t tid = 0;
  const bool toldTid = read(told[0], &tid, sizeof tid) == sizeof tid;
  close(told[0]);
  const std::string schedstat =
      "/proc/" + std::to_string(child) + "/task/" + std::to_string(tid) + "/schedstat";
  // Every way out of the watch stops the child first.
  bool looked = toldTid;
  int longer = 0, stretches = 0;
  const double begin = Now();
  while (looked && longer == 0 && Now() - begin < 120) {
    // What the thread is credited in the stretch is read within the deadline's own looks.
    const double start = Now();
    test_support::Deadline deadline({child}, 1000, 1000);
    long long before = 0, after = 0;
    looked = QueueWaitNs(schedstat, before);
    while (looked && Now() - start < 0.3) {
      deadline.WaitedSeconds();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    looked = looked && QueueWaitNs(schedstat, after);
    if (!looked) break;
    const double waited = deadline.WaitedSeconds();
    const double elapsed = Now() - start;
    ++stretches;
    const double credited = static_cast<double>(after - before) / 1e9;
    EXPECT_LE(waited, elapsed) << "stretch " << stretches << " of " << elapsed
                               << " s, the thread credited " << credited << " s of waits in it";
    if (credited > elapsed) ++longer;
  }
  Stop(child);
  ASSERT_TRUE(toldTid) << "the child did not tell its starved thread";
  ASSERT_TRUE(looked) << "the starved thread's statistics could not be read: " << schedstat;
  EXPECT_EQ(longer, 1) << "in " << stretches << " stretches of 0.3 s, no wait credited in one was "
                       << "longer than the stretch";
}

// The report tells the share of the worst stretch during which the test's threads waited for a
// processor: eight of them on one processor wait seven eighths of the time.
TEST(ProcessorWaits, TheReportTellsHowLongTheTestsThreadsWaitedForAProcessor) {
  testing::internal::CaptureStdout();
  {
    test_support::ProcessorWaitReport report;
    BusyProcessor busy(8, OneProcessor());
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  }
  const std::string told = testing::internal::GetCapturedStdout();
  int worst = -1;
  ASSERT_EQ(std::sscanf(told.c_str(), "the test's processes waited for a processor %d%%", &worst),
            1)
      << told;
  EXPECT_GE(worst, 50) << told;
}

}  // namespace
