// The judge of the tests that wait by the clock: a check that fails while the test's own threads
// wait for a processor most of the time judges nothing, and the test is skipped; one that fails
// while they do not is the test's failure.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/process_time.h"
#include "support/starvation.h"

namespace {

using ::testing::ScopedFakeTestPartResultReporter;
using ::testing::TestPartResultArray;

// Threads of this process that share one processor for `ms`, each ready to run all the while
// (each waits for it most of the time), and then `meanwhile` before they end.
template <typename Meanwhile>
void BusyOnOneProcessor(int threads, int ms, Meanwhile meanwhile) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  int cpu = 0;
  while (cpu < CPU_SETSIZE - 1 && !CPU_ISSET(cpu, &allowed)) ++cpu;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  std::atomic<bool> done{false};
  std::vector<std::thread> busy;
  for (int i = 0; i < threads; ++i)
    busy.emplace_back([&] {
      sched_setaffinity(0, sizeof one, &one);
      while (!done.load(std::memory_order_relaxed)) {
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  meanwhile();
  done = true;
  for (std::thread& t : busy) t.join();
}

TEST(StarvationJudge, AFailureWhileTheTestWaitsForAProcessorSkipsTheTestInsteadOfFailingIt) {
  TestPartResultArray seen;
  {
    ScopedFakeTestPartResultReporter test(ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS,
                                          &seen);
    test_support::StarvationJudge judge;
    // Eight threads on one processor: each waits seven eighths of the time.
    BusyOnOneProcessor(8, 400, [] { ADD_FAILURE() << "a wait by the clock ran out"; });
  }
  ASSERT_EQ(seen.size(), 1);
  EXPECT_TRUE(seen.GetTestPartResult(0).skipped()) << seen.GetTestPartResult(0).message();
}

// What the threads of this process have waited for a processor in all, in ns.
long long WaitedNs() {
  long long all = 0;
  ForEachThreadSchedStat(getpid(),
                         [&all](pid_t, long long, long long waitedNs) { all += waitedNs; });
  return all;
}

TEST(StarvationJudge, AFailureWhileNothingWaitsForAProcessorIsTheTests) {
  TestPartResultArray seen;
  const long long waitedBefore = WaitedNs();
  {
    ScopedFakeTestPartResultReporter test(ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS,
                                          &seen);
    test_support::StarvationJudge judge;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ADD_FAILURE() << "a wait by the clock ran out";
  }
  // Told by the kernel's count, not the judge's: a machine that kept the test waiting a fifth
  // of the time or more shows nothing.
  if (WaitedNs() - waitedBefore > 60 * 1000 * 1000)
    GTEST_SKIP() << "the machine itself starved this test";
  ASSERT_EQ(seen.size(), 1);
  const ::testing::TestPartResult& result = seen.GetTestPartResult(0);
  EXPECT_TRUE(result.nonfatally_failed());
  EXPECT_NE(std::string(result.message()).find("a wait by the clock ran out"), std::string::npos)
      << result.message();
  EXPECT_EQ(std::string(result.file_name()), __FILE__);
}

}  // namespace
