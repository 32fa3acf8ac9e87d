// Whatever the processes a test started leave behind is found and told, and killed: a helper
// that made a session of its own and closed its descriptors as well. One that ends with the
// process that started it is no failure.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "support/left_behind.h"

namespace {

// What the child started by Parent leaves behind it as it ends with status 0.
enum class Leaves {
  kASessionThatSpins,
  kAThreadWithoutItsMainThread,
  kAHelperThatEndsWithIt,
  kNothing,
};

// The thread that a helper whose main thread ends leaves running: asleep for good.
void* SleepForGood(void*) {
  for (;;) pause();
}

// A child that starts a helper and ends once the helper has told its id through the pipe
// `ids`, which the caller reads too.
pid_t Parent(Leaves leaves, const int ids[2]) {
  const int told = ids[1];
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (leaves == Leaves::kNothing) _exit(0);
  const pid_t helper = fork();
  if (helper == 0) {
    if (leaves == Leaves::kASessionThatSpins) {
      // As a helper that means to outlive the game: its own session, no descriptor of the game's.
      const pid_t self = getpid();
      (void)!write(told, &self, sizeof self);
      setsid();
      for (int fd = 0; fd < 1024; ++fd) close(fd);
      volatile unsigned long n = 0;
      for (;;) n = n + 1;
    }
    if (leaves == Leaves::kAThreadWithoutItsMainThread) {
      // Its main thread ends, a zombie until the process's last thread ends; that one sleeps on.
      const pid_t self = getpid();
      (void)!write(told, &self, sizeof self);
      pthread_t sleeper;
      if (pthread_create(&sleeper, nullptr, SleepForGood, nullptr) != 0) _exit(1);
      // The thread's own exit, as pthread_exit ends it but without unwinding this stack, which
      // the test's frames would stop: the process lives on in its other thread.
      syscall(SYS_exit, 0);
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const pid_t self = getpid();
    (void)!write(told, &self, sizeof self);
    for (;;) pause();
  }
  pid_t ran = 0;
  if (helper < 0 || read(ids[0], &ran, sizeof ran) != sizeof ran) _exit(1);
  // The caller reads it again.
  (void)!write(told, &ran, sizeof ran);
  _exit(0);
}

TEST(LeftBehind, AProcessThatOutlivesWhatStartedItIsToldAndKilledOneThatEndsWithItIsNot) {
  const struct {
    const char* what;
    Leaves leaves;
    bool told;
  } cases[] = {
      {"a helper in a session of its own that spins, its descriptors closed",
       Leaves::kASessionThatSpins, true},
      {"a helper whose main thread has ended while another of its threads sleeps",
       Leaves::kAThreadWithoutItsMainThread, true},
      {"a helper killed as its parent ends", Leaves::kAHelperThatEndsWithIt, false},
      {"nothing", Leaves::kNothing, false},
  };
  // Its children fork, and one makes a thread: no thread of this process may hold a lock then.
  ASSERT_EQ(ThreadsOf(getpid()).size(), 1u) << "the test forks: it must have no other thread";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // What earlier tests of this process left under it as it takes in orphans (their dead).
    const std::vector<pid_t> under = ProcessesUnder(getpid());
    const std::set<pid_t> before(under.begin(), under.end());
    int ids[2];
    ASSERT_EQ(pipe(ids), 0);
    pid_t helper = 0;
    testing::TestPartResultArray failures;
    {
      test_support::LeftBehind left;
      const pid_t parent = Parent(c.leaves, ids);
      ASSERT_GT(parent, 0);
      int status = -1;
      ASSERT_EQ(waitpid(parent, &status, 0), parent);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      close(ids[1]);
      if (c.leaves != Leaves::kNothing) {
        ASSERT_EQ(read(ids[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
      }
      close(ids[0]);
      const testing::ScopedFakeTestPartResultReporter reporter(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      left.Check("the parent");
    }
    if (!c.told) {
      EXPECT_EQ(failures.size(), 0)
          << (failures.size() > 0 ? failures.GetTestPartResult(0).message() : "");
    } else {
      ASSERT_EQ(failures.size(), 1);
      const std::string message = failures.GetTestPartResult(0).message();
      EXPECT_NE(message.find("the parent left process " + std::to_string(helper) + " ("),
                std::string::npos)
          << message;
      EXPECT_NE(message.find("tests_program"), std::string::npos) << message;
    }
    // Gone, and waited for: nothing of it is left under this process.
    if (helper > 0) {
      EXPECT_NE(kill(helper, 0), 0) << "process " << helper << " is still there";
    }
    const std::vector<pid_t> after = ProcessesUnder(getpid());
    EXPECT_EQ(std::set<pid_t>(after.begin(), after.end()), before);
  }
}

}  // namespace
