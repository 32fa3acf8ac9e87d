// The tests' main (test_main.cpp): a run of several tests passes only when every test it chose ran
// to its end, one that chose none or skipped one is not counted passed, and each test starts with the environment, the working folder and the game's
// globals as the process started with them, whatever the test before it left.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "screens/menu/options_window.h"
#include "support/run_self.h"
#include "support/skipped_status.h"
#include "support/test_cap.h"
#include "support/test_support.h"

using test_support::RunSelf;

// Steps of the tests below, no tests by themselves: a test that ends its process, as the game's
// ending would were it not told to go on to the next test, a test that passes, a test that
// changes what the process holds and one that finds it as the process started.
TEST(TestMain, DISABLED_EndsTheProcessByExit) {
  std::fflush(nullptr);
  std::exit(0);
}
TEST(TestMain, DISABLED_EndsTheProcessAtOnce) {
  std::fflush(nullptr);
  _exit(0);
}
TEST(TestMain, DISABLED_Passes) {}
TEST(TestMain, DISABLED_Skips) { GTEST_SKIP() << "cannot be judged here"; }
TEST(TestMain, DISABLED_Fails) { ADD_FAILURE() << "a check that failed"; }
TEST(TestMain, DISABLED_WaitsForEverOnWhatItNamed) {
  const test_support::WaitingFor note("an answer that never comes");
  for (;;) pause();
}
TEST(TestMain, DISABLED_ChangesTheProcess) {
  setenv("MIRETHORN_LEFT_BY_A_TEST", "1", 1);
  setenv("PATH", "/nowhere", 1);
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_EQ(chdir("/"), 0);
  optionsWindow = std::make_shared<TOptionsWindow>();
}
TEST(TestMain, DISABLED_FindsTheProcessAsItStarted) {
  EXPECT_EQ(getenv("MIRETHORN_LEFT_BY_A_TEST"), nullptr);
  ASSERT_NE(getenv("PATH"), nullptr);
  EXPECT_STRNE(getenv("PATH"), "/nowhere");
  ASSERT_NE(getenv("SDL_AUDIODRIVER"), nullptr);
  EXPECT_STREQ(getenv("SDL_AUDIODRIVER"), "dummy");
  char cwd[4096] = {};
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::filesystem::canonical(cwd), std::filesystem::canonical(test_support::GameDir()));
  EXPECT_EQ(optionsWindow, nullptr);
}

// A test that ends the process, with status 0, by `exit` or at once: the tests after it did not
// run, and the program fails, naming the test and how many of those chosen ended.
TEST(TestMain, ARunWhoseProcessEndsWithinATestFailsAndSaysWhereAndHowFarItCame) {
  for (const std::string ending : {"EndsTheProcessByExit", "EndsTheProcessAtOnce"}) {
    std::string out;
    const int status = RunSelf("--gtest_also_run_disabled_tests --gtest_shuffle=0 "
                               "--gtest_filter=TestMain.DISABLED_" + ending +
                                   ":TestMain.DISABLED_Passes",
                               out);
    EXPECT_EQ(status, 1) << ending << ":\n" << out;
    EXPECT_NE(out.find("[  FAILED  ] The tests' process ended with status 0 within "
                       "TestMain.DISABLED_" + ending + ", with 0 of the 2 tests chosen ended"),
              std::string::npos)
        << ending << ":\n" << out;
  }
}

// A test still running at its cap by the clock is ended with its process, and the run fails with
// its words: what it waited for, and the tests that did not run.
TEST(TestMain, ATestPastItsCapEndsTheRunSayingWhatItWaitedFor) {
  std::string out;
  const int status = RunSelf("--gtest_also_run_disabled_tests --gtest_shuffle=0 "
                             "--gtest_filter=TestMain.DISABLED_WaitsForEverOnWhatItNamed:"
                             "TestMain.DISABLED_Passes",
                             out, std::string(test_support::kTestCapVariable) + "=2");
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("[  FAILED  ] TestMain.DISABLED_WaitsForEverOnWhatItNamed ran past its cap "
                     "of 2 s by the clock (MIRETHORN_TEST_CAP_S sets another), waiting for an "
                     "answer that never comes"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[  FAILED  ] The tests' process was ended at its test's cap within "
                     "TestMain.DISABLED_WaitsForEverOnWhatItNamed, with 1 of the 2 tests chosen "
                     "ended"),
            std::string::npos)
      << out;
}

// What a test set, changed or took away of the environment, the working folder it left and a
// window of the game it made are not there for the next test.
TEST(TestMain, EachTestStartsWithTheProcessAsItStartedWhateverTheTestBeforeLeft) {
  std::string out;
  const int status = RunSelf("--gtest_also_run_disabled_tests --gtest_shuffle=0 "
                             "--gtest_filter=TestMain.DISABLED_ChangesTheProcess:"
                             "TestMain.DISABLED_FindsTheProcessAsItStarted",
                             out);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 2 tests."), std::string::npos) << out;
}

// A filter that chooses no test fails the run; a skipped test makes it one not run (CTest's skip
// status), never passed, unless a test failed beside it.
TEST(TestMain, ARunThatChoseNoTestOrSkippedOneIsNeverCountedPassed) {
  const struct {
    const char* filter;
    int status;
    const char* told;
  } cases[] = {
      {"TestMain.NoSuchTest", 1, "[  FAILED  ] No test matches the filter TestMain.NoSuchTest: none ran."},
      {"TestMain.DISABLED_Skips:TestMain.DISABLED_Passes", test_support::kSkippedStatus,
       "[  SKIPPED ] 1 of the 2 tests chosen did not run: not counted as passed."},
      {"TestMain.DISABLED_Skips:TestMain.DISABLED_Fails", 1, "[  FAILED  ] TestMain.DISABLED_Fails"},
  };
  for (const auto& c : cases) {
    std::string out;
    const int status =
        RunSelf(std::string("--gtest_also_run_disabled_tests --gtest_filter=") + c.filter, out);
    EXPECT_EQ(status, c.status) << c.filter << ":\n" << out;
    EXPECT_NE(out.find(c.told), std::string::npos) << c.filter << ":\n" << out;
  }
}
