// The main of the programs whose tests open real windows on X servers of their own: each test
// runs in a process of its own, started afresh from this program, whatever ran before it.
//
// What such a test changes lasts as long as its process: SDL's video keeps its connection to the
// first X server it opened, Xlib's handlers are the process's, and a display found gone ends the
// process as it ends the game (with the status of its saves, 0 when nothing was owed). So this
// main runs no test itself. It lists the tests the flags choose (GoogleTest's filter, the disabled
// ones only when asked), runs them in a shuffled order of a printed seed when asked, as many
// times as asked, each alone in a new process of this program with the signals of a player's
// terminal (whatever the runner ignores or blocks), and counts a test as
// passed only when that process says so: one that ended before its test did (a display lost,
// any `_exit`) has failed, whatever its status. A listing (`--gtest_list_tests`, as CTest asks
// for it) is GoogleTest's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Set in a test's own process: the file its verdict goes to.
constexpr char kVerdictFile[] = "MIRETHORN_WINDOW_TEST_VERDICT";

// In a test's own process: writes "passed", "skipped" or "failed" once the test has ended.
class Verdict : public testing::EmptyTestEventListener {
 public:
  explicit Verdict(std::string path) : path_(std::move(path)) {}
  void OnTestEnd(const testing::TestInfo& test) override {
    const testing::TestResult& result = *test.result();
    verdict_ = result.Failed() ? "failed" : result.Skipped() ? "skipped" : "passed";
  }
  void OnTestProgramEnd(const testing::UnitTest& unit) override {
    std::ofstream out(path_, std::ios::trunc);
    out << (unit.Failed() ? "failed" : verdict_) << "\n";
  }

 private:
  std::string path_;
  std::string verdict_ = "ran no test";
};

bool StartsWith(const std::string& text, const char* start) {
  return text.rfind(start, 0) == 0;
}

// The flags given that a test's own process gets too: all but those that choose and order tests.
std::vector<std::string> PassedOn(const std::vector<std::string>& given) {
  std::vector<std::string> kept;
  for (const std::string& flag : given) {
    if (StartsWith(flag, "--gtest_filter") || StartsWith(flag, "--gtest_shuffle") ||
        StartsWith(flag, "--gtest_repeat") || StartsWith(flag, "--gtest_random_seed") ||
        StartsWith(flag, "--gtest_output") || StartsWith(flag, "--gtest_list_tests") ||
        StartsWith(flag, "--gtest_fail_fast"))
      continue;
    kept.push_back(flag);
  }
  return kept;
}

// Runs this program with `args`; its standard output into `out` when given. Its exit status, or
// 128 and the signal that ended it, or -1.
int RunSelf(const std::vector<std::string>& args, const std::string& verdict, int out = -1) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::vector<char*> argv;
  std::string self = "/proc/self/exe";
  argv.push_back(self.data());
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // A test starts as from a player's terminal, whatever the one who runs the tests ignores or
    // holds (nohup ignores the hang-up, a shell's job in the background the interrupt and the
    // quit): the games it starts, which inherit that, are told a signal as a player's would be.
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (out >= 0) dup2(out, STDOUT_FILENO);
    // The flags below choose the one test; no variable of the environment chooses others.
    for (const char* name : {"GTEST_FILTER", "GTEST_SHUFFLE", "GTEST_REPEAT", "GTEST_RANDOM_SEED",
                             "GTEST_OUTPUT", "GTEST_FAIL_FAST"})
      unsetenv(name);
    if (!verdict.empty()) setenv(kVerdictFile, verdict.c_str(), 1);
    execv(argv[0], argv.data());
    std::perror("execv");
    _exit(127);
  }
  if (pid < 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// The tests the given flags choose, by GoogleTest's own listing, in its order.
std::vector<std::string> ChosenTests(const std::vector<std::string>& given, bool alsoDisabled) {
  char listing[] = "/tmp/mirethorn-window-tests-XXXXXX";
  const int fd = mkstemp(listing);
  if (fd < 0) return {};
  std::vector<std::string> args;
  for (const std::string& flag : given)
    if (!StartsWith(flag, "--gtest_output")) args.push_back(flag);
  args.push_back("--gtest_list_tests");
  const int status = RunSelf(args, "", fd);
  close(fd);
  std::ifstream in(listing);
  std::vector<std::string> tests;
  std::string line, suite;
  while (status == 0 && std::getline(in, line)) {
    if (line.empty()) continue;
    const std::string name = line.substr(0, line.find_first_of(" #", line.find_first_not_of(' ')));
    if (line[0] != ' ') {
      suite = name;
    } else {
      const std::string test = name.substr(name.find_first_not_of(' '));
      const bool disabled = StartsWith(suite, "DISABLED_") ||
                            suite.find("/DISABLED_") != std::string::npos ||
                            StartsWith(test, "DISABLED_");
      if (!disabled || alsoDisabled) tests.push_back(suite + test);
    }
  }
  unlink(listing);
  return tests;
}

// GoogleTest's first seed when none is given (from the clock), and its next one for each repeat.
constexpr int kMaxSeed = 99999;
int FirstSeed(int given) {
  if (given > 0) return given % kMaxSeed == 0 ? kMaxSeed : given % kMaxSeed;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  const int seed = static_cast<int>(static_cast<unsigned>(ms) % kMaxSeed);
  return seed == 0 ? 1 : seed;
}
int NextSeed(int seed) { return seed + 1 > kMaxSeed ? 1 : seed + 1; }

std::string Count(size_t n) { return std::to_string(n) + (n == 1 ? " test" : " tests"); }

// Runs each chosen test in a process of its own; the program's status: 0 when all passed.
int RunEachAlone(const std::vector<std::string>& given) {
  const std::vector<std::string> chosen =
      ChosenTests(given, GTEST_FLAG_GET(also_run_disabled_tests));
  if (chosen.empty()) {
    std::printf("[==========] No test was chosen, or the tests could not be listed.\n");
    return GTEST_FLAG_GET(filter) == "*" ? 1 : 0;
  }
  const std::vector<std::string> passedOn = PassedOn(given);
  char folder[] = "/tmp/mirethorn-window-verdicts-XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string verdict = std::string(folder) + "/verdict";
  const int repeat = GTEST_FLAG_GET(repeat);
  int seed = FirstSeed(GTEST_FLAG_GET(random_seed));
  bool allPassed = true;
  for (int iteration = 1; repeat < 0 || iteration <= repeat; ++iteration) {
    if (repeat != 1) std::printf("\nRepeating all tests (iteration %d) . . .\n\n", iteration);
    std::vector<std::string> order = chosen;
    if (GTEST_FLAG_GET(shuffle)) {
      std::printf("Note: Randomizing tests' orders with a seed of %d .\n", seed);
      std::mt19937 draw(static_cast<unsigned>(seed));
      for (size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[std::uniform_int_distribution<size_t>(0, i - 1)(draw)]);
      seed = NextSeed(seed);
    }
    std::printf("[==========] Running %s, each in a process of its own.\n",
                Count(order.size()).c_str());
    std::vector<std::string> failed;
    size_t skipped = 0;
    for (const std::string& test : order) {
      unlink(verdict.c_str());
      std::vector<std::string> args = passedOn;
      args.push_back("--gtest_filter=" + test);
      const int status = RunSelf(args, verdict);
      std::ifstream in(verdict);
      std::string said;
      std::getline(in, said);
      if (said == "skipped" && status == 0) {
        ++skipped;
      } else if (said != "passed" || status != 0) {
        failed.push_back(test);
        std::printf("[  FAILED  ] %s: its process ended with status %d, %s\n", test.c_str(),
                    status,
                    said.empty() ? "before the test had ended" : ("the test " + said).c_str());
      }
    }
    std::printf("[==========] %s ran, each in a process of its own.\n",
                Count(order.size()).c_str());
    std::printf("[  PASSED  ] %s.\n", Count(order.size() - failed.size() - skipped).c_str());
    if (skipped > 0) std::printf("[  SKIPPED ] %s.\n", Count(skipped).c_str());
    if (!failed.empty()) {
      std::printf("[  FAILED  ] %s, listed below:\n", Count(failed.size()).c_str());
      for (const std::string& test : failed) std::printf("[  FAILED  ] %s\n", test.c_str());
      allPassed = false;
    }
    std::fflush(stdout);
  }
  rmdir(folder);
  return allPassed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> given(argv + 1, argv + argc);
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  if (const char* verdict = getenv(kVerdictFile)) {
    // A test's own process: the test, then its verdict.
    const std::string path = verdict;
    unsetenv(kVerdictFile);
    testing::UnitTest::GetInstance()->listeners().Append(new Verdict(path));
    return RUN_ALL_TESTS();
  }
  return RunEachAlone(given);
}
