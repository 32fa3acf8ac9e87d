// The built game in a window on a desktop, ended in one of the ways a player's desktop ends
// programs: the ways, the look at an ending from outside the game, and the fixture that plays
// and ends it.
#pragma once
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
#include <sstream>
#include <string>
#include <vector>

#include "display/game_on_desktop.h"
#include "support/full_pipe.h"
#include "support/build_facts.h"
#include "support/sanitized_build.h"
#include "profiles/profile_manager.h"
#include "platform/common/steady_time.h"

namespace desktop_game {

// The name of a case of the tests played on two disks: true, a disk whose flush never comes back.
inline std::string DiskName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "AFlushThatNeverComesBack" : "ADiskThatAnswers";
}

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
// The clock may run from the moment the game is told to end to its exit, however long it waited
// for a processor meanwhile, half as long again as the own time the ending is waited for (30 s
// for 20 s, 60 s for the 40 s of a window destroyed): an ending of the working game, at most the
// bound's eight and a half seconds where its main thread is stuck, took at most 6.8 s by the
// clock beside ten busy loops on two processors (the title's Exit over a flush that never comes
// back; 6.5 s for a main thread that works 8 s in the display). A game that works on or sleeps
// past it fails by the clock, with what it waited, well within each test's 300 s.
inline int64_t EndingClockCapMs(int ms) { return ms + ms / 2; }

// The most processor time the game may use from a signal while it loads to its exit.
inline const double kEndsAfterLoadingSeconds = test_support::Sanitized() ? 2.0 : 0.5;

struct Ending {
  const char* name;
  Way way;
  std::vector<int> signals;  // sent in turn, at once
  int status;                // the game's exit status
};

inline void PrintTo(const Ending& ending, std::ostream* os) { *os << ending.name; }

// The game's process `pid` as seen from outside while it ends: how long its main thread has
// waited for a processor, and whether it has called its exit yet. On a busy machine a game ready
// to end can wait its turn for seconds, which is the machine's time and not the game's. The main
// thread is the ending's path: it ends the game, or, stuck, is taken over by the ending's watch
// within the ending's bound. What any other thread waits for excuses nothing: one at the lowest
// priority that spins beside a main thread that sleeps waits seconds for each turn. Once it
// has called its exit, what is left is the kernel's: each thread is given a processor once more to
// die, and the last to go, which also frees the memory, holds the exit back from the parent. That
// last one is Mesa's shader cache thread, which runs at the lowest priority (nice 19): with every
// processor taken it has been seen to wait seconds for its turn, a wait that its statistics count
// only once it has run, and then it is gone. No file to read (a kernel without scheduler
// statistics) counts as no wait.
class EndingSeenFromOutside {
 public:
  explicit EndingSeenFromOutside(pid_t pid) : pid_(pid), waits_({pid}) { Look(); }

  // Reads the threads again; call it while the process has not been waited for.
  void Look() {
    if (exited_) return;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", ec)) {
      // The exit has every other thread called to die by a SIGKILL of its own; a thread that
      // has died already is a zombie.
      if (TaskDying(task.path())) {
        exited_ = true;
        return;
      }
    }
    longestMs_ = static_cast<int64_t>(1000 * waits_.WaitedSeconds());
  }
  // How long the main thread waited for a processor: the most the ending's own path can have
  // lost to the machine.
  int64_t LongestMs() const { return longestMs_; }
  // The process has called its exit, or died.
  bool Exited() const { return exited_; }

 private:
  pid_t pid_;
  OwnTime waits_;  // the main thread's, since the first look
  bool exited_ = false;
  int64_t longestMs_ = 0;
};

// How long the calling thread has waited for a processor in all, in ns (0: not known).
inline long long OwnQueueWaitNs() {
  long long waitedNs = 0;
  long long ranNs = 0;
  return TaskSchedNs("/proc/thread-self", ranNs, waitedNs) ? waitedNs : 0;
}

// The exit status of the child `pid` once it has ended within `ms` of its own time (the clock
// less what its main thread waited for a processor; as much processor time, which a game that
// spins burns however long it waits for its turns; by the clock, at most EndingClockCapMs, so
// that one that does not end, or works or sleeps on far past its time, is told, with what it
// waited, before the test's own time is up); -1 when it did not, or died of a signal (its number
// in `signal`). `tookMs` is how long it took to call its exit, and `queuedMs` how much of that
// went on waiting for a processor (see EndingSeenFromOutside): its main thread's, and this
// thread's own while it was late to look again and see the exit. `goneMs` is how long its
// threads took to die after that. A process seen to call its exit in time is given as long again
// to be gone. `used`, when given, gets the processor time it used in all.
inline int ChildEndedWith(pid_t pid, int ms, int& signal, int64_t& tookMs, int64_t& queuedMs,
                   int64_t& goneMs, rusage* used = nullptr) {
  signal = 0;
  queuedMs = 0;
  goneMs = 0;
  const int64_t start = SteadyMs(), clockCapMs = EndingClockCapMs(ms);
  EndingSeenFromOutside ending(pid);
  const double cpu = CpuSeconds(pid, false, true);
  int64_t exitedAt = -1;
  long long ownWaitNs = OwnQueueWaitNs();
  while (exitedAt >= 0 ? SteadyMs() - exitedAt < ms
                       : SteadyMs() - start - queuedMs < ms &&
                             SteadyMs() - start < clockCapMs &&
                             CpuSeconds(pid, false, true) - cpu < ms / 1000.0) {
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
  std::printf("did not end in %lld ms (the clock allows an ending %lld ms), %lld ms of it its "
              "main thread waiting for a processor, %.1f s of processor time used\n",
              static_cast<long long>(tookMs), static_cast<long long>(clockCapMs),
              static_cast<long long>(queuedMs), CpuSeconds(pid, false, true) - cpu);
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
    for (const auto& [name, options] : ReportOptions(where))
      setenv(name.c_str(), options.c_str(), 1);
  }
  // The sanitizers' options that send their reports to `where`, each with its variable's name.
  static std::vector<std::pair<std::string, std::string>> ReportOptions(const std::string& where) {
    std::vector<std::pair<std::string, std::string>> all;
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      const char* before = getenv(name);
      std::string options = before && *before ? std::string(before) + ":" : "";
      options += "log_path=" + where;
      if (std::strcmp(name, "LSAN_OPTIONS") == 0) options += ":print_suppressions=0";
      all.emplace_back(name, options);
    }
    return all;
  }

  // As the fixture's, and tookMs_ is how long it took of the game's own time to call its exit:
  // without what its main thread waited for a processor on a busy machine, nor the kernel's
  // clearing away of its threads after it. A game that did not end took all the clock's time.
  int EndedWith(int ms, int& signal) {
    int64_t took = 0, queued = 0, gone = 0;
    const int status = ChildEndedWith(game_, ms, signal, took, queued, gone);
    const bool ended = status != -1 || signal != 0;
    if (ended) game_ = -1;
    tookMs_ = ended ? took - queued : took;
    if (!ended) return status;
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
    // The game's command and environment are made before the fork: the child of this process,
    // whose other threads may hold the sanitizers' allocator, allocates nothing before its exec.
    std::string exe = GameDir() + "/mirethorn", name = "mirethorn";
    char* const argv[] = {name.data(), nullptr};
    std::vector<std::string> environment;
    // No report file can be written with a file limit: reports go to standard error.
    const auto reports = ReportOptions("stderr");
    for (char** entry = environ; entry && *entry; ++entry) {
      const std::string item = *entry;
      const std::string variable = item.substr(0, item.find('='));
      bool replaced = false;
      for (const auto& [option, value] : reports)
        replaced = replaced || (fileLimit >= 0 && variable == option);
      if (!replaced) environment.push_back(item);
    }
    if (fileLimit >= 0)
      for (const auto& [option, value] : reports) environment.push_back(option + "=" + value);
    std::vector<char*> envp;
    for (std::string& item : environment) envp.push_back(item.data());
    envp.push_back(nullptr);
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
        const rlimit limit{static_cast<rlim_t>(fileLimit), static_cast<rlim_t>(fileLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      execve(exe.c_str(), argv, envp.data());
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
    const Waiting waiting(game_, kStartsWithinMs, "the game's window");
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
                    << "):\n" << test_support::FileText(entry.path());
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
  std::string Options() const { return test_support::FileText(UserFolder() + "/data/options.tsc"); }
  // A profile file that cannot be read, as the scan at start-up meets it.
  void DamagedProfile() {
    fs::create_directories(UserFolder() + "/profiles-levelpack");
    std::ofstream(UserFolder() + "/profiles-levelpack/zed.dat") << "no profile {{ at all\n";
  }
  // A first start beside a damaged profile, its window closed over the name entry: the end
  // shows the profile's notice in a box.
  ::testing::AssertionResult ClosedWithTheDamagedProfilesNoticeWaiting() {
    EmptyHome();
    DamagedProfile();
    StartGameWith({}, true, -1, true);
    if (window_ == 0) return ::testing::AssertionFailure() << "the game's window did not show";
    if (!Shows(kNameEntry, kStartsWithinMs))
      return ::testing::AssertionFailure() << "no name to enter";
    CloseWindow();
    return ::testing::AssertionSuccess();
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

}  // namespace desktop_game
