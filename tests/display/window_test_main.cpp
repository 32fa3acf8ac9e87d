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
// any `_exit`) has failed, whatever its status. Tests that could not be listed, a test that could
// not be started or judged, and a filter that chooses none fail the program, each with its reason:
// none of them passes unrun. A listing (`--gtest_list_tests`, as CTest asks for it) is
// GoogleTest's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/no_session_bus.h"
#include "support/skipped_status.h"
#include "support/test_cap.h"

extern char** environ;

namespace {

// Set in a test's own process: the descriptor its verdict goes to (a pipe's end: the test needs
// no file of its own to be judged).
constexpr char kVerdictDescriptor[] = "MIRETHORN_WINDOW_TEST_VERDICT";
// Set in a test's own process: when its cap's clock began (CLOCK_MONOTONIC, in ms): for the first
// test of the program, at the program's start, so that the listing's time counts too and the test
// ends with its words before its runner's timeout (CTest runs one test a program).
constexpr char kCapFrom[] = "MIRETHORN_WINDOW_TEST_CAP_FROM";
int64_t g_programStartMs = 0;

// In a test's own process: writes "passed", "skipped" or "failed" once the test has ended.
class Verdict : public testing::EmptyTestEventListener {
 public:
  explicit Verdict(int fd) : fd_(fd) {}
  void OnTestEnd(const testing::TestInfo& test) override {
    const testing::TestResult& result = *test.result();
    verdict_ = result.Failed() ? "failed" : result.Skipped() ? "skipped" : "passed";
  }
  void OnTestProgramEnd(const testing::UnitTest& unit) override {
    const std::string said = std::string(unit.Failed() ? "failed" : verdict_) + "\n";
    if (write(fd_, said.data(), said.size()) < 0) std::perror("the test's verdict");
  }

 private:
  int fd_;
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

// How a run of this program ended: `status` its exit status, or 128 and the signal that ended it;
// -1 when it could not be started or waited for, and `why` then says why.
struct Ended {
  int status = -1;
  std::string why;
};

std::string Cause(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

// What `ended` says of a run that did not end with status 0.
std::string HowItEnded(const Ended& ended) {
  if (ended.status < 0) return ended.why;
  if (ended.status > 128)
    return "its process was ended by signal " + std::to_string(ended.status - 128) + " (" +
           strsignal(ended.status - 128) + ")";
  return "its process ended with status " + std::to_string(ended.status);
}

// Starts this program with `args`: its standard output into `out` when given, and the verdict of
// its test into `verdict` (a descriptor: the child's copy of it) when given. The process, or -1
// with the reason in `why`. Its arguments and environment are made before the fork: the child
// only sets its signals and descriptors, then runs the program (nothing it does allocates).
pid_t StartSelf(const std::vector<std::string>& args, int verdict, int out, std::string& why) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::vector<char*> argv;
  std::string self = "/proc/self/exe";
  argv.push_back(self.data());
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // The flags choose the one test; no variable of the environment chooses others.
  std::vector<std::string> environment;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string item = *entry;
    const std::string name = item.substr(0, item.find('='));
    bool dropped = false;
    for (const char* chooser : {"GTEST_FILTER", "GTEST_SHUFFLE", "GTEST_REPEAT",
                                "GTEST_RANDOM_SEED", "GTEST_OUTPUT", "GTEST_FAIL_FAST",
                                kVerdictDescriptor, kCapFrom})
      dropped = dropped || name == chooser;
    if (!dropped) environment.push_back(item);
  }
  if (verdict >= 0) {
    environment.push_back(std::string(kVerdictDescriptor) + "=" + std::to_string(verdict));
    // The first test's cap counts from the program's start, each other's from its own.
    const int64_t from = g_programStartMs != 0 ? g_programStartMs : test_support::MonotonicMs();
    g_programStartMs = 0;
    environment.push_back(std::string(kCapFrom) + "=" + std::to_string(from));
  }
  std::vector<char*> envp;
  for (std::string& item : environment) envp.push_back(item.data());
  envp.push_back(nullptr);
  static const char kNotStarted[] = "execve of this program for a test failed\n";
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
    if (verdict >= 0) fcntl(verdict, F_SETFD, 0);
    execve(argv[0], argv.data(), envp.data());
    (void)!write(STDERR_FILENO, kNotStarted, sizeof kNotStarted - 1);
    _exit(127);
  }
  if (pid < 0) why = "its process could not be started (" + Cause("fork") + ")";
  return pid;
}

// How long a test's process may run past its own cap (test_support::StartCapWatch: it ends
// itself there, with its words) before it is killed from here.
constexpr int kPastTheCapSeconds = 20;

// How the process `pid` ended; one still running `capSeconds` after the call is killed, with
// everything it started, and its end says so.
Ended WaitFor(pid_t pid, int capSeconds) {
  const int64_t killAtMs = test_support::MonotonicMs() + static_cast<int64_t>(capSeconds) * 1000;
  bool killed = false;
  int status = 0;
  for (;;) {
    const pid_t got = waitpid(pid, &status, killed ? 0 : WNOHANG);
    if (got == pid) break;
    if (got < 0 && errno != EINTR)
      return Ended{-1, "its process could not be waited for (" + Cause("waitpid") + ")"};
    if (got == 0 && test_support::MonotonicMs() >= killAtMs) {
      test_support::SignalChildrenOf(pid, SIGKILL);
      kill(pid, SIGKILL);
      killed = true;
      continue;
    }
    if (got == 0) usleep(50 * 1000);
  }
  if (killed)
    return Ended{-1, "its process was still running " + std::to_string(capSeconds) +
                         " s by the clock after its start, past its own cap, and was killed"};
  if (WIFEXITED(status)) return Ended{WEXITSTATUS(status), ""};
  if (WIFSIGNALED(status)) return Ended{128 + WTERMSIG(status), ""};
  return Ended{-1, "its process ended neither by an exit nor by a signal"};
}

// How long the listing of the tests may take, by the clock (CTest gives its own 60 s).
constexpr int kListingCapSeconds = 60;

// The tests the given flags choose, by GoogleTest's own listing, in its order; false, with the
// reason in `why`, when they could not be listed.
bool ChosenTests(const std::vector<std::string>& given, bool alsoDisabled,
                 std::vector<std::string>& tests, std::string& why) {
  int listing[2];
  if (pipe2(listing, O_CLOEXEC) != 0) {
    why = "no pipe for the listing (" + Cause("pipe") + ")";
    return false;
  }
  std::vector<std::string> args;
  for (const std::string& flag : given)
    if (!StartsWith(flag, "--gtest_output")) args.push_back(flag);
  args.push_back("--gtest_list_tests");
  const pid_t pid = StartSelf(args, -1, listing[1], why);
  close(listing[1]);
  // Read to its end (the listing may be longer than a pipe holds): the listing process starts
  // none of its own, and its end is the pipe's.
  // A listing that does not end within kListingCapSeconds by the clock is killed.
  std::string text;
  char buffer[4096];
  const int64_t endMs = test_support::MonotonicMs() + kListingCapSeconds * 1000;
  bool late = false;
  while (pid > 0) {
    const int64_t left = endMs - test_support::MonotonicMs();
    pollfd ready{listing[0], POLLIN, 0};
    const int polled =
        left > 0 ? poll(&ready, 1, static_cast<int>(std::min<int64_t>(left, 1000))) : 0;
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0 && left > 0) continue;
    if (polled <= 0) {
      late = polled == 0;
      break;
    }
    const ssize_t n = read(listing[0], buffer, sizeof buffer);
    if (n > 0)
      text.append(buffer, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR)
      break;
  }
  close(listing[0]);
  if (pid < 0) return false;
  const Ended ended = WaitFor(pid, late ? 0 : kListingCapSeconds);
  if (late) {
    why = "the listing did not end within " + std::to_string(kListingCapSeconds) +
          " s by the clock: killed";
    return false;
  }
  if (ended.status != 0) {
    why = ended.status < 0 ? ended.why : HowItEnded(ended);
    return false;
  }
  std::istringstream in(text);
  std::string line, suite;
  while (std::getline(in, line)) {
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
  return true;
}

// The verdict a test's process wrote, read once the process has ended ("" for none): whatever of
// its own it left running holds no reading up.
std::string VerdictWritten(int fd) {
  fcntl(fd, F_SETFL, O_NONBLOCK);
  std::string said;
  char buffer[64];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<size_t>(n));
  return said.substr(0, said.find('\n'));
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

// Runs `test` alone in a process of its own; "" when it passed, "skipped", or why it failed.
std::string RunAlone(const std::vector<std::string>& passedOn, const std::string& test) {
  int verdict[2];
  if (pipe2(verdict, O_CLOEXEC) != 0)
    return "it could not be started: no pipe for its verdict (" + Cause("pipe") + ")";
  std::vector<std::string> args = passedOn;
  args.push_back("--gtest_filter=" + test);
  std::string why;
  const int64_t from = g_programStartMs != 0 ? g_programStartMs : test_support::MonotonicMs();
  const pid_t pid = StartSelf(args, verdict[1], -1, why);
  close(verdict[1]);
  // Counted from where the test's own cap counts from (StartSelf).
  const int64_t leftMs = from + (test_support::TestCapSeconds() + kPastTheCapSeconds) * 1000LL -
                         test_support::MonotonicMs();
  const int capSeconds = static_cast<int>(std::max<int64_t>(leftMs, 1000) / 1000);
  const Ended ended = pid < 0 ? Ended{-1, why} : WaitFor(pid, capSeconds);
  const std::string said = VerdictWritten(verdict[0]);
  close(verdict[0]);
  if (ended.status < 0) return ended.why;
  if (said == "skipped" && ended.status == 0) return "skipped";
  if (said == "passed" && ended.status == 0) return "";
  return HowItEnded(ended) + ", " +
         (said.empty() ? "before the test had ended" : "the test " + said);
}

// Runs each chosen test in a process of its own; the program's status: 0 when all passed,
// kSkippedStatus when none failed but some were skipped.
int RunEachAlone(const std::vector<std::string>& given) {
  std::vector<std::string> chosen;
  std::string why;
  if (!ChosenTests(given, GTEST_FLAG_GET(also_run_disabled_tests), chosen, why)) {
    std::printf("[  FAILED  ] The tests could not be listed: %s. None ran.\n", why.c_str());
    return 1;
  }
  if (chosen.empty()) {
    std::printf("[  FAILED  ] No test matches the filter %s: none ran.\n",
                GTEST_FLAG_GET(filter).c_str());
    return 1;
  }
  const std::vector<std::string> passedOn = PassedOn(given);
  const int repeat = GTEST_FLAG_GET(repeat);
  int seed = FirstSeed(GTEST_FLAG_GET(random_seed));
  bool allPassed = true, anySkipped = false;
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
      const std::string outcome = RunAlone(passedOn, test);
      if (outcome == "skipped") {
        ++skipped;
      } else if (!outcome.empty()) {
        failed.push_back(test);
        std::printf("[  FAILED  ] %s: %s\n", test.c_str(), outcome.c_str());
      }
    }
    std::printf("[==========] %s ran, each in a process of its own.\n",
                Count(order.size()).c_str());
    std::printf("[  PASSED  ] %s.\n", Count(order.size() - failed.size() - skipped).c_str());
    if (skipped > 0) {
      std::printf("[  SKIPPED ] %s: not counted as passed.\n", Count(skipped).c_str());
      anySkipped = true;
    }
    if (!failed.empty()) {
      std::printf("[  FAILED  ] %s, listed below:\n", Count(failed.size()).c_str());
      for (const std::string& test : failed) std::printf("[  FAILED  ] %s\n", test.c_str());
      allPassed = false;
    }
    std::fflush(stdout);
  }
  return !allPassed ? 1 : anySkipped ? test_support::kSkippedStatus : 0;
}

}  // namespace

int main(int argc, char** argv) {
  g_programStartMs = test_support::MonotonicMs();
  test_support::NoSessionBusAutolaunch();
  const std::vector<std::string> given(argv + 1, argv + argc);
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  if (const char* verdict = getenv(kVerdictDescriptor)) {
    // A test's own process: the test, then its verdict. The games it starts do not get the
    // verdict's descriptor.
    const int fd = std::atoi(verdict);
    unsetenv(kVerdictDescriptor);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Its own bound by the clock (test_support::StartCapWatch), from where its runner began it.
    test_support::NoteTestStarted();
    if (const char* from = getenv(kCapFrom)) {
      const long long ms = std::atoll(from);
      if (ms > 0 && ms <= test_support::MonotonicMs()) test_support::g_waitNote->testStartedMs = ms;
      unsetenv(kCapFrom);
    }
    if (!test_support::StartCapWatch(GTEST_FLAG_GET(filter).c_str())) {
      std::printf("[  FAILED  ] %s: the watch of its cap could not be started\n",
                  GTEST_FLAG_GET(filter).c_str());
      return 1;
    }
    testing::UnitTest::GetInstance()->listeners().Append(new Verdict(fd));
    return RUN_ALL_TESTS();
  }
  return RunEachAlone(given);
}
