// The bound of a test's wait on other processes, in what load does not change: a process that
// blocks or sleeps reaches it at the clock's pace, whatever its other threads wait for, and one
// that spins by its processor time, however busy the machine; one that only waits for its turns
// on a busy processor does not reach it, but for the bound's cap by the clock. And the report of
// how long the test's processes waited for a processor.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/fork_ready.h"
#include "support/process_fixtures.h"
#include "support/process_time.h"
#include "support/processor_waits.h"
#include "support/test_cap.h"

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

void Spin() {
  volatile unsigned long n = 0;
  for (;;) n = n + 1;
}

// What the main thread of a child does, and what a thread of its own beside it does.
enum class Main { kBlocks, kSleeps, kSpins };
enum class Beside { kNothing, kSpinsAtNice19, kSpinsInTheIdleClass };

// A child on the processor of `one`: its main thread blocks for good, sleeps (a second at a
// time), or spins; beside it, a thread of the child's spins at the lowest priorities, which on a
// busy processor wait seconds between their turns.
pid_t Child(Main main, Beside beside, cpu_set_t one) {
  const pid_t pid = fork();
  if (pid == 0) {
    sched_setaffinity(0, sizeof one, &one);
    if (beside != Beside::kNothing)
      std::thread([beside] {
        if (beside == Beside::kSpinsAtNice19) {
          setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
        } else {
          const sched_param lowest{};
          sched_setscheduler(0, SCHED_IDLE, &lowest);
        }
        Spin();
      }).detach();
    if (main == Main::kBlocks) pause();
    while (main == Main::kSleeps) sleep(1);
    Spin();
  }
  return pid;
}

void Stop(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Each case: the child, how many busy threads share its processor, the bound, and by when (by
// the clock) the deadline may and must be over: a blocked or sleeping child's at its own seconds,
// beside busy threads as well, and beside a thread of its own that waits its turn at the lowest
// priorities (whose waits excuse nothing); a spinning child's by its processor time, which it
// burns in its turns; a spinning child starved of its processor never by its own time, which its
// turns make scarce, but by the cap of the clock.
TEST(ProcessorWaits, ADeadlineIsOverForABlockedOrSpinningProcessWhateverTheLoadNeverForWaitingItsTurn) {
  // Its children allocate: forked by a process on one thread alone (see AloneInItsProcess).
  if (!app_test::AloneInItsProcess()) return;
  const struct {
    const char* what;
    Main main;
    Beside beside;
    int busy;
    double ownSeconds, cpuSeconds, clockSeconds;
    double notBefore, over;  // by the clock, in seconds; `over` 0: not within `notBefore`
  } cases[] = {
      {"a blocked child", Main::kBlocks, Beside::kNothing, 0, 0.5, 100, 1000, 0.5, 20},
      {"a blocked child beside eight busy threads", Main::kBlocks, Beside::kNothing, 8, 0.5, 100,
       1000, 0.5, 20},
      {"a blocked child beside a thread of its own at nice 19 and two busy threads",
       Main::kBlocks, Beside::kSpinsAtNice19, 2, 2, 100, 1000, 2, 3.5},
      {"a blocked child beside a thread of its own in the idle class and two busy threads",
       Main::kBlocks, Beside::kSpinsInTheIdleClass, 2, 2, 100, 1000, 2, 3.5},
      {"a sleeping child beside a thread of its own at nice 19", Main::kSleeps,
       Beside::kSpinsAtNice19, 0, 2, 100, 1000, 2, 3.5},
      {"a sleeping child beside a thread of its own at nice 19 and two busy threads",
       Main::kSleeps, Beside::kSpinsAtNice19, 2, 2, 100, 1000, 2, 3.5},
      {"a sleeping child beside a thread of its own in the idle class and eight busy threads",
       Main::kSleeps, Beside::kSpinsInTheIdleClass, 8, 2, 100, 1000, 2, 3.5},
      {"a spinning child beside eight busy threads, by its processor time", Main::kSpins,
       Beside::kNothing, 8, 100, 0.2, 1000, 0, 60},
      {"a spinning child beside eight busy threads, by its own time", Main::kSpins,
       Beside::kNothing, 8, 0.6, 100, 1000, 1.5, 0},
      {"a spinning child beside eight busy threads, by the clock", Main::kSpins, Beside::kNothing,
       8, 100, 100, 1.5, 1.5, 10},
      {"a blocked child, by the clock before its own time", Main::kBlocks, Beside::kNothing, 0,
       100, 100, 1.0, 1.0, 10},
  };
  const cpu_set_t one = OneProcessor();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The child makes a thread of its own: it is forked before the busy threads are made, by a
    // process on one thread alone.
    ASSERT_TRUE(test_support::AloneToFork("makes a thread of its own"));
    const pid_t child = Child(c.main, c.beside, one);
    ASSERT_GT(child, 0);
    BusyProcessor busy(c.busy, one);
    const double start = Now();
    const double cpuBefore = CpuSeconds(child);
    const std::string mainThread =
        "/proc/" + std::to_string(child) + "/task/" + std::to_string(child);
    long long mainRanNs = 0, mainWaitedBeforeNs = 0, mainWaitedAfterNs = 0;
    const bool mainKnown = TaskSchedNs(mainThread, mainRanNs, mainWaitedBeforeNs);
    test_support::Deadline deadline({child}, c.ownSeconds, c.cpuSeconds, c.clockSeconds);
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
    const double waited = deadline.WaitedSeconds();
    const bool mainKnownAfter = TaskSchedNs(mainThread, mainRanNs, mainWaitedAfterNs);
    const double mainWaited = static_cast<double>(mainWaitedAfterNs - mainWaitedBeforeNs) / 1e9;
    const std::string told = deadline.Told();
    Stop(child);
    if (c.over == 0) {
      EXPECT_EQ(overAt, -1) << "over after " << overAt << " s, the child having used " << used
                            << " s of processor time";
      continue;
    }
    if (overAt < 0) {
      ADD_FAILURE() << "not over within " << c.over << " s: " << told;
      continue;
    }
    EXPECT_GE(overAt, c.notBefore);
    // What is credited is what the main thread waited for a processor (on a busy machine, its
    // turns as it starts and wakes), read from the kernel over a stretch that holds the deadline's:
    // never what the thread beside it waits, seconds at each of its turns.
    if (c.main != Main::kSpins && mainKnown && mainKnownAfter) {
      EXPECT_LE(waited, mainWaited + 0.01) << told << "; its main thread waited " << mainWaited
                                           << " s";
    }
    // Processor time is counted in ticks of 10 ms.
    if (c.main == Main::kSpins && c.cpuSeconds < 100) {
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
  // Its children allocate: forked by a process on one thread alone (see AloneInItsProcess).
  if (!app_test::AloneInItsProcess()) return;
  const cpu_set_t one = OneProcessor();
  int told[2];
  ASSERT_EQ(pipe(told), 0);
  // The child makes a thread of its own: forked by a process on one thread alone.
  ASSERT_TRUE(test_support::AloneToFork("makes a thread of its own"));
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
  bool toldTid = false;
  {
    // Bounded by the test's own cap (support/test_cap.h), which then names it.
    const test_support::WaitingFor note("the child to tell its starved thread's id");
    toldTid = read(told[0], &tid, sizeof tid) == sizeof tid;
  }
  close(told[0]);
  const std::string task = "/proc/" + std::to_string(child) + "/task/" + std::to_string(tid);
  // Every way out of the watch stops the child first.
  bool looked = toldTid;
  int longer = 0, stretches = 0;
  const double begin = Now();
  while (looked && longer == 0 && Now() - begin < 120) {
    // What the thread is credited in the stretch is read within the own time's looks, which
    // count the starved thread as the path.
    const double start = Now();
    OwnTime own({PathThreads(child, {tid})});
    long long before = 0, after = 0, ran = 0;
    looked = TaskSchedNs(task, ran, before);
    while (looked && Now() - start < 0.3) {
      own.WaitedSeconds();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    looked = looked && TaskSchedNs(task, ran, after);
    if (!looked) break;
    const double waited = own.WaitedSeconds();
    const double elapsed = Now() - start;
    ++stretches;
    const double credited = static_cast<double>(after - before) / 1e9;
    EXPECT_LE(waited, elapsed) << "stretch " << stretches << " of " << elapsed
                               << " s, the thread credited " << credited << " s of waits in it";
    if (credited > elapsed) ++longer;
  }
  Stop(child);
  ASSERT_TRUE(toldTid) << "the child did not tell its starved thread";
  ASSERT_TRUE(looked) << "the starved thread's statistics could not be read: " << task;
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
