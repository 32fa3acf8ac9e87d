// The built game in a window on a desktop, ended in each way a player's desktop ends programs
// while a quest level is played: the window closed, or destroyed by another program, a closed
// terminal (SIGHUP), a termination (SIGTERM), a logout (SIGTERM then SIGHUP), Ctrl+C and
// Ctrl+\ (SIGINT, SIGQUIT), kill with a signal the game has no use for (SIGUSR1), a timer
// (SIGALRM), a termination while the X server does not answer, one while the game is stuck in it
// holding its standard streams' locks or works in it for seconds, one while the X server does not
// answer and nobody reads the game's standard error, and the X server ending. Each saves the
// level in progress in the profile before the game ends, and an ending by signal takes at most
// ten seconds; a closed standard output never ends the game, nor does a start with a standard
// stream closed. An ending by signal waits on nobody: no message box, neither the
// notices still waiting nor a second copy's "already running", which stays above the first
// copy's window while it shows. A desktop smaller than the window gets the window whole on it,
// made smaller.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game_on_desktop.h"
#include "support/full_pipe.h"
#include "support/build_facts.h"
#include "support/sanitized_build.h"
#include "profiles/profile_manager.h"
#include "platform/common/steady_time.h"

namespace {

using namespace desktop_game;  // NOLINT: the road's screens and the fixture

// How one ending is brought about.
enum class Way {
  kSignals,
  kLostDisplay,
  kClosedWindow,
  kDestroyedWindow,
  kFrozenDisplay,
  kFrozenDisplayUnreadError,  // the same, the game's standard error a full pipe nobody reads
  kBlockedHoldingTheStreams,  // the main thread blocked in the display holding stdio's locks
  kBusyInTheDisplay           // the main thread working for 8 s in the display, then on
};

// How long the main thread works in the display after the signal (kBusyInTheDisplay).
constexpr const char* kBusyMs = "8000";

// The longest an ending by signal may take.
constexpr int kEndsWithinMs = 10000;
// The longest the clock may run while the test waits for a game to end, however long the game
// waited for a processor meanwhile: within each test's 300 s, with the road to the ending before
// it.
constexpr int64_t kLongestEndingWaitMs = 120000;

// The most processor time the game may use from a signal while it loads to its exit.
const double kEndsAfterLoadingSeconds = test_support::Sanitized() ? 2.0 : 0.5;

struct Ending {
  const char* name;
  Way way;
  std::vector<int> signals;  // sent in turn, at once
  int status;                // the game's exit status
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void PrintTo(const Ending& ending, std::ostream* os) { *os << ending.name; }

// The game's process `pid` as seen from outside while it ends: how long each of its threads has
// waited for a processor, and whether it has called its exit yet. On a busy machine a game ready
// to end can wait its turn for seconds, which is the machine's time and not the game's. Once it
// has called its exit, what is left is the kernel's: each thread is given a processor once more to
// die, and the last to go, which also frees the memory, holds the exit back from the parent. That
// last one is Mesa's shader cache thread, which runs at the lowest priority (nice 19): with every
// processor taken it has been seen to wait seconds for its turn, a wait that its statistics count
// only once it has run, and then it is gone. No file to read (a kernel without scheduler
// statistics) counts as no wait.
class EndingSeenFromOutside {
 public:
  explicit EndingSeenFromOutside(pid_t pid) : pid_(pid) {
    Look();
    firstLook_ = false;
  }

  // Reads the threads again; call it while the process has not been waited for.
  void Look() {
    if (exited_) return;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", ec)) {
      const std::string status = ReadText(task.path() / "status");
      // The exit has every other thread called to die by a SIGKILL of its own; a thread that
      // has died already is a zombie.
      const std::string state = Field(status, "State:");
      const unsigned long long pending =
          std::strtoull(Field(status, "SigPnd:").c_str(), nullptr, 16);
      if (state.rfind('Z', 0) == 0 || state.rfind('X', 0) == 0 ||
          ((pending >> (SIGKILL - 1)) & 1) != 0) {
        exited_ = true;
        return;
      }
      long long waitedNs = 0;
      if (!QueueWaitNs((task.path() / "schedstat").string(), waitedNs)) continue;
      // A thread made after the first look (one the ending starts) has waited only since.
      const auto [first, added] =
          firstNs_.emplace(task.path().filename().string(), firstLook_ ? waitedNs : 0);
      longestMs_ = std::max<int64_t>(longestMs_, (waitedNs - first->second) / 1000000);
    }
  }
  // The longest any one thread waited: the most the ending's own path can have lost to the
  // machine (what several threads waited side by side is not added up).
  int64_t LongestMs() const { return longestMs_; }
  // The process has called its exit, or died.
  bool Exited() const { return exited_; }

 private:
  // The value of the line `name` of a /proc status file ("" when it has none).
  static std::string Field(const std::string& status, const std::string& name) {
    const size_t at = status.find("\n" + name);
    if (at == std::string::npos) return {};
    const size_t begin = status.find_first_not_of(" \t", at + 1 + name.size());
    if (begin == std::string::npos) return {};
    return status.substr(begin, status.find('\n', begin) - begin);
  }

  pid_t pid_;
  bool firstLook_ = true;
  bool exited_ = false;
  std::map<std::string, long long> firstNs_;
  int64_t longestMs_ = 0;
};

// How long the calling thread has waited for a processor in all, in ns (0: not known).
long long OwnQueueWaitNs() {
  long long waitedNs = 0;
  return QueueWaitNs("/proc/thread-self/schedstat", waitedNs) ? waitedNs : 0;
}

// The exit status of the child `pid` once it has ended within `ms` of its own time (the clock
// less what it waited for a processor; by the clock, at most kLongestEndingWaitMs, so that one
// that does not end is told, with what it waited, before the test's own time is up); -1 when it
// did not, or died of a signal (its number in `signal`). `tookMs` is how long it took to call
// its exit, and `queuedMs` how much of that went on waiting for a processor (see
// EndingSeenFromOutside): its threads', and this thread's own while it was late to look again
// and see the exit. `goneMs` is how long its threads took to die after that. A process seen to
// call its exit in time is given as long again to be gone. `used`, when given, gets the
// processor time it used in all.
int ChildEndedWith(pid_t pid, int ms, int& signal, int64_t& tookMs, int64_t& queuedMs,
                   int64_t& goneMs, rusage* used = nullptr) {
  signal = 0;
  queuedMs = 0;
  goneMs = 0;
  const int64_t start = SteadyMs();
  EndingSeenFromOutside ending(pid);
  int64_t exitedAt = -1;
  long long ownWaitNs = OwnQueueWaitNs();
  while (exitedAt >= 0 ? SteadyMs() - exitedAt < ms
                       : SteadyMs() - start - queuedMs < ms &&
                             SteadyMs() - start < kLongestEndingWaitMs) {
    int64_t ownLateMs = 0;
    if (exitedAt < 0) {
      ending.Look();
      queuedMs = ending.LongestMs();
      const long long ownNs = OwnQueueWaitNs();
      ownLateMs = (ownNs - ownWaitNs) / 1000000;
      ownWaitNs = ownNs;
      if (ending.Exited()) {
        exitedAt = SteadyMs();
        queuedMs += ownLateMs;
      }
    }
    int raw = 0;
    if (wait4(pid, &raw, WNOHANG, used) == pid) {
      const int64_t now = SteadyMs();
      // Gone between two looks: it called its exit since the last.
      if (exitedAt < 0) {
        exitedAt = now;
        queuedMs += ownLateMs;
      }
      tookMs = exitedAt - start;
      goneMs = now - exitedAt;
      if (WIFSIGNALED(raw)) signal = WTERMSIG(raw);
      return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    SDL_Delay(20);
  }
  tookMs = SteadyMs() - start;
  std::printf("did not end in %lld ms, %lld ms of it waiting for a processor\n",
              static_cast<long long>(tookMs), static_cast<long long>(queuedMs));
  return -1;
}

class GameEndings : public GameOnADesktop {
 protected:
  // The sanitizers' reports of the games a test starts, and of their children, go to files of
  // the test's own (log_path, to which each process adds its id), whatever becomes of the game's
  // standard error (thrown away, or a pipe read only in part) and of its status (a game stopped
  // at the test's end is not asked for one): any such file fails the test, with its report. The
  // leak check's count of what the suppressions left out is no report.
  void SetUp() override {
    GameOnADesktop::SetUp();
    if (home_.empty()) return;
    reports_ = home_ + "-sanitizers";
    ReportTo(reports_);
  }
  static void ReportTo(const std::string& where) {
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      const char* before = getenv(name);
      std::string options = before && *before ? std::string(before) + ":" : "";
      options += "log_path=" + where;
      if (std::strcmp(name, "LSAN_OPTIONS") == 0) options += ":print_suppressions=0";
      setenv(name, options.c_str(), 1);
    }
  }

  // As the fixture's, and tookMs_ is how long it took of the game's own time to call its exit:
  // without what it waited for a processor on a busy machine, nor the kernel's clearing away of
  // its threads after it.
  int EndedWith(int ms, int& signal) {
    int64_t took = 0, queued = 0, gone = 0;
    const int status = ChildEndedWith(game_, ms, signal, took, queued, gone);
    if (status != -1 || signal != 0) game_ = -1;
    tookMs_ = took - queued;
    if (queued > 0 || gone > 0)
      std::printf("called its exit %lld ms after, %lld ms of it waiting for a processor; its "
                  "threads were gone %lld ms later\n",
                  static_cast<long long>(took), static_cast<long long>(queued),
                  static_cast<long long>(gone));
    return status;
  }

  // Sends `sig` to the game and waits for its end: its exit status (-1: it did not end within
  // 20 s). An ending by signal takes at most kEndsWithinMs, and never kills the game.
  int EndedOnSignal(int sig) {
    kill(game_, sig);
    int signal = 0;
    const int status = EndedWith(20000, signal);
    if (signal != 0) ADD_FAILURE() << "died of signal " << signal;
    EXPECT_LE(tookMs_, kEndsWithinMs) << "to end on signal " << sig;
    std::printf("ended %lld ms after signal %d\n", static_cast<long long>(tookMs_), sig);
    return status;
  }

  // Starts the game as StartGame does, but with the descriptors `closed` (of 0, 1 and 2) closed
  // in it, its standard error into a pipe that TakeErr reads when `err` (else thrown away, or
  // closed), and no file it writes larger than `fileLimit` bytes when that is not negative. The
  // new process's id; the window is waited for when `window`.
  pid_t StartGameWith(const std::vector<int>& closed, bool err, long fileLimit, bool window) {
    int pipeFds[2] = {-1, -1};
    if (err && pipe(pipeFds) != 0) return -1;
    const std::string report = home_ + "-screens";
    fs::remove(report);
    setenv("MIRETHORN_SCREEN_FILE", report.c_str(), 1);
    std::fflush(nullptr);
    const std::string exe = GameDir() + "/mirethorn";
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(1);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(err ? pipeFds[1] : null, STDERR_FILENO);
      if (err) {
        close(pipeFds[0]);
        close(pipeFds[1]);
      }
      for (int fd : closed) close(fd);
      if (fileLimit >= 0) {
        // No report file can be written: reports go to standard error.
        ReportTo("stderr");
        const rlimit limit{static_cast<rlim_t>(fileLimit), static_cast<rlim_t>(fileLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      execl(exe.c_str(), "mirethorn", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (err) {
      close(pipeFds[1]);
      fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
      errFd_ = pipeFds[0];
    }
    if (!window) return pid;
    game_ = pid;
    // As StartGame: the window is looked for once the game has reported its screen. A game
    // that may write no file cannot report it: its window counts once the same one is found
    // twice, the game having worked a few frames between the looks (the first window it opens
    // is soon replaced by its renderer's).
    const Waiting waiting(game_, kStartsWithinMs);
    do {
      std::error_code error;
      const bool reported = fs::file_size(report, error) > 0 && !error;
      if (reported || fileLimit >= 0) {
        window_ = FindWindow();
        if (window_ != 0 && !reported) {
          WorkedOn(500);
          if (FindWindow() != window_) window_ = 0;
        }
        if (window_ != 0 && x_desktop::WindowOrigin(window_, left_, top_)) return pid;
      }
      SDL_Delay(100);
    } while (!waiting.Over());
    window_ = 0;
    return pid;
  }

  // What the game started by StartGameWith wrote on standard error so far.
  std::string TakeErr() {
    char buf[4096];
    ssize_t n = 0;
    while (errFd_ >= 0 && (n = read(errFd_, buf, sizeof buf)) > 0) err_.append(buf, static_cast<size_t>(n));
    return err_;
  }
  void TearDown() override {
    GameOnADesktop::TearDown();
    if (errFd_ >= 0) close(errFd_);
    if (reports_.empty()) return;
    const fs::path reports(reports_);
    const std::string prefix = reports.filename().string() + ".";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(reports.parent_path(), error)) {
      if (entry.path().filename().string().rfind(prefix, 0) != 0) continue;
      ADD_FAILURE() << "a sanitizer reported in the game (" << entry.path().filename().string()
                    << "):\n" << ReadText(entry.path());
      fs::remove(entry.path(), error);
    }
  }

  // The exit status of a second copy `second` started by StartGameWith, once it has ended within
  // 20 s (-1: it did not, and was killed, or died of a signal), and how long it took of its own
  // time (see EndedWith). It said on standard error that the game is already running, and the
  // processes of its message box `box` have gone with it.
  int SecondCopyEnded(pid_t second, const std::vector<pid_t>& box, int64_t& tookMs) {
    int signal = 0;
    int64_t queued = 0, gone = 0;
    const int status = ChildEndedWith(second, 20000, signal, tookMs, queued, gone);
    tookMs -= queued;
    if (status == -1 && signal == 0) {
      ADD_FAILURE() << "the second copy did not end";
      kill(second, SIGKILL);
      waitpid(second, nullptr, 0);
    }
    if (signal != 0) ADD_FAILURE() << "the second copy died of signal " << signal;
    const std::string told = TakeErr();
    EXPECT_NE(told.find("already running"), std::string::npos) << told;
    for (pid_t p : box) {
      const bool gone = kill(p, 0) != 0;
      EXPECT_TRUE(gone) << "the message box's process " << p << " is left behind";
      if (!gone) kill(p, SIGKILL);
    }
    return status;
  }

  std::string UserFolder() const { return home_ + "/Library/Preferences/.Glyphor"; }
  // The names of the files of the profile folder, for a failure's message.
  std::string ProfilesWritten() const {
    std::string names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(UserFolder() + "/profiles-levelpack", error))
      names += entry.path().filename().string() + " ";
    return names.empty() ? "none" : names;
  }
  std::string Options() const { return ReadText(UserFolder() + "/data/options.tsc"); }
  // A profile file that cannot be read, as the scan at start-up meets it.
  void DamagedProfile() {
    fs::create_directories(UserFolder() + "/profiles-levelpack");
    std::ofstream(UserFolder() + "/profiles-levelpack/zed.dat") << "no profile {{ at all\n";
  }

  // A first start over an empty home on the stalled disk (stalled_disk_preload.c): once a file
  // stands at `stallFrom`, every flush waits for ever, as a network home that stops answering.
  bool StartGameOnADiskThatStops(const std::string& stallFrom) {
    EmptyHome();
    fs::remove(stallFrom);
    setenv("LD_PRELOAD", build_facts::kStalledDiskLibrary, 1);
    setenv("STALL_FROM_FILE", stallFrom.c_str(), 1);
    setenv("STALL_FSYNC_MS", "-1", 1);
    setenv("STALL_DIR_FSYNC_MS", "-1", 1);
    const bool started = StartGame();
    for (const char* name : {"LD_PRELOAD", "STALL_FROM_FILE", "STALL_FSYNC_MS", "STALL_DIR_FSYNC_MS"})
      unsetenv(name);
    return started;
  }

  int64_t tookMs_ = 0;
  int errFd_ = -1;
  std::string err_;
  std::string reports_;  // the prefix of the sanitizers' report files ("": none asked)
};

class GameEndsWhileALevelIsPlayed : public GameEndings,
                                    public ::testing::WithParamInterface<Ending> {};

TEST_P(GameEndsWhileALevelIsPlayed, TheLevelInProgressIsSavedInTheProfile) {
  const Ending& ending = GetParam();
  EmptyHome();
  const bool held =
      ending.way == Way::kBlockedHoldingTheStreams || ending.way == Way::kBusyInTheDisplay;
  if (held) setenv("LD_PRELOAD", build_facts::kHeldMainThreadLibrary, 1);
  if (ending.way == Way::kBusyInTheDisplay) setenv("HELD_BUSY_MS", kBusyMs, 1);
  const test_support::FullPipe unread;
  const bool started =
      StartGame(-1, ending.way == Way::kFrozenDisplayUnreadError ? unread.write : -1);
  unsetenv("LD_PRELOAD");
  unsetenv("HELD_BUSY_MS");
  ASSERT_TRUE(started) << "the game's window did not show";
  PlayIntoTheFirstLevel();
  if (HasFatalFailure()) return;
  // The new profile as the game has written it (on a busy machine that may come late).
  std::string why;
  ProfilePtr atStart;
  const Waiting written(game_, kActsWithinMs);
  while (!(atStart = TProfile::Read(ProfilePath("ann"), why)) && !written.Over()) SDL_Delay(100);
  ASSERT_TRUE(atStart) << why << "; the profiles written: " << ProfilesWritten();

  switch (ending.way) {
    case Way::kClosedWindow:
      CloseWindow();
      break;
    case Way::kSignals:
      // At once, as a service manager sends SIGTERM and SIGHUP at a logout.
      for (int sig : ending.signals) kill(game_, sig);
      break;
    case Way::kLostDisplay:
      // The test lets go of the display first: its own connection would end it too.
      x_desktop::Close();
      kill(display_->Pid(), SIGKILL);
      break;
    case Way::kDestroyedWindow:
      // XDestroyWindow, as some window managers and session tools close a window.
      EXPECT_TRUE(Xdotool("windowclose " + std::to_string(window_)))
          << "the window " << window_ << " was not destroyed";
      break;
    case Way::kFrozenDisplay:
    case Way::kFrozenDisplayUnreadError:
      // The X server stops answering: the game is held inside a call to it.
      kill(display_->Pid(), SIGSTOP);
      SDL_Delay(500);
      for (int sig : ending.signals) kill(game_, sig);
      break;
    case Way::kBlockedHoldingTheStreams:
      // Blocked as in a print to a pipe nobody reads, in the display's call: whatever prints
      // beside it waits for good.
      kill(game_, SIGWINCH);
      SDL_Delay(500);
      for (int sig : ending.signals) kill(game_, sig);
      break;
    case Way::kBusyInTheDisplay:
      // Slow but alive from the signal on: it ends the game itself, taken over by nobody.
      for (int sig : ending.signals) kill(game_, sig);
      kill(game_, SIGWINCH);
      break;
  }
  int signal = 0;
  // A window destroyed under a game on a busy machine has been seen to take it 9-17 s to end,
  // and longer: the game tells the loss at once (on standard error), then ends late. It gets
  // longer than the other ways, none of which needs more than a few seconds.
  const int status = EndedWith(ending.way == Way::kDestroyedWindow ? 40000 : 20000, signal);
  if (ending.way == Way::kFrozenDisplay || ending.way == Way::kFrozenDisplayUnreadError)
    kill(display_->Pid(), SIGCONT);
  EXPECT_EQ(status, ending.status) << (signal ? "died of signal " + std::to_string(signal)
                                              : std::string("did not end as it should"));
  if (!ending.signals.empty()) {
    EXPECT_LE(tookMs_, kEndsWithinMs);
  }
  std::printf("ended %lld ms after the ending began\n", static_cast<long long>(tookMs_));
  if (ending.way == Way::kBusyInTheDisplay) {
    const std::string told = ReadText(home_ + "-stderr");
    EXPECT_EQ(told.find("saves and ends"), std::string::npos) << told;
  }

  const ProfilePtr saved = TProfile::Read(ProfilePath("ann"), why);
  ASSERT_TRUE(saved) << why;
  // The level saved as it was when the game ended: the new quest's first level, its clock run
  // on.
  EXPECT_EQ(saved->GetNumber(u"level"), 1);
  EXPECT_EQ(saved->GetNumber(u"gameState"), -3);
  EXPECT_GE(saved->GetNumber(u"levelTime"), 2000)
      << "the level's time was not saved (at the level's start: "
      << atStart->GetNumber(u"levelTime") << ")";
  // The options were written at the end too: they name the profile.
  const std::string options =
      ReadText(home_ + "/Library/Preferences/.Glyphor/data/options.tsc");
  EXPECT_NE(options.find("lastProfile=\"ann\""), std::string::npos) << options;
}

INSTANTIATE_TEST_SUITE_P(
    EveryEnding, GameEndsWhileALevelIsPlayed,
    ::testing::Values(Ending{"TheWindowClosed", Way::kClosedWindow, {}, 0},
                      Ending{"AClosedTerminal", Way::kSignals, {SIGHUP}, 0},
                      Ending{"ATermination", Way::kSignals, {SIGTERM}, 0},
                      Ending{"ALogout", Way::kSignals, {SIGTERM, SIGHUP}, 0},
                      Ending{"CtrlC", Way::kSignals, {SIGINT}, 0},
                      Ending{"CtrlBackslash", Way::kSignals, {SIGQUIT}, 0},
                      Ending{"AnUnusedSignal", Way::kSignals, {SIGUSR1}, 0},
                      Ending{"ATimer", Way::kSignals, {SIGALRM}, 0},
                      Ending{"TheDisplayLost", Way::kLostDisplay, {}, 0},
                      Ending{"TheWindowDestroyed", Way::kDestroyedWindow, {}, 0},
                      Ending{"ATerminationWhileTheDisplayDoesNotAnswer", Way::kFrozenDisplay,
                             {SIGTERM}, 0},
                      Ending{"ATerminationWhileTheDisplayDoesNotAnswerNorStandardError",
                             Way::kFrozenDisplayUnreadError, {SIGTERM}, 0},
                      Ending{"ATerminationWhileStuckHoldingTheStandardStreams",
                             Way::kBlockedHoldingTheStreams, {SIGTERM}, 0},
                      Ending{"ATerminationWhileBusyForEightSeconds", Way::kBusyInTheDisplay,
                             {SIGTERM}, 0}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// The disk stops answering (every flush waits for ever, as a network home that hangs) while a
// quest level is played, and the player ends the game: the window closed (on the title's menu it
// is the menu's Exit, the same End), or the display lost. The game ends all the same within ten
// seconds of being told to, its lock on the user folder gone with it, with a failure status and
// words that name the profile it could not save; nothing is said to be saved that was not.
class GameEndsOnADiskThatStopsAnswering : public GameEndings,
                                          public ::testing::WithParamInterface<Ending> {};

TEST_P(GameEndsOnADiskThatStopsAnswering, WithinTenSecondsNamingWhatWasNotSaved) {
  if (!*build_facts::kStalledDiskLibrary)
    GTEST_SKIP() << "built without the library that stalls the disk";
  const Ending& ending = GetParam();
  const std::string stallFrom = home_ + "-disk-stops";
  ASSERT_TRUE(StartGameOnADiskThatStops(stallFrom)) << "the game's window did not show";
  PlayIntoTheFirstLevel();
  if (HasFatalFailure()) return;
  std::ofstream(stallFrom) << "stop";
  if (ending.way == Way::kLostDisplay) {
    x_desktop::Close();
    kill(display_->Pid(), SIGKILL);
  } else {
    CloseWindow();
  }
  int signal = 0;
  const int status = EndedWith(20000, signal);
  std::printf("ended %lld ms after it was told to, status %d\n", static_cast<long long>(tookMs_),
              status);
  EXPECT_EQ(signal, 0);
  EXPECT_EQ(status, 255);
  EXPECT_LE(tookMs_, kEndsWithinMs);
  const std::string told = ReadText(home_ + "-stderr");
  std::printf("%s", told.c_str());
  const size_t notSaved = told.find("Not saved: ");
  ASSERT_NE(notSaved, std::string::npos) << told;
  EXPECT_NE(told.find(ProfilePath("ann"), notSaved), std::string::npos) << told;
  EXPECT_EQ(told.find("the game in progress is saved"), std::string::npos) << told;
  // The user folder's lock went with the game: a copy may take it at once.
  EXPECT_EQ(HoldFolderLock(UserFolder(), UserFolder() + "/running.lock"), LOCK_HELD);
}

INSTANTIATE_TEST_SUITE_P(
    PlayerEndings, GameEndsOnADiskThatStopsAnswering,
    ::testing::Values(Ending{"TheWindowClosed", Way::kClosedWindow, {}, 255},
                      Ending{"TheDisplayLost", Way::kLostDisplay, {}, 255}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// The title's Exit and its confirm, the same end as a closed window: on a disk whose flushes never
// come back from the moment the menu shows (a network home that stops answering), the game ends
// within ten seconds of the confirm, its lock on the user folder gone with it, with a failure
// status and words that name the options file it could not save, which keeps the first start's
// bytes; on a disk that answers, with 0 and the options saved.
class GameEndsThroughTheTitlesExit : public GameEndings, public ::testing::WithParamInterface<bool> {};

TEST_P(GameEndsThroughTheTitlesExit, WithinTenSecondsOfTheConfirmNamingWhatWasNotSaved) {
  if (!*build_facts::kStalledDiskLibrary)
    GTEST_SKIP() << "built without the library that stalls the disk";
  const bool diskStops = GetParam();
  const std::string stallFrom = home_ + "-disk-stops";
  ASSERT_TRUE(StartGameOnADiskThatStops(stallFrom)) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  TypeName("ann");
  Key("Return");
  ASSERT_TRUE(Shows(kTitle, kActsWithinMs, true)) << "the title's menu did not show";
  const std::string options = UserFolder() + "/data/options.tsc";
  // The first start's options are on disk before the title shows.
  const std::string before = ReadText(options);
  if (diskStops) std::ofstream(stallFrom) << "stop";
  SendClick(400, 488, 80, false);  // Exit
  WorkedOn(600, kSettleWorkSeconds);  // the confirm fades in
  ASSERT_FALSE(ShowsNow(kTitle)) << "the Exit was not taken; the window shows " << ScreensNow();
  SendClick(360, 400, 80, false);  // its Yes
  int signal = 0;
  const int status = EndedWith(20000, signal);
  std::printf("ended %lld ms after the confirm, status %d\n", static_cast<long long>(tookMs_),
              status);
  EXPECT_EQ(signal, 0);
  EXPECT_LE(tookMs_, kEndsWithinMs);
  const std::string told = ReadText(home_ + "-stderr");
  std::printf("%s", told.c_str());
  const std::string after = ReadText(options);
  EXPECT_EQ(after.rfind("Settings{", 0), 0u) << after;
  EXPECT_NE(after.find("lastProfile=\"ann\""), std::string::npos) << after;
  if (diskStops) {
    EXPECT_EQ(status, 255);
    const size_t notSaved = told.find("Not saved: ");
    ASSERT_NE(notSaved, std::string::npos) << told;
    EXPECT_NE(told.find(options, notSaved), std::string::npos) << told;
    EXPECT_EQ(after, before);
  } else {
    EXPECT_EQ(status, 0) << told;
    EXPECT_EQ(told.find("Not saved"), std::string::npos) << told;
  }
  // The user folder's lock went with the game: a copy may take it at once.
  EXPECT_EQ(HoldFolderLock(UserFolder(), UserFolder() + "/running.lock"), LOCK_HELD);
}

INSTANTIATE_TEST_SUITE_P(Disks, GameEndsThroughTheTitlesExit, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "AFlushThatNeverComesBack"
                                                         : "ADiskThatAnswers");
                         });

// The window closed one second after it shows, while the start-up's loading screens play (they
// read no close and go on drawing): the game ends within ten seconds of the close, the user
// folder's lock with it, on a disk that answers (status 0) and on one whose flushes never come
// back from the close on (status 255).
class GameClosedWhileItLoads : public GameEndings, public ::testing::WithParamInterface<bool> {};

TEST_P(GameClosedWhileItLoads, EndsWithinTenSecondsOfTheClose) {
  const bool diskStops = GetParam();
  if (diskStops && !*build_facts::kStalledDiskLibrary)
    GTEST_SKIP() << "built without the library that stalls the disk";
  const std::string stallFrom = home_ + "-disk-stops";
  const bool started = diskStops ? StartGameOnADiskThatStops(stallFrom) : (EmptyHome(), StartGame());
  ASSERT_TRUE(started) << "the game's window did not show";
  SDL_Delay(1000);
  if (diskStops) std::ofstream(stallFrom) << "stop";
  // As Alt+F4 asks it, whether or not the window has the focus yet.
  ASSERT_TRUE(x_desktop::AskToClose(window_));
  int signal = 0;
  const int status = EndedWith(20000, signal);
  std::printf("ended %lld ms after the close, status %d\n", static_cast<long long>(tookMs_),
              status);
  const std::string told = ReadText(home_ + "-stderr");
  std::printf("%s", told.c_str());
  EXPECT_EQ(signal, 0);
  EXPECT_EQ(status, diskStops ? 255 : 0) << told;
  EXPECT_LE(tookMs_, kEndsWithinMs);
  if (diskStops) EXPECT_NE(told.find("Not saved: "), std::string::npos) << told;
  // The user folder's lock went with the game: a copy may take it at once.
  EXPECT_EQ(HoldFolderLock(UserFolder(), UserFolder() + "/running.lock"), LOCK_HELD);
}

INSTANTIATE_TEST_SUITE_P(Disks, GameClosedWhileItLoads, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "AFlushThatNeverComesBack"
                                                         : "ADiskThatAnswers");
                         });

// The window closed with a notice still waiting (a damaged profile kept aside): the end shows it
// in a box, and its words are on standard error as it shows. The player gets the box's own minute
// to read it, longer than the bound of an ending that waits on nobody; a signal then closes it at
// once, and the game ends within ten seconds of the signal, the words said once.
TEST_F(GameEndings, ABoxAtTheEndWaitsOnThePlayerNotOnASignal) {
  EmptyHome();
  DamagedProfile();
  StartGameWith({}, true, -1, true);
  ASSERT_NE(window_, 0ul) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  CloseWindow();
  // Longer than the bound of an ending without a box (6.5 s), well within the box's minute.
  SDL_Delay(9000);
  ASSERT_EQ(waitpid(game_, nullptr, WNOHANG), 0)
      << "the game ended while its box waited on the player\n" << TakeErr();
  const char* const kWords = "The profile \"zed\" could not be read";
  EXPECT_NE(TakeErr().find(kWords), std::string::npos) << TakeErr();
  EXPECT_EQ(EndedOnSignal(SIGTERM), 0);
  const std::string told = TakeErr();
  const size_t first = told.find(kWords);
  ASSERT_NE(first, std::string::npos) << told;
  EXPECT_EQ(told.find(kWords, first + 1), std::string::npos) << "said twice:\n" << told;
}

// `mirethorn | head -1`: the reader of the game's output goes after the first line. Printing
// on never ends the game: a new profile made after it is named by the options at the end.
TEST_F(GameEndings, AClosedStandardOutputNeverEndsTheGame) {
  EmptyHome();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const bool started = StartGame(fds[1]);
  close(fds[1]);
  // The first line, then the reading end closed.
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&p, 1, kStartsWithinMs) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') {
  }
  close(fds[0]);
  ASSERT_TRUE(started) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  TypeName("eve");
  Key("Return");
  EXPECT_TRUE(Shows(kTitle, kActsWithinMs, true)) << "the title's menu did not show";
  CloseWindow();
  int signal = 0;
  EXPECT_EQ(EndedWith(20000, signal), 0)
      << (signal ? "died of signal " + std::to_string(signal) : std::string("did not end"));
  const std::string options =
      ReadText(home_ + "/Library/Preferences/.Glyphor/data/options.tsc");
  EXPECT_NE(options.find("lastProfile=\"eve\""), std::string::npos) << options;
}

// A start with standard streams closed (`mirethorn <&-`, `>&-`, `2>&-`, `>&- 2>&-`), also with a
// damaged profile whose cause the start tells on standard error: the window shows, the game
// plays, and a termination ends it promptly with the options saved.
struct ClosedStreams {
  const char* name;
  std::vector<int> closed;
  bool damagedProfile;
};

void PrintTo(const ClosedStreams& c, std::ostream* os) { *os << c.name; }

class GameStartedWithStreamsClosed : public GameEndings,
                                     public ::testing::WithParamInterface<ClosedStreams> {};

TEST_P(GameStartedWithStreamsClosed, PlaysAndEndsOnATermination) {
  const ClosedStreams& c = GetParam();
  EmptyHome();
  if (c.damagedProfile) DamagedProfile();
  StartGameWith(c.closed, false, -1, true);
  ASSERT_NE(window_, 0ul) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  TypeName("ann");
  Key("Return");
  // The damaged profile's notice shows over the title.
  if (!c.damagedProfile) {
    EXPECT_TRUE(Shows(kTitle, kActsWithinMs, true)) << "the title's menu did not show";
  } else {
    // The notice covers the title: the new profile's file, written as it is made, tells that
    // the name was taken; a few frames more and the title is on.
    std::string why;
    const Waiting written(game_, kActsWithinMs);
    while (!TProfile::Read(ProfilePath("ann"), why) && !written.Over()) SDL_Delay(100);
    EXPECT_TRUE(TProfile::Read(ProfilePath("ann"), why)) << why;
    WorkedOn(500, kSettleWorkSeconds);
  }
  EXPECT_EQ(EndedOnSignal(SIGTERM), 0);
  EXPECT_NE(Options().find("lastProfile=\"ann\""), std::string::npos) << Options();
}

INSTANTIATE_TEST_SUITE_P(
    EachStream, GameStartedWithStreamsClosed,
    ::testing::Values(ClosedStreams{"StandardInput", {0}, false},
                      ClosedStreams{"StandardOutput", {1}, false},
                      ClosedStreams{"StandardError", {2}, false},
                      ClosedStreams{"StandardOutputAndError", {1, 2}, false},
                      ClosedStreams{"StandardErrorWithADamagedProfile", {2}, true}),
    [](const ::testing::TestParamInfo<ClosedStreams>& info) {
      return std::string(info.param.name);
    });

// Notices that wait for the player when a termination comes on the name entry: a damaged
// profile kept aside, saves that fail for the file-size limit (as on a full disk), the user
// folder removed under the game. The game saves what it can and ends promptly without a message
// box; what it would have told goes to standard error, in the words of a game that has ended.
struct WaitingNotice {
  const char* name;
  enum { kDamagedProfile, kFilesCannotGrow, kFolderRemoved } cause;
  std::vector<const char*> told;  // on standard error
  // 255 when a file handed over is not on disk where the game keeps it: not saved, or saved into
  // a folder since removed, whether the game found the folder gone before its end routine's save
  // or after.
  int status;
};

void PrintTo(const WaitingNotice& c, std::ostream* os) { *os << c.name; }

class ATerminationWithANoticeWaiting : public GameEndings,
                                       public ::testing::WithParamInterface<WaitingNotice> {};

TEST_P(ATerminationWithANoticeWaiting, EndsWithoutAMessageBoxAndTellsItOnStandardError) {
  const WaitingNotice& c = GetParam();
  EmptyHome();
  if (c.cause == WaitingNotice::kDamagedProfile) DamagedProfile();
  StartGameWith({}, true, c.cause == WaitingNotice::kFilesCannotGrow ? 0 : -1, true);
  ASSERT_NE(window_, 0ul) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  if (c.cause == WaitingNotice::kFolderRemoved) fs::remove_all(UserFolder());
  const int status = EndedOnSignal(SIGTERM);
  const std::string told = TakeErr();
  std::printf("%s", told.c_str());
  EXPECT_EQ(status, c.status) << "a message box waits?\n" << told;
  // Nothing removed with the folder is said to be saved.
  if (c.cause == WaitingNotice::kFolderRemoved)
    EXPECT_EQ(told.find("Saved: "), std::string::npos) << told;
  for (const char* words : c.told) EXPECT_NE(told.find(words), std::string::npos) << words << "\n" << told;
  EXPECT_EQ(told.find("the next save will try again"), std::string::npos) << told;
}

INSTANTIATE_TEST_SUITE_P(
    EachNotice, ATerminationWithANoticeWaiting,
    ::testing::Values(
        WaitingNotice{"ADamagedProfile", WaitingNotice::kDamagedProfile,
                      {"The profile \"zed\" could not be read"}, 0},
        WaitingNotice{"SavesThatFail", WaitingNotice::kFilesCannotGrow,
                      {"The options could not be saved.", "The game has ended without this save.",
                       "Not saved: "},
                      255},
        WaitingNotice{"TheUserFolderRemoved", WaitingNotice::kFolderRemoved,
                      {"Not on disk where the game keeps it (its folder was deleted, moved or "
                       "replaced while the game ran): "},
                      255}),
    [](const ::testing::TestParamInfo<WaitingNotice>& info) {
      return std::string(info.param.name);
    });

// A second copy on the same home shows that the game is already running; a termination closes
// its message box at once, and the copy ends as that start ends (status 255: it never played),
// leaving no box behind. The first copy plays on.
TEST_F(GameEndings, ATerminationClosesTheAlreadyRunningBoxOfASecondCopy) {
  EmptyHome();
  ASSERT_TRUE(StartGame()) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  const pid_t second = StartGameWith({}, true, -1, false);
  std::vector<pid_t> box;
  const Waiting boxShows(second, kStartsWithinMs);
  do {
    SDL_Delay(100);
    box = ChildrenOf(second);
  } while (box.empty() && !boxShows.Over());
  ASSERT_FALSE(box.empty()) << "the second copy shows no message box\n" << TakeErr();
  SDL_Delay(500);
  kill(second, SIGTERM);
  int64_t took = 0;
  EXPECT_EQ(SecondCopyEnded(second, box, took), 255);
  EXPECT_LE(took, kEndsWithinMs);
  std::printf("the second copy ended %lld ms after SIGTERM\n", static_cast<long long>(took));
  // The X server takes the box's window away once it has seen its process go, which on a busy
  // machine can be after this look: the first copy is given the time a screen takes to show.
  EXPECT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "the first copy does not play on";
}

// The message box of a copy of the game that has no window of its own: a dialog titled as the
// game (0: none shows).
unsigned long GamesMessageBox() {
  for (unsigned long id : x_desktop::StackedWindows())
    if (x_desktop::IsDialog(id) && x_desktop::WindowTitle(id) == "Mirethorn") return id;
  return 0;
}

// Where the window `id` stands in the window manager's stacking, from the bottom (-1: not
// there).
int StackedAt(unsigned long id) {
  const std::vector<unsigned long> stack = x_desktop::StackedWindows();
  const auto at = std::find(stack.begin(), stack.end(), id);
  return at == stack.end() ? -1 : static_cast<int>(at - stack.begin());
}

// A second copy started while the player clicks on in the first copy's window: its "already
// running" box came up, and the next click brought that window back over it, where the box
// waited unseen. The box stays above the window, and closing it (at its frame's close button)
// ends the copy as that start ends (status 255), leaving no box behind; the first copy plays on.
TEST_F(GameEndings, ASecondCopysBoxShowsAboveTheFirstCopysWindow) {
  EmptyHome();
  ASSERT_TRUE(StartGame()) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  const pid_t second = StartGameWith({}, true, -1, false);
  // Clicks on a bare corner of the name entry, a few a second, until the box shows and for a
  // second after.
  const auto click = [this] {
    Xdotool("mousemove --window " + std::to_string(window_) + " 30 30 click 1");
    SDL_Delay(100);
  };
  unsigned long box = 0;
  const Waiting shows(second, kStartsWithinMs);
  do {
    click();
    box = GamesMessageBox();
  } while (box == 0 && !shows.Over());
  for (int n = 0; n < 10 && box != 0; ++n) click();
  const std::vector<pid_t> boxProcesses = ChildrenOf(second);
  if (box == 0) {
    kill(second, SIGKILL);
    waitpid(second, nullptr, 0);
  }
  ASSERT_NE(box, 0ul) << "the second copy shows no message box\n" << TakeErr();
  // The window manager and the copy have a few of the copy's frames of time to put it there.
  const Waiting raised(second, 5000);
  while (!(StackedAt(box) > StackedAt(window_)) && !raised.Over()) SDL_Delay(50);
  EXPECT_GT(StackedAt(box), StackedAt(window_))
      << "the box " << box << " is stacked under the first copy's window " << window_;
  x_desktop::AskToClose(box);
  int64_t took = 0;
  EXPECT_EQ(SecondCopyEnded(second, boxProcesses, took), 255) << "once its box was closed";
  EXPECT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "the first copy does not play on";
}

// A user folder behind a link to a disk not mounted: the game refuses to start, in a box that
// names both paths. The box is as wide as its longest line; every line stays within the desktop,
// and the box is closed as any other. The game ends as a refused start does (status 255).
TEST_F(GameEndings, TheRefusalOfAUserFolderBehindALinkToNowhereFitsTheDesktop) {
  EmptyHome();
  fs::create_directories(home_ + "/Library");
  fs::create_directory_symlink(
      "/media/player/the-usb-stick-that-holds-the-saved-games-and-is-not-plugged-in/Preferences",
      home_ + "/Library/Preferences");
  const pid_t refused = StartGameWith({}, true, -1, false);
  unsigned long box = 0;
  const Waiting shows(refused, kStartsWithinMs);
  while ((box = GamesMessageBox()) == 0 && !shows.Over()) SDL_Delay(100);
  const std::vector<pid_t> boxProcesses = ChildrenOf(refused);
  int wide = 0, high = 0;
  const bool measured = box != 0 && x_desktop::WindowSize(box, wide, high);
  if (box != 0) x_desktop::AskToClose(box);
  int signal = 0;
  int64_t took = 0, queued = 0, gone = 0;
  const int status = ChildEndedWith(refused, 20000, signal, took, queued, gone);
  if (status == -1 && signal == 0) kill(refused, SIGKILL), waitpid(refused, nullptr, 0);
  for (pid_t p : boxProcesses)
    if (kill(p, 0) == 0) kill(p, SIGKILL);
  ASSERT_TRUE(measured) << "no refusal box showed\n" << TakeErr();
  std::printf("the refusal's box is %d x %d pixels\n", wide, high);
  EXPECT_LE(wide, 1024) << "the box is " << wide << " pixels wide on a desktop of 1024";
  EXPECT_EQ(status, 255);
  EXPECT_NE(TakeErr().find("which leads nowhere"), std::string::npos) << TakeErr();
}

// The loading screen, its caption shown and its last ball still dark: the game is loading.
const GameScreen kLoading{"the loading screen", {{330, 398, 0xE5B667u}, {300, 395, 0x614322u},
                                                 {490, 455, 0x524A76u}, {580, 455, 0x524A76u}}};

// SIGHUP while the game loads (a terminal closed right after the start) ends it as promptly as on
// any other screen, with the options saved. The game is held still once its loading screen
// shows, and seen still loading before the signal comes.
TEST_F(GameEndings, ASignalWhileTheGameLoadsEndsItPromptly) {
  EmptyHome();
  ASSERT_TRUE(StartGame()) << "the game's window did not show";
  bool loading = false;
  const Waiting waiting(game_, kStartsWithinMs);
  do {
    if (ShowsNow(kLoading)) {
      kill(game_, SIGSTOP);
      // What the game drew before it was held reaches the screen meanwhile.
      SDL_Delay(200);
      loading = ShowsNow(kLoading);
      if (loading) break;
      kill(game_, SIGCONT);
    }
    SDL_Delay(10);
  } while (!waiting.Over());
  ASSERT_TRUE(loading) << "the loading screen did not show";
  // As the rusage of its end below: with the helpers it has started and waited for.
  const double loaded = CpuSeconds(game_, false, true);
  kill(game_, SIGHUP);
  kill(game_, SIGCONT);
  // Its exit, and the processor time it used in all.
  int signal = 0;
  int64_t took = 0, queued = 0, gone = 0;
  rusage used{};
  const int status = ChildEndedWith(game_, 20000, signal, took, queued, gone, &used);
  ASSERT_TRUE(status != -1 || signal != 0) << "the game did not end";
  game_ = -1;
  ASSERT_EQ(signal, 0) << "died of signal " << signal;
  EXPECT_EQ(status, 0);
  const int64_t tookMs = took - queued;
  const double total = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                       static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
  std::printf("called its exit %lld ms after the signal (%lld ms of it waiting for a processor, "
              "its threads gone %lld ms later), having worked %.2f s of processor time before it "
              "and %.2f s after\n",
              static_cast<long long>(took), static_cast<long long>(queued),
              static_cast<long long>(gone), loaded, total - loaded);
  // Promptly: the game does not load on (from here to the name entry it works over 5 s, its
  // ending a few hundredths), and within the time any ending by signal is given. Under the
  // sanitizers the ending works some ten times longer, its leak check included, and a busy
  // machine's page faults stretch that again; the load is slower still.
  EXPECT_LT(total - loaded, kEndsAfterLoadingSeconds);
  EXPECT_LE(tookMs, kEndsWithinMs);
  EXPECT_NE(Options().find("Settings{"), std::string::npos) << Options();
}

// A desktop smaller than the game's 800 x 600, or of its very size, where the window fits but
// its title bar would not.
class SmallDesktop : public GameEndings, public testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void DesktopSize(int& wide, int& high) override {
    wide = kWide;
    high = kHigh;
  }
  const int kWide = GetParam().first, kHigh = GetParam().second;
};

INSTANTIATE_TEST_SUITE_P(Sizes, SmallDesktop,
                         testing::Values(std::make_pair(640, 480), std::make_pair(800, 600)));

TEST_P(SmallDesktop, TheWindowOpensWholeOnItScaledToFit) {
  EmptyHome();
  ASSERT_TRUE(StartGame()) << "the game's window did not show";
  // The window manager's frame and the window's final place, once they have settled.
  int left = 0, right = 0, top = 0, bottom = 0, x = 0, y = 0, w = 0, h = 0;
  for (int t = 0; t < kActsWithinMs; t += 100) {
    SDL_Delay(100);
    if (x_desktop::FrameExtents(window_, left, right, top, bottom) && t >= 1000) break;
  }
  SDL_Delay(500);
  ASSERT_TRUE(x_desktop::WindowOrigin(window_, x, y));
  ASSERT_TRUE(x_desktop::WindowSize(window_, w, h));
  // Its frame too (the pixels outside the desktop could not be read either).
  ASSERT_TRUE(x - left >= 0 && y - top >= 0 && x + w + right <= kWide && y + h + bottom <= kHigh)
      << "window at " << x << "," << y << ", " << w << " x " << h << ", frame " << left << ","
      << right << "," << top << "," << bottom;
  // Scaled, its shape kept: the picture fills it without bars of more than a pixel.
  EXPECT_LT(w, 800);
  EXPECT_NEAR(w * 3, h * 4, 8) << w << " x " << h;
  // The name entry shows in it, scaled.
  const double scale = w / 800.0;
  bool shows = false;
  const Waiting waiting(game_, kStartsWithinMs);
  while (!shows && !waiting.Over()) {
    shows = true;
    for (const Spot& s : kNameEntry.spots) {
      const unsigned long got = x_desktop::Pixel(x + static_cast<int>(s.x * scale),
                                                 y + static_cast<int>(s.y * scale));
      shows = shows && got != 0xFFFFFFFFul &&
              test_support::ChannelDifference(static_cast<uint32_t>(got),
                                              static_cast<uint32_t>(s.colour)) <= 40;
    }
    if (!shows) SDL_Delay(200);
  }
  EXPECT_TRUE(shows) << "the window does not show the name entry scaled";
}

}  // namespace
