// The window tests' main (window_test_main.cpp): each test in a process of its own, however the
// program is run, and a test whose process ends before the test does counted as failed.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "support/build_facts.h"
#include "support/run_self.h"
#include "support/skipped_status.h"
#include "support/test_cap.h"

namespace {

using test_support::RunSelf;

// Whatever the flags, the process a test runs in runs that test alone.
TEST(WindowTestMain, EachTestRunsAloneInItsProcess) {
  EXPECT_EQ(testing::UnitTest::GetInstance()->test_to_run_count(), 1);
  // Nor did a round before it run in this process.
  static int rounds = 0;
  EXPECT_EQ(++rounds, 1);
}

// A test that cannot be judged here. Only the test below runs it.
TEST(WindowTestMain, DISABLED_IsSkipped) { GTEST_SKIP() << "cannot be judged here"; }

// A run in which a test was skipped, and none failed, ends with CTest's skip status: not counted
// as passed.
TEST(WindowTestMain, ARunWithASkippedTestIsNotCountedPassed) {
  std::string out;
  const int status = RunSelf(
      "--gtest_also_run_disabled_tests "
      "'--gtest_filter=WindowTestMain.DISABLED_IsSkipped:WindowTestMain.EachTestRunsAloneInItsProcess'",
      out);
  EXPECT_EQ(status, test_support::kSkippedStatus) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test.\n[  SKIPPED ] 1 test: not counted as passed."),
            std::string::npos)
      << out;
}

// A test whose process ends within it, with status 0, as a display found gone ends the game
// when nothing was owed. Only the test below runs it.
TEST(WindowTestMain, DISABLED_EndsItsProcessWithinTheTest) {
  std::fflush(nullptr);
  _exit(0);
}

// A test whose process ended before the test did has failed, whatever the status, and so has
// the program that ran it; the tests around it still run, each alone.
TEST(WindowTestMain, ATestWhoseProcessEndedBeforeItHasFailed) {
  std::string out;
  const int status = RunSelf(
      "--gtest_also_run_disabled_tests --gtest_repeat=2 --gtest_shuffle --gtest_random_seed=7 "
      "'--gtest_filter=WindowTestMain.DISABLED_EndsItsProcessWithinTheTest:"
      "WindowTestMain.EachTestRunsAloneInItsProcess'",
      out);
  EXPECT_EQ(status, 1) << out;
  const std::string failed =
      "[  FAILED  ] WindowTestMain.DISABLED_EndsItsProcessWithinTheTest: its process ended with "
      "status 0, before the test had ended";
  size_t told = 0;
  for (size_t at = out.find(failed); at != std::string::npos; at = out.find(failed, at + 1)) ++told;
  EXPECT_EQ(told, 2u) << out;
  EXPECT_NE(out.find("Note: Randomizing tests' orders with a seed of 7 ."), std::string::npos)
      << out;
  EXPECT_NE(out.find("Note: Randomizing tests' orders with a seed of 8 ."), std::string::npos)
      << out;
  size_t passed = 0;
  for (size_t at = out.find("[  PASSED  ] 1 test.\n"); at != std::string::npos;
       at = out.find("[  PASSED  ] 1 test.\n", at + 1))
    ++passed;
  // The other test, alone in its process, and each round's count.
  EXPECT_EQ(passed, 4u) << out;
}

// Tests the program could not list, a test it could not start, a filter that chooses none: the
// program fails and says why, and no test counts as passed unrun.
TEST(WindowTestMain, TestsNotListedNotStartedOrNotChosenFailTheProgramWithTheReason) {
  const std::string faults = std::string("LD_PRELOAD=") + build_facts::kWindowMainFaultsLibrary;
  const std::string one = "--gtest_filter=WindowTestMain.EachTestRunsAloneInItsProcess";
  const struct {
    const char* what;
    std::string environment;
    std::string args;
    std::string told;
  } cases[] = {
      {"no process to list the tests", faults + " MIRETHORN_FORKS_ALLOWED=0", one,
       "[  FAILED  ] The tests could not be listed: its process could not be started (fork: "},
      {"a listing that dies", faults + " MIRETHORN_LISTING_DIES=1", one,
       "[  FAILED  ] The tests could not be listed: its process was ended by signal 9"},
      {"no process for the test", faults + " MIRETHORN_FORKS_ALLOWED=1", one,
       "[  FAILED  ] WindowTestMain.EachTestRunsAloneInItsProcess: its process could not be "
       "started (fork: "},
      {"a filter that chooses none", "", "--gtest_filter=WindowTestMain.NoSuchTest",
       "[  FAILED  ] No test matches the filter WindowTestMain.NoSuchTest: none ran."},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(RunSelf(c.args, out, c.environment), 1) << c.what << ":\n" << out;
    EXPECT_NE(out.find(c.told), std::string::npos) << c.what << ":\n" << out;
    EXPECT_EQ(out.find("[  PASSED  ] 1 test"), std::string::npos) << c.what << ":\n" << out;
  }
}

// What a test that runs alone sees of the signals a terminal sends (only the test below runs it):
// none ignored, none blocked.
TEST(WindowTestMain, DISABLED_SeesTheSignalsOfAPlayersTerminal) {
  sigset_t blocked;
  sigemptyset(&blocked);
  ASSERT_EQ(sigprocmask(SIG_BLOCK, nullptr, &blocked), 0);
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) {
    struct sigaction action {};
    ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signal;
    EXPECT_FALSE(sigismember(&blocked, signal)) << "signal " << signal;
  }
}

// A test's process gets the signals of a player's terminal, even from a runner that ignores the
// hang-up (nohup), the interrupt and the quit (a shell's job in the background) and blocks the
// termination: the games it starts inherit them.
TEST(WindowTestMain, ATestStartsWithTheSignalsOfAPlayersTerminalWhateverItsRunnerIgnores) {
  struct sigaction ignore {}, was[3];
  ignore.sa_handler = SIG_IGN;
  const int ignored[] = {SIGHUP, SIGINT, SIGQUIT};
  for (int i = 0; i < 3; ++i) sigaction(ignored[i], &ignore, &was[i]);
  sigset_t term, mask;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigprocmask(SIG_BLOCK, &term, &mask);
  std::string out;
  const int status = RunSelf(
      "--gtest_also_run_disabled_tests "
      "--gtest_filter=WindowTestMain.DISABLED_SeesTheSignalsOfAPlayersTerminal",
      out);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  for (int i = 0; i < 3; ++i) sigaction(ignored[i], &was[i], nullptr);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
}

// A test that waits for ever on what it has named. Only the test below runs it.
TEST(WindowTestMain, DISABLED_WaitsForEverOnWhatItNamed) {
  const test_support::WaitingFor note("an answer that never comes");
  for (;;) pause();
}

// A test still running at its cap by the clock fails with its own words, what it waited for,
// once its process has ended itself there (its runner's bound, some 20 s later, is not needed).
TEST(WindowTestMain, ATestPastItsCapFailsSayingWhatItWaitedFor) {
  std::string out;
  const auto start = std::chrono::steady_clock::now();
  const int status = RunSelf(
      "--gtest_also_run_disabled_tests "
      "--gtest_filter=WindowTestMain.DISABLED_WaitsForEverOnWhatItNamed",
      out, std::string(test_support::kTestCapVariable) + "=2");
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("[  FAILED  ] WindowTestMain.DISABLED_WaitsForEverOnWhatItNamed ran past "
                     "its cap of 2 s by the clock (MIRETHORN_TEST_CAP_S sets another), waiting "
                     "for an answer that never comes"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[  FAILED  ] WindowTestMain.DISABLED_WaitsForEverOnWhatItNamed: its "
                     "process ended with status 1, before the test had ended"),
            std::string::npos)
      << out;
  EXPECT_LT(took, 20) << out;
}

}  // namespace
