// The built executable ended by a signal while its start-up loads, in the moments where an ending
// could need what it does not have: a standard error nobody reads (a pipe left full, a file whose
// writes never come back), a flush
// that never comes back, no new thread to be had from the signal on (a process limit reached), no
// memory for the ending's own threads from the signal on, and a main thread that works on for
// fifteen seconds. Each ends within the ten seconds of an ending by signal, with the newest files
// it has on disk, and a status that says whether they all got there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/fork_ready.h"
#include "support/full_pipe.h"
#include "support/left_behind.h"
#include "support/build_facts.h"
#include "support/process_fixtures.h"
#include "support/sanitized_build.h"
#include "support/processor_waits.h"
#include "support/test_support.h"
#include "platform/common/steady_time.h"

namespace {

namespace fs = std::filesystem;

// The longest an ending by signal may take, and how long a game that does not end is waited for
// (of its main thread's own time, or of processor time). By the clock, a game is waited for at
// most kKilledByTheClockMs from its start, and its ending may take at most
// kSignalEndsByTheClockMs: beside ten busy loops on two processors a run of the working game took
// at most 9.3 s by the clock, and its ending at most 7.1 s. A game that sleeps or works on past
// them fails, however long its threads waited for a processor, within the test's 300 s.
constexpr int64_t kSignalEndsWithinMs = 10000;
constexpr int64_t kKilledAfterMs = 20000;
constexpr int64_t kKilledByTheClockMs = 90000;
constexpr int64_t kSignalEndsByTheClockMs = 30000;

struct UnwaitedEnding {
  const char* id;
  const char* name;
  std::vector<std::string> env;  // the stalled disk's settings (stalled_disk_preload.c)
  bool errorFull;                // standard error a pipe that is full and never read
  bool played;                   // the home holds the files of a start before
  int status;
  enum { kKept, kReplaced, kNone } options;  // the options file as the ending leaves it
  std::vector<const char*> told;     // on standard error (when it is read)
  std::vector<const char*> notTold;
};

const UnwaitedEnding kUnwaitedEndings[] = {
    {"StandardErrorFullWhileALoadNeverComesBack",
     "standard error full, a load that never comes back: the watch saves without a word",
     {"STALL_OPEN_MS=-1"}, true, false, 0, UnwaitedEnding::kReplaced, {}, {}},
    {"StandardErrorFullWhileAFlushNeverComesBack",
     "standard error full, the end routine's flush never comes back: ended by the bound",
     {"STALL_FSYNC_MS=-1"}, true, false, 255, UnwaitedEnding::kKept, {}, {}},
    // Standard error a file on a disk that stops answering (`2>>log` on a network home): a
    // write to it never comes back. The last words are given up, never waited for.
    {"StandardErrorAFileThatHangsAsTheEndRoutinesSaveFails",
     "standard error a file whose writes never come back, the end routine's save fails: the end "
     "routine's words are given up and it ends",
     {"STALL_FSYNC_MS=-2", "STALL_ERR_WRITE_MS=-1"}, false, false, 255, UnwaitedEnding::kKept,
     {}, {}},
    {"StandardErrorAFileThatHangsWhileAFlushNeverComesBack",
     "standard error a file whose writes never come back, the end routine's flush never comes "
     "back: the bound's words are given up and it ends",
     {"STALL_FSYNC_MS=-1", "STALL_ERR_WRITE_MS=-1"}, false, false, 255, UnwaitedEnding::kKept,
     {}, {}},
    {"StandardErrorAFileThatHangsWhileALoadNeverComesBack",
     "standard error a file whose writes never come back, a load that never comes back: the "
     "watch saves, its words are given up",
     {"STALL_OPEN_MS=-1", "STALL_ERR_WRITE_MS=-1"}, false, false, 0, UnwaitedEnding::kReplaced,
     {}, {}},
    // A log file on a slow disk, or a machine too busy to run the words' writer at once: the
    // last words are waited for within the ending's time, not given up after a tenth of a second.
    {"StandardErrorAFileSlowToTakeTheLastWords",
     "standard error a file whose writes take 400 ms, a load that works 15 s: the last words "
     "reach it",
     {"STALL_OPEN_BUSY_MS=15000", "STALL_ERR_WRITE_MS=400"}, false, false, 0,
     UnwaitedEnding::kReplaced,
     {"was still busy when its time ran out; it ended with the game as it last showed it.",
      "Saved: "},
     {}},
    {"NoThreadFromTheSignalOn",
     "no thread to be had from the signal on, a load that never comes back: saved all the same",
     {"STALL_OPEN_MS=-1", "STALL_NO_THREADS=1"}, false, false, 0, UnwaitedEnding::kReplaced,
     {"while it waited on the display or loaded; it ended with the game as it last showed it.",
      "Saved: "},
     {"terminate"}},
    // Stuck where it cannot end the game, its files' flushes never come back: the game as it last
    // showed it is not said to be kept.
    {"ALoadNeverBackWhileAFlushNeverComesBack",
     "a load that never comes back, every flush never comes back: the watch hands the files "
     "over, the bound ends the game saying they did not reach the disk",
     {"STALL_OPEN_MS=-1", "STALL_FSYNC_MS=-1"}, false, false, 255, UnwaitedEnding::kKept,
     {"could not save all it meant to before its time ran out; it meant to save the game as it "
      "last showed it, and not every file of it reached the disk.",
      "Not saved: ", "/data/options.tsc"},
     {"it ended with the game as it last showed it"}},
    {"NoThreadOnASecondStartWhileAFlushNeverComesBack",
     "a second start, which hands no save over before the signal: the saver thread made as the "
     "files were made ready writes the watch's hand-over, its flush never comes back, and the "
     "bound ends the game",
     {"STALL_OPEN_MS=-1", "STALL_NO_THREADS=1", "STALL_FSYNC_MS=-1"}, false, true, 255,
     UnwaitedEnding::kKept,
     {"could not save all it meant to", "Not saved: "},
     {"terminate", "Saved: ", "it ended with the game as it last showed it"}},
    {"AMainThreadThatWorksFifteenSeconds",
     "a load that works 15 s after the signal: the files made ready are saved meanwhile",
     {"STALL_OPEN_BUSY_MS=15000"}, false, false, 0, UnwaitedEnding::kReplaced,
     {"was still busy when its time ran out; it ended with the game as it last showed it.",
      "Saved: "},
     {}},
    // The signal as the user folder is locked, every flush stuck from then on: the window opens
    // and waits on the first start's files, the end routine's wait for them is told as it goes
    // on, and the bound ends the game naming both new files by their paths, neither as a file
    // that keeps a save.
    {"StuckOnTheFirstStartsFirstSave",
     "stuck on the first start's first save: its window opened, and the end routine waited on "
     "the disk until the bound",
     {"STALL_OPEN_FILE=running.lock", "STALL_OPEN_MS=0", "STALL_FSYNC_MS=-1"}, false, false, 255,
     UnwaitedEnding::kNone,
     {"Mirethorn is waiting for the disk: the save of ", "had not finished its end routine",
      "Not saved: ", "/data/hiscores.dat", "/data/options.tsc"},
     {"as it last showed it", "keeps what its last save wrote", "a new file in"}},
    {"NoMemoryForTheWatchFromTheSignalOn",
     "no memory for the ending's threads from the signal on, a load that never comes back: the "
     "watch hands the files made ready over all the same",
     {"STALL_OPEN_MS=-1", "STALL_NO_MEMORY=1"}, false, false, 0, UnwaitedEnding::kReplaced,
     {"while it waited on the display or loaded; it ended with the game as it last showed it.",
      "Saved: "},
     {"terminate"}},
    {"NoMemoryForTheWatchBesideAMainThreadThatWorks",
     "no memory for the ending's threads from the signal on, a load that works 15 s: the watch "
     "hands the files made ready over beside it, and the bound ends the game",
     {"STALL_OPEN_BUSY_MS=15000", "STALL_NO_MEMORY=1"}, false, false, 0,
     UnwaitedEnding::kReplaced,
     {"was still busy when its time ran out; it ended with the game as it last showed it.",
      "Saved: "},
     {"terminate"}},
    // Every flush fails (a disk's error) from the signal on: the end routine's save of the
    // options fails, and the game ends saying so, with a failure.
    {"EveryFlushFailsAtTheEndRoutine",
     "every flush fails with EIO from the signal on: the options are named as not saved, status "
     "255",
     {"STALL_FSYNC_MS=-2"}, false, false, 255, UnwaitedEnding::kKept,
     {"ended without saving every file.", "Not saved: "}, {"No file was saved"}},
    // The stat of the user folder stops answering as the signal comes (a network home): the
    // saver looks at the folder outside its lock, so the bound ends the game in time, naming the
    // options as not saved.
    {"TheFoldersStatHangsAsTheSignalComes",
     "the user folder's stat never comes back from the signal on: ended by the bound, the "
     "options not saved",
     {"STALL_STAT_PATH=@folder", "STALL_STAT_MS=-1"}, false, false, 255, UnwaitedEnding::kKept,
     {"Not saved: "}, {"No file was saved"}},
    // The stat of the user folder fails with EIO: the folder is not taken for gone, and nothing
    // owed is dropped; the options are named as not saved.
    {"TheFoldersStatFailsAsTheSignalComes",
     "the user folder's stat fails with EIO from the signal on: not taken for a folder gone, "
     "the options named as not saved",
     {"STALL_STAT_PATH=@folder", "STALL_STAT_EIO_MS=600000"}, false, false, 255,
     UnwaitedEnding::kKept, {"Not saved: "}, {"deleted, moved or replaced", "No file was saved"}},
    // Every flush fails from the start: the first start's options and hiscores are never on
    // disk. Each is named by its path, none as a file that keeps an earlier save.
    {"EveryFlushFailsFromTheFirstStart",
     "every flush fails with EIO from the first start on: both new files named by their paths",
     {"STALL_FSYNC_FROM_START=1", "STALL_FSYNC_MS=-2", "STALL_DIR_FSYNC_MS=-2"}, false, false,
     255, UnwaitedEnding::kNone,
     {"Not saved: ", "/data/options.tsc", "/data/hiscores.dat"},
     {"Saved: ", "a new file in", "No file was saved"}},
    // The first start's saves fail, then the user folder's stat stops answering (a network
    // home): the main thread never waits on it, and the bound ends the game in time naming both
    // files as not saved.
    {"TheFoldersStatHangsAfterAFailedSave",
     "the first start's saves fail, then the user folder's stat never comes back from the "
     "signal on: ended by the bound, both files named as not saved",
     {"STALL_FSYNC_FROM_START=1", "STALL_FSYNC_MS=-2", "STALL_DIR_FSYNC_MS=-2",
      "STALL_STAT_PATH=@folder", "STALL_STAT_MS=-1"},
     false, false, 255, UnwaitedEnding::kNone,
     {"Not saved: ", "/data/options.tsc", "/data/hiscores.dat"},
     {"Saved: ", "deleted, moved or replaced", "No file was saved"}},
};

void PrintTo(const UnwaitedEnding& stall, std::ostream* out) { *out << stall.id; }

struct Ended {
  int status = -1;         // -1: it did not end, and was killed
  bool signalled = false;  // the signal was sent
  int64_t afterMs = -1;    // from the signal to its end, less what its main thread waited
  int64_t clockAfterMs = -1;  // the same by the clock
  std::string waited;      // what the bound on a game that did not end counted
  std::string err;
};

// Runs the game with `env` and the stalled disk, its standard output thrown away, its standard
// error into `errFile` or the pipe `full` (when not null), until it ends (or is killed once it has
// had kKilledAfterMs of its own time or of processor time, or kKilledByTheClockMs have passed,
// see Deadline). The time from the signal to its end leaves out what its main thread, the
// ending's path, waited for a processor meanwhile (see OwnTime); no process it started is left.
Ended RunStalledGame(const std::string& exe, std::vector<std::string> env, const std::string& errFile,
          const test_support::FullPipe* full) {
  const std::string mark = errFile + ".signal";
  fs::remove(mark);
  env.push_back("STALL_SIGNAL_FILE=" + mark);
  test_support::LeftBehind left;
  // Made before the fork: the child of this process, whose threads watch it, allocates nothing.
  const test_support::ExecReady game(exe, {"mirethorn"}, test_support::EnvironmentWith(env));
  const char* const errPath = errFile.c_str();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int err = full ? full->write : open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    game.Exec(127);
  }
  Ended ended;
  test_support::Deadline deadline({pid}, kKilledAfterMs / 1000.0, kKilledAfterMs / 1000.0,
                                  kKilledByTheClockMs / 1000.0);
  // Made once the signal is seen sent.
  std::optional<OwnTime> sinceSignal;
  int raw = 0;
  while (waitpid(pid, &raw, WNOHANG) == 0) {
    if (deadline.Over()) {
      ended.waited = "it did not end: " + deadline.Told() + "\n";
      kill(pid, SIGKILL);
      waitpid(pid, &raw, 0);
      raw = -1;
      break;
    }
    if (!sinceSignal && fs::exists(mark)) {
      sinceSignal.emplace(std::vector<PathThreads>{pid});
    }
    if (sinceSignal) sinceSignal->WaitedSeconds();  // a look while its threads live
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const int64_t end = SteadyMs();
  if (raw != -1 && WIFEXITED(raw)) ended.status = WEXITSTATUS(raw);
  if (raw != -1 && WIFSIGNALED(raw)) ended.status = 128 + WTERMSIG(raw);
  const std::string signalled = test_support::FileText(mark);
  ended.signalled = !signalled.empty();
  if (ended.signalled) {
    ended.clockAfterMs = end - std::strtoll(signalled.c_str(), nullptr, 10);
    ended.afterMs = ended.clockAfterMs -
                    (sinceSignal ? static_cast<int64_t>(1000 * sinceSignal->WaitedSeconds()) : 0);
  }
  if (!full) ended.err = test_support::FileText(errFile);
  left.Check("the game");
  return ended;
}

class EndingWithoutWaiting : public ::testing::TestWithParam<UnwaitedEnding> {};

void EndedWithoutWaiting(const UnwaitedEnding& stall, const std::string& game);

TEST_P(EndingWithoutWaiting, EndsWithinTenSecondsWithWhatItHadSaved) {
  if (!*build_facts::kStalledDiskLibrary)
    GTEST_SKIP() << "built without the library that stalls the disk";
  const UnwaitedEnding& stall = GetParam();
  // The sanitizer's allocator is the executable's own: a library loaded first cannot refuse.
  if (test_support::Sanitized() &&
      std::count(stall.env.begin(), stall.env.end(), "STALL_NO_MEMORY=1") != 0)
    GTEST_SKIP() << "the sanitizer's allocator cannot be made to refuse";
  // Folders of the case's own: one process may run every case.
  const std::string game = app_test::ScratchGame(std::string("unwaited-") + stall.id);
  fs::copy_file(build_facts::kGameExecutable, game + "/mirethorn");
  // How busy the machine kept the game, told at the end.
  test_support::ProcessorWaitReport waits;
  EndedWithoutWaiting(stall, game);
}

void EndedWithoutWaiting(const UnwaitedEnding& stall, const std::string& game) {
  const std::string home = test_support::TempHome() + "/unwaited-home-" + stall.id;
  fs::create_directories(home);
  const std::string options = app_test::UserFolder(home) + "/data/options.tsc";
  const std::vector<std::string> env = {
      "HOME=" + home, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
      std::string("LD_PRELOAD=") + build_facts::kStalledDiskLibrary,
      "STALL_OPEN_FILE=gfx/title/load1.png",
      "LSAN_OPTIONS=suppressions=" + test_support::SourceDir() + "/tests/display/leaks.supp"};
  const std::string err = home + ".err";
  if (stall.played) {
    // The start before: its signal ends it at once, with its files saved.
    const Ended before = RunStalledGame(game + "/mirethorn", env, err, nullptr);
    ASSERT_EQ(before.status, 0) << before.err;
  }
  const std::string optionsBefore = test_support::FileText(options);
  std::vector<std::string> stalled = env;
  for (std::string setting : stall.env) {
    // "@folder": the user folder's own path.
    const size_t at = setting.find("@folder");
    if (at != std::string::npos) setting.replace(at, 7, app_test::UserFolder(home));
    stalled.push_back(setting);
  }
  const test_support::FullPipe full;
  const Ended ended = RunStalledGame(game + "/mirethorn", stalled, err, stall.errorFull ? &full : nullptr);
  std::printf("%s: status %d, %lld ms after the signal (%lld ms by the clock)\n%s", stall.name,
              ended.status, static_cast<long long>(ended.afterMs),
              static_cast<long long>(ended.clockAfterMs), ended.err.c_str());
  EXPECT_EQ(ended.status, stall.status) << stall.name << "\n" << ended.err << ended.waited;
  EXPECT_TRUE(ended.signalled) << "no signal was sent";
  EXPECT_LE(ended.afterMs, kSignalEndsWithinMs) << stall.name;
  EXPECT_LE(ended.clockAfterMs, kSignalEndsByTheClockMs)
      << stall.name << ": its ending took that long by the clock";
  for (const char* words : stall.told)
    EXPECT_NE(ended.err.find(words), std::string::npos) << stall.name << ": " << words << "\n"
                                                        << ended.err;
  for (const char* words : stall.notTold)
    EXPECT_EQ(ended.err.find(words), std::string::npos) << stall.name << "\n" << ended.err;
  // A path told is named in the list of the files not saved, each by its own.
  const size_t notSaved = ended.err.find("Not saved: ");
  if (notSaved != std::string::npos) {
    const size_t end = std::min(ended.err.find(". ", notSaved), ended.err.find(".\n", notSaved));
    const std::string list = ended.err.substr(notSaved, end - notSaved);
    for (const char* words : stall.told) {
      if (words[0] != '/') continue;
      EXPECT_NE(list.find(words), std::string::npos) << stall.name << ": " << words << "\n"
                                                     << ended.err;
    }
  }
  // The options file is whole: the end's, or the one on disk before.
  const std::string written = test_support::FileText(options);
  if (stall.options == UnwaitedEnding::kNone) {
    EXPECT_FALSE(fs::exists(options)) << stall.name << ": " << written;
    return;
  }
  EXPECT_EQ(written != (stall.played ? optionsBefore : app_test::kDefaultOptionsFile),
            stall.options == UnwaitedEnding::kReplaced)
      << stall.name << ": " << written;
  EXPECT_EQ(written.rfind("Settings{", 0), 0u) << stall.name << ": " << written;
}

INSTANTIATE_TEST_SUITE_P(EachStall, EndingWithoutWaiting, ::testing::ValuesIn(kUnwaitedEndings),
                         [](const ::testing::TestParamInfo<UnwaitedEnding>& info) {
                           return std::string(info.param.id);
                         });

}  // namespace
