// Every test: a fresh $HOME, the game folder as working directory, headless platform. A process
// may run several tests one after the other (a suite's short tests run in one process): each
// test gets a home of its own, made as it starts and removed as it ends, the environment the
// process started with, and the headless platform as a process just started has it.
//
// The tests run in a child of the process started, which keeps a ledger of them with it: a test
// that ends the process (an `exit` or `_exit` within it, with any status) leaves the rest of the
// tests chosen unrun, and the program then fails, saying within which test and after how many,
// whatever status the child ended with. A run whose filter chose no test fails, and one in which
// a test was skipped ends with kSkippedStatus (when none failed): neither counts as passed.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "support/build_facts.h"
#include "support/fresh_game.h"
#include "support/game_fixtures.h"
#include "support/no_session_bus.h"
#include "support/skipped_status.h"
#include "support/test_cap.h"
#include "platform/common/app_identity.h"
#include "platform/headless/headless.h"
#include "datafiles/bca_archive.h"
#include "platform/process/system.h"
#include "platform/video/drawing/draw_recorder.h"
#include "profiles/hiscores.h"
#include "profiles/profile_manager.h"
#include "services/custom_file_notices.h"
#include "services/data_folders.h"
#include "services/delta_time.h"
#include "services/graphics_mode.h"
#include "services/mouse.h"
#include "services/options.h"
#include "services/save_notices.h"
#include "services/sfx.h"
#include "services/song_manager.h"
#include "support/test_support.h"
#include "program/layer_links.h"

extern char** environ;

namespace {
std::string g_home;
int g_testsStarted = 0;
// The archives' marker as the executable holds it (a test may write over it).
char g_builtMarker[sizeof SingleFileMarker];
// The program's title and the options' links to the layers above as the program starts with them
// (a test may set others).
String g_builtTitle;
TOptionsLinks g_builtOptionsLinks;
// The environment as the tests' process started with it, NAME=value each.
std::vector<std::string> g_startEnvironment;

std::vector<std::string> EnvironmentNow() {
  std::vector<std::string> now;
  for (char** entry = environ; entry && *entry; ++entry)
    if (std::strchr(*entry, '=')) now.emplace_back(*entry);
  std::sort(now.begin(), now.end());
  return now;
}

std::map<std::string, std::string> ByName(const std::vector<std::string>& environment) {
  std::map<std::string, std::string> byName;
  for (const std::string& entry : environment) {
    const size_t equals = entry.find('=');
    byName.emplace(entry.substr(0, equals), entry.substr(equals + 1));
  }
  return byName;
}

// Whatever a test before set, changed or took away of the environment is put back.
void PutBackTheEnvironment() {
  const std::vector<std::string> now = EnvironmentNow();
  if (now == g_startEnvironment) return;
  const std::map<std::string, std::string> start = ByName(g_startEnvironment);
  const std::map<std::string, std::string> current = ByName(now);
  for (const auto& [name, value] : current)
    if (start.count(name) == 0) unsetenv(name.c_str());
  for (const auto& [name, value] : start) {
    const auto found = current.find(name);
    if (found == current.end() || found->second != value) setenv(name.c_str(), value.c_str(), 1);
  }
}
}  // namespace

namespace test_support {
const std::string& TempHome() { return g_home; }
int TestsStartedInThisProcess() { return g_testsStarted; }
std::string GameDir() { return build_facts::kGameDir; }
std::string SourceDir() { return build_facts::kSourceDir; }
}  // namespace test_support

namespace {
void NoteTheHome(const char* home);

class FreshHomeForEachTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    ++g_testsStarted;
    test_support::NoteTestStarted();
    PutBackTheEnvironment();
    char tmpl[] = "/tmp/mirethorn-test-XXXXXX";
    if (!mkdtemp(tmpl)) {
      std::perror("mkdtemp");
      std::abort();
    }
    g_home = tmpl;
    NoteTheHome(tmpl);
    setenv("HOME", tmpl, 1);
    // The game's, the services' and the player's files' objects as a process starts: none made
    // yet. (Let go before the platform restarts: what they let go of is still there.)
    FreshGame();
    TDeltaTime::DeltaTList = nullptr;
    deltaTime = nullptr;
    delta = 0.0;
    mouse = nullptr;
    options = nullptr;
    saveToProfile = 0;
    soundQueue = nullptr;
    globalSnd = nullptr;
    songManager = nullptr;
    profile = nullptr;
    hiscore = nullptr;
    bundleDir.clear();
    // The platform as a process just started has it: what the test before left (its screen,
    // sounds, script, clock, recorded boxes, injected failures, the saver's states of files and
    // the locks it held) goes, and the game folder is the working folder again.
    drawrec::Stop();
    headless::Restart();
    if (chdir(build_facts::kGameDir) != 0) {
      std::perror("chdir to the game folder");
      std::abort();
    }
    // The game's start as a process begins it: the user folder of this home not looked for
    // yet, no screen mode chosen, no notice waiting or told, the archives' marker as built.
    ForgetDataFolders();
    ForgetSaveNotices();
    ForgetCustomFileNotices();
    ForgetUnreadableProfilesTold();
    gfxDriverSet = 0;
    std::memcpy(SingleFileMarker, g_builtMarker, sizeof SingleFileMarker);
    AppFile.clear();
    AppTitle = g_builtTitle;
    optionsLinks = g_builtOptionsLinks;
    // The peak of resident memory a test measures is its own, as in a process of its own.
    test_support::ResetPeakResident();
  }
  void OnTestEnd(const testing::TestInfo&) override {
    test_support::NoteTestEnded();
    std::error_code ec;
    std::filesystem::remove_all(g_home, ec);
    NoteTheHome("");
  }
};

// ---- The ledger of the tests run ----

// How far the tests' process came, in memory it shares with the process that started it (which
// reads it once the child has ended). Only the tests' process writes it.
struct Ledger {
  pid_t tests = 0;             // the process that runs the tests
  std::atomic<int> chosen{0};  // the tests the flags chose, in every round begun
  std::atomic<int> started{0};
  std::atomic<int> ended{0};
  std::atomic<bool> allRan{false};  // every round chosen ran to its end
  char running[1024] = {};          // the test that runs, or "" between two
  char home[256] = {};              // its home, or "" between two
  test_support::WaitNote note;      // what the test that runs waits for, and since when it runs
};
Ledger* g_ledger = nullptr;

// A process forked by a test (which shares the ledger's memory) writes nothing in it.
bool OursToWrite() { return g_ledger && g_ledger->tests == getpid(); }

void NoteTheHome(const char* home) {
  if (OursToWrite()) std::snprintf(g_ledger->home, sizeof g_ledger->home, "%s", home);
}

class Ledgered : public testing::EmptyTestEventListener {
  void OnTestIterationStart(const testing::UnitTest& unit, int) override {
    if (OursToWrite()) g_ledger->chosen += unit.test_to_run_count();
  }
  void OnTestStart(const testing::TestInfo& test) override {
    if (!OursToWrite()) return;
    std::snprintf(g_ledger->running, sizeof g_ledger->running, "%s.%s", test.test_suite_name(),
                  test.name());
    ++g_ledger->started;
  }
  void OnTestEnd(const testing::TestInfo&) override {
    if (!OursToWrite()) return;
    ++g_ledger->ended;
    g_ledger->running[0] = '\0';
  }
};

// A debugger or a tracer follows the process it started: the tests then run in it.
bool Traced() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
  return false;
}

volatile sig_atomic_t g_testsProcess = 0;

// The signals that end a run, sent to the process started, reach the tests' process too.
void PassOn(int signal) {
  if (g_testsProcess > 0) kill(static_cast<pid_t>(g_testsProcess), signal);
}

// What the ledger says of a child that ended before every test chosen had run.
void TellTheTestsNotRun(const char* how) {
  const int chosen = g_ledger->chosen.load();
  const int ended = g_ledger->ended.load();
  std::string where;
  if (g_ledger->running[0] != '\0')
    where = std::string("within ") + g_ledger->running;
  else if (g_ledger->started.load() == 0)
    where = "before its first test";
  else
    where = "between two tests";
  std::printf("[  FAILED  ] The tests' process %s %s, with %d of the %d tests chosen ended: "
              "the rest did not run.\n",
              how, where.c_str(), ended, chosen);
  std::fflush(stdout);
}

// Runs the tests in a child and ends this process with its verdict: the child's status when every
// test chosen ran, a failure otherwise. Returns only in the child, or where the tests run in this
// process (a listing of them, a death test's own process, which is to end within its test, a
// debugger).
void RunTheTestsInAChild() {
  if (GTEST_FLAG_GET(list_tests) || !GTEST_FLAG_GET(internal_run_death_test).empty() || Traced())
    return;
  void* shared = mmap(nullptr, sizeof(Ledger), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                      -1, 0);
  if (shared == MAP_FAILED) {
    std::perror("[  FAILED  ] No ledger of the tests could be made (mmap)");
    _exit(1);
  }
  g_ledger = new (shared) Ledger;
  // Each test's own bound by the clock is kept from here (test_support::TestCapSeconds): the
  // tests' process notes in the ledger what its test waits for.
  test_support::g_waitNote = &g_ledger->note;
  const pid_t keeper = getpid();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    std::perror("[  FAILED  ] The tests' process could not be started (fork)");
    _exit(1);
  }
  if (child == 0) {
    // Not left running should the process that started it be killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != keeper) _exit(1);
    g_ledger->tests = getpid();
    g_ledger->note.owner = getpid();
    testing::UnitTest::GetInstance()->listeners().Append(new Ledgered);
    return;
  }
  g_testsProcess = child;
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) std::signal(signal, PassOn);
  // A test that runs past its cap is ended with what it started, and said to have been: what it
  // waited for, from the ledger.
  const int cap = test_support::TestCapSeconds();
  bool capped = false;
  int status = 0;
  for (;;) {
    const pid_t got = waitpid(child, &status, capped ? 0 : WNOHANG);
    if (got == child) break;
    if (got < 0 && errno != EINTR) {
      std::perror("[  FAILED  ] The tests' process could not be waited for (waitpid)");
      _exit(1);
    }
    const int64_t started = g_ledger->note.testStartedMs.load();
    if (got == 0 && started != 0 && test_support::MonotonicMs() - started >= cap * 1000LL) {
      static char words[1024];
      test_support::CapWords(words, sizeof words, g_ledger->running, cap, g_ledger->note);
      std::fflush(stdout);
      test_support::WriteAll(STDOUT_FILENO, words);
      test_support::SignalChildrenOf(child, SIGKILL);
      kill(child, SIGKILL);
      capped = true;
      continue;
    }
    if (got == 0) usleep(50 * 1000);
  }
  // A process that ended within a test (on purpose, or killed) left that test's home behind.
  if (g_ledger->home[0] != '\0') {
    std::error_code error;
    std::filesystem::remove_all(g_ledger->home, error);
  }
  if (capped) {
    TellTheTestsNotRun("was ended at its test's cap");
    _exit(1);
  }
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    TellTheTestsNotRun(("was ended by signal " + std::to_string(signal) + " (" +
                        strsignal(signal) + ")").c_str());
    // Ended as the child was, as a runner would see the tests' process end alone.
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  if (!g_ledger->allRan.load()) {
    TellTheTestsNotRun(("ended with status " + std::to_string(code)).c_str());
    _exit(code != 0 ? code : 1);
  }
  _exit(code);
}

// The program's status from GoogleTest's: a failure when the filter chose no test, and when none
// failed but some were skipped, kSkippedStatus (of the last round, with --gtest_repeat).
int StatusOfTheRun(int status) {
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  if (status != 0) return status;
  if (unit.test_to_run_count() == 0) {
    std::printf("[  FAILED  ] No test matches the filter %s: none ran.\n",
                GTEST_FLAG_GET(filter).c_str());
    return 1;
  }
  if (unit.skipped_test_count() > 0) {
    std::printf("[  SKIPPED ] %d of the %d tests chosen did not run: not counted as passed.\n",
                unit.skipped_test_count(), unit.test_to_run_count());
    return test_support::kSkippedStatus;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  test_support::NoSessionBusAutolaunch();
  LinkLayers();
  testing::InitGoogleTest(&argc, argv);
  RunTheTestsInAChild();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::error_code ec;
  std::filesystem::create_directories(build_facts::kGameDir, ec);
  if (chdir(build_facts::kGameDir) != 0) {
    std::perror("chdir to the game folder");
    return 1;
  }
  headless::Enable();
  std::memcpy(g_builtMarker, SingleFileMarker, sizeof SingleFileMarker);
  NoteTheGameAsBuilt();
  g_builtTitle = AppTitle;
  g_builtOptionsLinks = optionsLinks;
  g_startEnvironment = EnvironmentNow();
  testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeForEachTest);
  const int status = RUN_ALL_TESTS();
  if (g_ledger) g_ledger->allRan = true;
  return StatusOfTheRun(status);
}
