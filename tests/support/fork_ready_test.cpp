// The tests' look before a fork beside a thread they keep: a thread that runs is told from one
// that sleeps.
#include "support/fork_ready.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

TEST(ForkReady, AThreadThatRunsIsNotTakenForAsleepAndOneThatWaitsIs) {
  EXPECT_TRUE(test_support::OthersAsleep()) << "a process on one thread alone";
  std::atomic<bool> stop{false};
  std::thread spinning([&stop] {
    while (!stop) {
    }
  });
  const bool spinningAsleep = test_support::OthersAsleep();
  stop = true;
  spinning.join();
  EXPECT_FALSE(spinningAsleep) << "a thread that spins was taken for asleep";

  std::atomic<bool> wake{false};
  std::thread waiting([&wake] {
    while (!wake) usleep(50 * 1000);
  });
  // Asleep within ten seconds by the clock: its start done, it waits on its clock.
  const testing::AssertionResult asleep = test_support::OthersAsleepToFork("looks at nothing");
  wake = true;
  waiting.join();
  EXPECT_TRUE(asleep);
}

}  // namespace
