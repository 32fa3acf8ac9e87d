// The end of the program asked by a signal: the signals that end it caught, the watch that makes
// sure it ends whatever the main thread is doing, the stretches in which the main thread lets go
// of the game, and the record of the ending's saves for its last words.
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/end_saves.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/internal.h"
#include "platform/process_state.h"
#include "platform/saver.h"
#include "platform/system.h"

namespace {

// ---- Signals that end the program ----

// The signal that asked the program to end (0: none yet). The handler only notes it and wakes
// the watch; the next poll of the system's events turns it into a close request, which the
// screens answer as they answer a closed window: the options and the game in progress are saved,
// the status is 0.
volatile sig_atomic_t g_endingSignal = 0;
// The clock when the first poll met the signal (0: not yet met).
int32_t g_endingSignalSeen = 0;
// A screen that has not ended the program this long after a close request that a signal made
// (one that reads no close requests, or reads one and goes on) is ended through the end routine
// at its next poll all the same.
constexpr int32_t kSignalGraceMs = 3000;

// The watch: a thread that wakes when a signal asks the program to end, and makes sure it ends
// whatever the main thread is doing. The game's state is only ever worked on by one thread: the
// main thread ends the program itself whenever it can (the screens answer the close request; the
// start-up's loads notice it between their steps). The watch runs none of the game's code, and
// parks no thread: a thread stopped wherever it is may hold a lock (the memory allocator's,
// standard output's, a driver's) that anything run beside it would wait for for ever. What it
// writes instead is what the main thread made ready as it last let go of the game (end_saves.h):
// the bytes the end hooks would have saved then, the state the player last saw.
// - A message box the main thread waits on is closed at once (its text goes to standard error).
// - A main thread that has not ended the program after kWatchMs, and is stuck in a stretch
//   outside the game (OutsideTheGame: a display that does not answer, a load that does not come
//   back), is kept out of the game (it waits for the game's lock when it comes back), and the
//   watch writes the files made ready; the program ends with status 0 once they are on disk.
//   Stuck means it has used no processor time for kStillMs. A main thread that works on (a
//   loaded machine, a large picture decoding) ends the game itself.
// - A main thread still in the game's own work after kGiveUpMs (a print to a pipe nobody reads),
//   or one that works on without ending after kLongestLiveEndingMs, has the files made ready
//   written all the same, each unless the main thread handed over a newer save of it since.
// - A main thread stuck in its own end routine (a save on a disk that does not answer) has
//   handed over newer saves than those made ready: once it has been still after kGiveUpMs, the
//   program ends without what it still meant to save, with a failure status. One that has
//   finished its end routine and is only held in the exit (a library's teardown; under the
//   sanitizers, the leak check) has saved what it could and told what it could not: the program
//   ends with the status that routine chose.
// Still is judged only from what the watch saw: a thread that waits its turn for a processor
// works, and a stretch in which the watch itself did not run (the whole program stopped, a
// machine that gave it no processor) counts for no more than one look.
// Whichever way, standard error says which files were saved and which were not, and a save that
// did not go through makes the status a failure, unless the end routine had run and told it.
constexpr int32_t kWatchMs = 5000;
constexpr int32_t kStillMs = 1000;
constexpr int32_t kGiveUpMs = 8500;
constexpr int32_t kLongestLiveEndingMs = 60000;
// However the saves fare on the watch, nothing is left running this long after it took over.
constexpr int32_t kLastMs = 4500;
// How long the last words wait for the record of the saves, and the end for the last words.
constexpr int32_t kLastWordsMs = 50;
constexpr int32_t kEndAfterLastWordsMs = 150;

// Signals whose default ends the program and that someone sends to end it: a closed terminal
// (SIGHUP), a logout or a service manager (SIGTERM, then SIGHUP), Ctrl+C and Ctrl+\ in a terminal
// (SIGINT, SIGQUIT), kill with a signal the game has no use for (SIGUSR1, SIGUSR2), a timer set
// by whoever started the game to end it (SIGALRM, SIGVTALRM, SIGPROF), the processor time
// limit's warning before it kills (SIGXCPU), a power failure (SIGPWR), and the rest that end a
// program which did not ask for them (SIGIO, SIGSTKFLT). Each is a close. Those that tell of the
// program's own fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP) keep their
// core dump: memory may be damaged, and saving it could overwrite a good save.
constexpr int kEndingSignals[] = {SIGHUP,    SIGINT,  SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2,
                                  SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,  SIGIO,
                                  SIGSTKFLT};

std::atomic<bool> g_watchOn{false};
sem_t g_signalNoted;
std::thread::id g_mainThread;
pthread_t g_mainPthread;
pid_t g_mainTid = 0;
// Held by the main thread except in its stretches outside the game; the watch holds it while it
// writes what the main thread made ready, and whoever runs the end hooks holds it. Never
// destroyed: the program may end while it is held.
std::timed_mutex& GameHeld() {
  static std::timed_mutex* held = new std::timed_mutex;
  return *held;
}
int g_outsideDepth = 0;              // the main thread's stretches outside the game, nested
std::atomic<int> g_endsAtOnceDepth{0};  // those of them in which a signal ends the program at once
std::atomic<bool> g_mainThreadEnds{false};  // the main thread runs the end hooks
std::atomic<bool> g_inMessageBox{false};  // the main thread waits on a message box
std::atomic<bool> g_watchEnds{false};  // the watch ends the program: the display is not asked
std::atomic<bool> g_endRoutineDone{false};  // the main thread has run its end routine
std::atomic<int> g_endStatus{0};  // the status it then ends with

bool OnMainThread() { return std::this_thread::get_id() == g_mainThread; }


void NoteEndingSignal(int signal) {
  const int saved = errno;
  const bool first = g_endingSignal == 0;
  g_endingSignal = signal;
  if (first && g_watchOn.load()) sem_post(&g_signalNoted);
  errno = saved;
}

// ---- The saves of an ending ----

// Each file the saves write, as far as its latest save has come: the saves in flight when the
// signal came and every one after it, in order, so that an ending cut short can say which files
// hold what.
struct SaveRecord {
  std::string path;
  int stage = SAVE_BEGUN;
};
// Never destroyed: the watch reads them while the main thread's exit runs the destructors of
// the program's objects, which a library's teardown stuck after them can keep from ending.
struct SaveRecords {
  std::timed_mutex lock;
  std::vector<SaveRecord> saves;
};
SaveRecords& Records() {
  static SaveRecords* records = new SaveRecords;
  return *records;
}

void NoteSave(const std::string& path, int stage) {
  SaveRecords& records = Records();
  std::lock_guard<std::timed_mutex> hold(records.lock);
  auto it = std::find_if(records.saves.begin(), records.saves.end(),
                         [&path](const SaveRecord& r) { return r.path == path; });
  if (it != records.saves.end())
    it->stage = stage;
  else
    records.saves.push_back(SaveRecord{path, stage});
  // Before an ending only the saves in flight are kept.
  if (g_endingSignal == 0)
    records.saves.erase(std::remove_if(records.saves.begin(), records.saves.end(),
                                       [](const SaveRecord& r) {
                                         return r.stage == SAVE_DONE || r.stage == SAVE_FAILED;
                                       }),
                        records.saves.end());
}

// The files of the ending's saves, as they stand on the disk: saved, replaced but not yet
// confirmed by the disk, not saved (the file keeps its last save), failed.
std::string SavesAsTheyStand() {
  SaveRecords& records = Records();
  if (!records.lock.try_lock_for(std::chrono::milliseconds(kLastWordsMs)))
    return " What it was saving could not be told.";
  std::string saved, replaced, unsaved, failed;
  for (const SaveRecord& r : records.saves) {
    std::string& list = r.stage == SAVE_DONE       ? saved
                        : r.stage == SAVE_REPLACED ? replaced
                        : r.stage == SAVE_FAILED   ? failed
                                                   : unsaved;
    list += (list.empty() ? "" : ", ") + r.path;
  }
  records.lock.unlock();
  std::string words;
  if (!saved.empty()) words += " Saved: " + saved + ".";
  if (!replaced.empty())
    words += " Saved, though the disk had not yet confirmed it: " + replaced + ".";
  if (!unsaved.empty())
    words += " Not saved, each keeps what its last save wrote: " + unsaved + ".";
  if (!failed.empty())
    words += " The save failed, each keeps what its last save wrote: " + failed + ".";
  return words;
}

// The close request a signal made, latched again on every poll until the program has ended:
// a screen that reads it and goes on (the title's fade-in, the first tutorial) leaves it for
// the next one. A window that another program took away asks the same.
void PassOnEndingSignal() {
  if (g_endingSignal == 0 && !platform_internal::WindowGone()) return;
  platform_core::InputClose();
  // While the start-up loads, nothing is on screen to answer a close: the options are saved and
  // the program ends at once, on the main thread.
  if (g_endsAtOnceDepth.load() > 0) End();
  const int32_t now = MilliSecs();
  if (g_endingSignalSeen == 0) g_endingSignalSeen = now;
  if (ElapsedMs(now, g_endingSignalSeen) >= kSignalGraceMs) End();
}

int32_t SinceMs(std::chrono::steady_clock::time_point start) {
  return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
}

// The watch's last words go straight to the descriptor: the main thread may hold standard
// error's lock, stuck in a print of its own.
void TellFromTheWatch(const std::string& words) {
  const std::string line = "Mirethorn " + words + "\n";
  const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
  (void)written;
}

[[noreturn]] void EndFromTheWatch(const std::string& words, int status) {
  TellFromTheWatch(words);
  _exit(status);
}

// An ending that did not save all it meant to: the words say which files hold what, and the
// status is a failure.
[[noreturn]] void EndCutShort(const char* words) {
  EndFromTheWatch(words + SavesAsTheyStand(), kFailureStatus);
}

// Ends the program kLastMs from now with what the saves have come to, whatever the thread that
// runs the end routine meanwhile does.
void BoundTheEnding() {
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(kLastMs));
    // Told from a thread of its own: a standard error that nobody reads does not hold the end.
    std::thread([] {
      EndCutShort("ended on a signal before its end routine had finished: what it had still to "
                  "save is not saved.");
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(kEndAfterLastWordsMs));
    _exit(kFailureStatus);
  }).detach();
}

// True when every save since the signal went through.
bool EverySaveWentThrough() {
  SaveRecords& records = Records();
  if (!records.lock.try_lock_for(std::chrono::milliseconds(kLastWordsMs))) return false;
  const bool all = std::all_of(records.saves.begin(), records.saves.end(),
                               [](const SaveRecord& r) { return r.stage == SAVE_DONE; });
  records.lock.unlock();
  return all;
}

// The watch ends the program with the files the main thread made ready, after the saves it had
// handed over before them. `words` say what the watch found.
[[noreturn]] void EndWithTheSavesMadeReady(const char* words) {
  BoundTheEnding();
  g_watchEnds = true;
  TellFromTheWatch(words);
  platform_internal::HandOverEndSaves();
  // The bound ends the program meanwhile when the disk does not answer.
  while (!WaitForSavesUntold(kLastMs)) {
  }
  if (!EverySaveWentThrough())
    EndCutShort("could not save all it meant to before it ended.");
  EndFromTheWatch("has saved and ended.", 0);
}

// The main thread's processor time, read by the watch: whether it works or waits in a call. A
// thread that waits its turn for a processor (a machine loaded far past its processors can keep
// one waiting for seconds) works all the same: it is runnable, and the time it has waited in the
// run queue, from its scheduler statistics, counts as work too.
class MainThreadWork {
 public:
  MainThreadWork() : task_("/proc/self/task/" + std::to_string(g_mainTid)) {
    if (pthread_getcpuclockid(g_mainPthread, &clock_) != 0) readable_ = false;
    Look();
  }
  // Looks again; true while the watch has seen the thread use no processor time, nor wait for
  // one, for `ms`.
  bool StillFor(int32_t ms) {
    Look();
    return stillMs_ >= ms;
  }

 private:
  // The most a look adds to the time the thread has been still: the watch looks every 20 ms, and
  // a longer gap since its last look is time it did not see.
  static constexpr int32_t kLookCountsMs = 100;

  void Look() {
    const auto now = std::chrono::steady_clock::now();
    const int64_t gapMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - lastLook_).count();
    lastLook_ = now;
    struct timespec used {};
    // Unreadable, the thread counts as working: it is never taken for one that waits.
    if (!readable_ || clock_gettime(clock_, &used) != 0) {
      stillMs_ = 0;
      return;
    }
    const int64_t ns = static_cast<int64_t>(used.tv_sec) * 1000000000 + used.tv_nsec;
    const int64_t queuedNs = QueuedNs();
    if (ns != lastUsedNs_ || queuedNs != lastQueuedNs_ || Runnable())
      stillMs_ = 0;
    else
      stillMs_ += static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(gapMs, 0),
                                                         kLookCountsMs));
    lastUsedNs_ = ns;
    lastQueuedNs_ = queuedNs;
  }

  // How long the thread has waited for a processor in all (-1: not told).
  int64_t QueuedNs() const {
    int64_t ranNs = 0, queuedNs = 0;
    return platform_internal::TaskRanAndQueuedNs(task_, ranNs, queuedNs) ? queuedNs : -1;
  }

  bool Runnable() const { return platform_internal::TaskRunnable(task_); }

  const std::string task_;
  clockid_t clock_{};
  bool readable_ = true;
  int64_t lastUsedNs_ = -1;
  int64_t lastQueuedNs_ = -1;
  int32_t stillMs_ = 0;
  std::chrono::steady_clock::time_point lastLook_ = std::chrono::steady_clock::now();
};

void Watch() {
  while (sem_wait(&g_signalNoted) != 0) {
  }
  const auto noted = std::chrono::steady_clock::now();
  MainThreadWork mainThread;
  for (;; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
    if (g_inMessageBox.load()) platform_internal::CloseMessageBoxes();
    const bool still = mainThread.StillFor(kStillMs);
    const int32_t since = SinceMs(noted);
    if (since < kWatchMs) continue;
    // Only a main thread that waits in a stretch outside the game has let go of it.
    if (still && GameHeld().try_lock()) {
      if (mainThread.StillFor(kStillMs))
        EndWithTheSavesMadeReady("was asked to end by a signal while it waited on the display "
                                 "or loaded; it saves and ends.");
      GameHeld().unlock();
    }
    if ((still && since >= kGiveUpMs) || since >= kLongestLiveEndingMs) break;
  }
  if (g_endRoutineDone.load()) {
    // Its saves are on disk, or failed and were told so by the end routine, which chose the
    // status: only the exit is left.
    EndFromTheWatch("ended; its exit did not finish." + SavesAsTheyStand(), g_endStatus.load());
  }
  if (g_mainThreadEnds.load())
    EndCutShort("ended on a signal before its end routine had finished: what it had still to "
                "save is not saved.");
  EndWithTheSavesMadeReady("was asked to end by a signal while it was busy; it saves the game "
                           "as it last showed it and ends.");
}

void StartWatch() {
  if (g_watchOn.load() || headless::Enabled()) return;
  if (sem_init(&g_signalNoted, 0, 0) != 0) return;
  g_mainThread = std::this_thread::get_id();
  g_mainPthread = pthread_self();
  g_mainTid = static_cast<pid_t>(syscall(SYS_gettid));
  try {
    std::thread(Watch).detach();
  } catch (const std::system_error&) {
    // No thread can be made (a process limit): the game plays on without the watch, and a
    // signal is answered by the main thread alone.
    return;
  }
  GameHeld().lock();
  g_watchOn = true;
}


// ---- The signals of the processes the game starts ----


// What the signals were before the game took them, for the processes it starts.
struct sigaction g_startPipe {}, g_startFileSize {};
bool g_caught[NSIG] = {};

// A process the game starts (SDL shows a message box from a child) takes signals as any
// program does, not through the game's handlers: a box sent SIGTERM ends.
void GiveChildTheStartSignals() {
  for (int sig : kEndingSignals)
    if (g_caught[sig]) signal(sig, SIG_DFL);
  sigaction(SIGPIPE, &g_startPipe, nullptr);
  sigaction(SIGXFSZ, &g_startFileSize, nullptr);
  sigset_t none;
  sigemptyset(&none);
  pthread_sigmask(SIG_SETMASK, &none, nullptr);
}

void CatchEndingSignals() {
  static bool once = [] {
    sigaction(SIGPIPE, nullptr, &g_startPipe);
    sigaction(SIGXFSZ, nullptr, &g_startFileSize);
    return pthread_atfork(nullptr, nullptr, GiveChildTheStartSignals) == 0;
  }();
  (void)once;
  // A closed pipe or a file over the size limit fails the write (EPIPE, EFBIG), which the game
  // already answers; neither ends the program.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  for (int sig : kEndingSignals) {
    struct sigaction old {};
    // A signal the starter ignores (nohup's SIGHUP, a background shell's SIGINT) stays ignored,
    // and one a library took before is left to it.
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = NoteEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    g_caught[sig] = sigaction(sig, &action, nullptr) == 0;
  }
}


}  // namespace

bool EndingBySignal() { return g_endingSignal != 0; }

OutsideTheGame::OutsideTheGame(bool endsAtOnce) {
  if (!g_watchOn.load() || !OnMainThread() || g_mainThreadEnds) return;
  counted_ = true;
  endsAtOnce_ = endsAtOnce;
  if (g_outsideDepth++ == 0) {
    // What the end hooks would save is made ready while the game is still held: should the main
    // thread not come back, the watch writes it.
    platform_internal::MakeEndSavesReady();
    GameHeld().unlock();
  }
  if (endsAtOnce_) ++g_endsAtOnceDepth;
}

OutsideTheGame::~OutsideTheGame() {
  if (!counted_) return;
  if (endsAtOnce_) --g_endsAtOnceDepth;
  if (--g_outsideDepth == 0 && !g_mainThreadEnds) GameHeld().lock();
}

void EndIfAskedWhileLoading() {
  if (g_endingSignal != 0 && g_endsAtOnceDepth.load() > 0 && OnMainThread() && !g_mainThreadEnds)
    End();
}

namespace platform_internal {

void StartEnding() {
  SetSaveObserver(NoteSave);
  StartWatch();
  CatchEndingSignals();
}

void AnswerEndingSignal() { PassOnEndingSignal(); }

// Nothing asks the display anything once it has gone, or while the watch ends the program (the
// main thread may be stuck inside a call to it).
bool DisplayOffLimits() { return DisplayLost() || g_watchEnds.load(); }

void TakeTheGameBackToEnd() {
  // The watch may be writing what the main thread made ready: then the main thread waits here
  // until the watch ends the program.
  if (g_watchOn.load() && OnMainThread() && !g_mainThreadEnds) {
    if (g_outsideDepth > 0) GameHeld().lock();
    g_mainThreadEnds = true;
  }
}

void NoteEndRoutineDone(int status) {
  if (!OnMainThread()) return;
  g_endStatus = status;
  g_endRoutineDone = true;
}

void NoteMessageBoxShown(bool shown) { g_inMessageBox = shown; }

}  // namespace platform_internal
