// The sanitizers' leak check in a test process: it still tells a block that nothing points to
// from one that only a large global holds. The start of every sanitized process backs the middle
// of its zero-filled globals with huge pages (tests/support/leak_scan_prefault.c); the check must
// read them as it reads any other memory.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/fork_ready.h"
#include "support/process_fixtures.h"
#include "support/sanitized_build.h"
#include "support/test_cap.h"

namespace {

// Zero-filled and over 4 MB: a whole 2 MB stretch lies within it, and its middle lies in that
// stretch.
void* g_kept[(4 << 20) / sizeof(void*) + 1];

// Whether the leak check, run in a child process, finds a leak after the child made one block
// that only g_kept's middle holds and, when `drop`, one that nothing holds (made on a thread
// that has ended, so that no stale copy on a stack keeps it).
bool ChildFindsALeak(bool drop) {
  // The child makes a thread and allocates: forked by a process that runs on one thread alone.
  const testing::AssertionResult alone =
      test_support::AloneToFork("makes a thread, allocates and runs the leak check");
  if (!alone) {
    ADD_FAILURE() << alone.message();
    return drop;  // the test has failed already, with these words alone
  }
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    std::thread([drop] {
      g_kept[sizeof g_kept / sizeof g_kept[0] / 2] = std::malloc(64);
      if (drop) {
        void* volatile dropped = std::malloc(64);
        static_cast<void>(dropped);
      }
    }).join();
    _exit(__lsan_do_recoverable_leak_check() ? 1 : 0);
  }
  int status = 0;
  // Bounded by the test's own cap (support/test_cap.h), which then names it.
  const test_support::WaitingFor note("the child that runs the leak check to end");
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

}  // namespace

TEST(LeakCheck, FindsABlockNothingHoldsAndNotOneALargeGlobalHolds) {
  // Its children allocate: forked by a process on one thread alone (see AloneInItsProcess).
  if (!app_test::AloneInItsProcess()) return;
  if (!test_support::Sanitized()) GTEST_SKIP() << "only the sanitizers' build checks for leaks";
  EXPECT_FALSE(ChildFindsALeak(false));
  EXPECT_TRUE(ChildFindsALeak(true)) << "a block that nothing holds went unreported: is leak "
                                        "checking off (detect_leaks=0)?";
}
