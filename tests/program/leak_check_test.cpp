// The sanitizers' leak check in a test process: it still tells a block that nothing points to
// from one that only a large global holds. The start of every sanitized process backs the middle
// of its zero-filled globals with huge pages (tests/support/leak_scan_prefault.c); the check must
// read them as it reads any other memory.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "support/sanitized_build.h"

namespace {

// Zero-filled and over 4 MB: a whole 2 MB stretch lies within it, and its middle lies in that
// stretch.
void* g_kept[(4 << 20) / sizeof(void*) + 1];

// Whether the leak check, run in a child process, finds a leak after the child made one block
// that only g_kept's middle holds and, when `drop`, one that nothing holds (made on a thread
// that has ended, so that no stale copy on a stack keeps it).
bool ChildFindsALeak(bool drop) {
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
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

}  // namespace

TEST(LeakCheck, FindsABlockNothingHoldsAndNotOneALargeGlobalHolds) {
  if (!test_support::Sanitized()) GTEST_SKIP() << "only the sanitizers' build checks for leaks";
  EXPECT_FALSE(ChildFindsALeak(false));
  EXPECT_TRUE(ChildFindsALeak(true)) << "a block that nothing holds went unreported: is leak "
                                        "checking off (detect_leaks=0)?";
}
