// The end of the program: the signals that end it caught, the ending's states, the watch that
// makes sure it ends whatever the main thread is doing, and the bound that ends it ten seconds
// after it was told to end at the latest (a signal, a closed window, Exit, a lost display), with
// last words that name each file by how it stands. One sequence for every ending: the status is
// 0 only when every file handed over to the saver reached the disk.
//
// Everything an ending uses is made while the game runs: the watch's, the bound's and the
// sweeper's threads wait parked from the start, and so do the threads of the streams its words go
// out by (words_out::MakeReady), and the words are put together in room of their own. The window
// leaves the screen as the ending begins, and the connection to the display is shut before the
// program ends, whatever a thread held in a flush keeps of the process after its exit. Nothing
// after the signal makes a thread, waits on standard error, or needs the memory allocator on the
// path that ends the program.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/clock/run_mode.h"
#include "platform/common/errors.h"
#include "platform/common/program_ending.h"
#include "platform/common/steady_time.h"
#include "platform/common/threads.h"
#include "platform/common/words_out.h"
#include "platform/files/files.h"
#include "platform/files/saver.h"
#include "platform/input/input_events.h"
#include "platform/process/end_saves.h"
#include "platform/process/last_words.h"
#include "platform/process/process_internal.h"
#include "platform/common/process_state.h"
#include "platform/process/system.h"
#include "platform/video/window/game_window.h"

namespace {

// ---- The ending's states ----

// Who ends the program, as it goes. The stage only moves on, by MoveOn, and only so:
// - kRunning -> kAsked: the signal handler;
// - kRunning or kAsked -> kMainThreadEnds: the main thread, as it takes the game back to run the
//   end routine (TakeTheGameBackToEnd); -> kExitLeft once it has run it;
// - kAsked -> kWatchEnds: the watch, from a main thread that waits outside the game after
//   kWatchMs, or is stuck in it after kGiveUpMs;
// - kWatchEnds or kExitLeft -> kLastWords: the watch, once the saves are on disk or the exit is
//   seen stuck; any stage -> kLastWords: the bound, at kBoundMs.
// Whoever moves the stage to kLastWords says the last words and ends the program; a main thread
// that finds another ending it waits for the end.
enum class Stage : int {
  kRunning,         // the game plays; nothing asked it to end
  kAsked,           // a signal asked it to end: the main thread answers at its next poll
  kMainThreadEnds,  // the main thread runs the end routine (asked by a signal or not)
  kExitLeft,        // the main thread has run it; only its exit is left (a library's teardown)
  kWatchEnds,       // the watch took the game from a main thread that did not end it, and ends
                    // the program once the files the main thread made ready are on disk
  kLastWords,       // a thread (the watch, or the bound when it came first) says what reached
                    // the disk and ends the program
};
std::atomic<Stage> g_stage{Stage::kRunning};

// The one way from state to state: true when the stage was `from` and is now `to`.
bool MoveOn(Stage from, Stage to) { return g_stage.compare_exchange_strong(from, to); }
Stage Now() { return g_stage.load(); }
// Another thread than the main thread ends the program: the display is not asked anything.
bool EndedElsewhere(Stage stage) { return stage == Stage::kWatchEnds || stage == Stage::kLastWords; }

// For a thread that may no longer take part: another ends the program meanwhile.
[[noreturn]] void WaitForTheEnd() {
  for (;;) pause();
}

static_assert(std::atomic<Stage>::is_always_lock_free, "the signal handler moves the stage on");

// ---- The timeline of an ending, from the moment the game is told to end ----

// A main thread that has not ended the program by now, and waits in a stretch outside the game
// without working (a display that does not answer, a load that does not come back), is kept out
// of the game, and the watch writes the files it made ready. Still means it has used no
// processor time, nor waited for one, for kStillMs. A main thread that works ends the game
// itself.
constexpr int32_t kWatchMs = 3000;
constexpr int32_t kStillMs = 1000;
// Whatever the main thread does by now, the files it made ready are handed to the saver (each
// unless it handed over a newer save of it since), so that they are on disk before the bound:
// a main thread still in the game's own work (a print to a pipe nobody reads) is taken over, one
// that works on or runs its end routine may still end the game itself with newer files.
constexpr int32_t kGiveUpMs = 4000;
// The program ends by now, with what the saves have come to: well within the README's ten
// seconds, so that a machine loaded far past its processors, which may keep the bound from
// running for a while, still ends it in time. Saves handed over and not yet on disk are given
// kLastSavesMs more (a main thread that worked on till the end hands its end routine's saves
// over at the last moment); none is waited for beyond it.
constexpr int32_t kBoundMs = 6500;
constexpr int32_t kLastSavesMs = 500;
// How long the last words wait for the record of the saves.
constexpr int32_t kRecordWaitMs = 50;
// How long words said during play wait on a standard error that does not take them, and the last
// words: those may go out of the stream's thread, which a machine loaded far past its processors
// may not run for a while, and they are all that tells what reached the disk, so they are given
// longer, still within the README's ten seconds (the bound ends the program by kBoundMs +
// kLastSavesMs).
constexpr int32_t kWordsWaitMs = words_out::kWaitMs;
constexpr int32_t kLastWordsWaitMs = 1000;
// How long the bound gives the watch that is saying its last words before it ends the program.
constexpr int32_t kLastWordsMs = kLastWordsWaitMs + 150;
// How long the last words wait for the sweeper (see Sweeper) to remove the temporaries of the
// saves under way that no flush has reached.
constexpr int32_t kSweepMs = 100;
static_assert(kBoundMs + kLastSavesMs + kSweepMs + kLastWordsMs <= 8500,
              "the last words leave the program a second and a half of its ten");

// ---- Signals that end the program ----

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

// The signal that asked the program to end (0: none yet). The handler notes it, moves the stage
// on and wakes the watch and the bound; the next poll of the system's events turns it into a
// close request, which the screens answer as they answer a closed window: the options and the
// game in progress are saved, the status is 0. Once the watch runs the handler runs on its
// thread (see Watch), and the main thread reads it: an atomic that takes no lock.
std::atomic<int> g_endingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler notes the signal");
// The clock when the first poll met the signal (0: not yet met).
int32_t g_endingSignalSeen = 0;
// A screen that has not ended the program this long after a close request that a signal made
// (one that reads no close requests, or reads one and goes on) is ended through the end routine
// at its next poll all the same.
constexpr int32_t kSignalGraceMs = 3000;

std::atomic<bool> g_watchOn{false};
std::atomic<bool> g_woken{false};  // the watch and the bound run: the game was told to end
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler wakes them");
sem_t g_watchWakes, g_boundWakes;
std::thread::id g_mainThread;
pthread_t g_mainPthread;
pid_t g_mainTid = 0;
// Held by the main thread except in its stretches outside the game; the watch takes it to keep
// a main thread that comes back out of the game while the files it made ready are written. Never
// destroyed: the program may end while it is held.
std::timed_mutex& GameHeld() {
  static std::timed_mutex* held = new std::timed_mutex;
  return *held;
}
int g_outsideDepth = 0;                  // the main thread's stretches outside the game, nested
std::atomic<int> g_endsAtOnceDepth{0};   // those of them in which a signal ends the program at once
std::atomic<bool> g_inMessageBox{false};  // the main thread waits on a message box
std::atomic<int> g_endStatus{0};         // the status the end routine chose (kExitLeft)
std::atomic<int> g_lastStatus{kFailureStatus};  // the status of the last words being said
// A message box shown as the game ends, which the player may read: the bound does not count the
// time it shows, up to the box's own bound; a signal's ending waits on nobody, and counts on from
// the signal. Steady clock readings in ms (0: none).
std::atomic<int64_t> g_boxShownAt{0};   // the box at the end that shows now
std::atomic<int64_t> g_boxWaitedMs{0};  // what the boxes at the end closed so far showed, in all
std::atomic<bool> g_boxShowedAtEnd{false};  // a box showed once the game was told to end
std::atomic<int64_t> g_signalAt{0};     // the signal that asked the program to end
static_assert(std::atomic<int64_t>::is_always_lock_free, "the signal handler notes the moment");

bool OnMainThread() { return std::this_thread::get_id() == g_mainThread; }

// The game is told to end: the watch and the bound start, once. Safe in a signal handler.
void WakeTheEnding() {
  if (g_watchOn.load() && !g_woken.exchange(true)) {
    sem_post(&g_watchWakes);
    sem_post(&g_boundWakes);
  }
}

void NoteEndingSignal(int signal) {
  const int saved = errno;
  if (g_endingSignal.exchange(signal) == 0) {
    g_signalAt = SteadyMs();
    MoveOn(Stage::kRunning, Stage::kAsked);
    WakeTheEnding();
  }
  errno = saved;
}

// ---- The last words ----

// Words put together in room of their own, made before they are needed: adding to them never
// allocates. What does not fit is cut.
class Words {
 public:
  Words& Add(const char* text) { return Add(text, std::strlen(text)); }
  Words& Add(const char* text, size_t size) {
    const size_t n = std::min(size, kRoom - 1 - size_);
    std::memcpy(text_ + size_, text, n);
    size_ += n;
    text_[size_] = '\0';
    return *this;
  }
  const char* Text() const { return text_; }
  size_t Size() const { return size_; }

 private:
  static constexpr size_t kRoom = 16384;
  char text_[kRoom] = {};
  size_t size_ = 0;
};

// The last words go out by the program's one way to standard error (common/words_out.h), which
// never holds the thread that says them longer than it is given: words that standard error does
// not take within that time (a pipe nobody reads, a file on a disk that stops answering) are
// given up, and the ending does not wait for anybody.
void TellWithoutWaiting(const char* text, size_t size, int32_t waitMs = kWordsWaitMs) {
  if (waitMs > kWordsWaitMs)
    words_out::SayLast(text, size, waitMs);
  else
    words_out::Say(words_out::kError, text, size, waitMs);
}

// Adds to `words` the files of one standing after `heading`; `all` is cleared by a file that is
// not saved.
struct SavesTold {
  Words& words;
  int standing;
  const char* heading;
  bool first = true;
  bool all = true;
  bool anything = false;
};
// A file saved into a folder that the game found deleted, moved or replaced since: whatever its
// save came to, it is not on disk where the game keeps it.
constexpr int kGoneWithItsFolder = -1;

void AddSave(void* context, const char* path, int standing) {
  SavesTold& told = *static_cast<SavesTold*>(context);
  told.anything = true;
  if (end_saves::InAFolderGivenUp(path)) standing = kGoneWithItsFolder;
  told.all = told.all && standing == SAVE_SAVED;
  if (standing != told.standing) return;
  told.words.Add(told.first ? told.heading : ", ").Add(path);
  told.first = false;
}

// Adds to `words` file by file how the saves stand; the status of an ending that asked for
// `status`: 0 only when it asked for 0 and every file handed over is on disk.
int AddSavesAsTheyStand(Words& words, int status) {
  const std::pair<int, const char*> kinds[] = {
      {SAVE_SAVED, " Saved: "},
      {SAVE_UNCONFIRMED, " Saved, though the disk had not yet confirmed it: "},
      {SAVE_NOT_SAVED, " Not saved: "},
      {SAVE_NOT_CHANGED, " Left as it was, not deleted or renamed as the player asked: "},
      {kGoneWithItsFolder,
       " Not on disk where the game keeps it (its folder was deleted, moved or replaced while "
       "the game ran): "}};
  bool all = true, anything = false;
  for (const auto& [standing, heading] : kinds) {
    SavesTold told{words, standing, heading};
    if (!EachSaveAsItStands(kRecordWaitMs, AddSave, &told)) {
      words.Add(" What it was saving could not be told.");
      return kFailureStatus;
    }
    if (!told.first) words.Add(".");
    all = all && told.all;
    anything = anything || told.anything;
  }
  if (!anything) words.Add(" No file was saved, and none waited to be.");
  return status == 0 && all ? 0 : kFailureStatus;
}

// How the saves stand, put together before the sentence that tells what became of the game,
// which depends on them: room of its own, made before the signal. Only the thread that says the
// last words uses it.
Words& SavesWords() {
  static Words* words = new Words;
  return *words;
}

// The sweeper: a thread parked from the start that removes, as the program ends without waiting
// for the saves under way, the temporaries whose bytes no flush has reached
// (RemoveUnflushedTemporaries), which the next start would remove too. It makes the calls to the
// disk that the watch and the bound never make: they wait for it kSweepMs at most, and a disk that
// does not answer holds the sweeper alone.
sem_t g_sweepWakes, g_swept;
std::atomic<bool> g_sweeperOn{false};

void Sweeper() {
  WaitOn(g_sweepWakes);
  RemoveUnflushedTemporaries();
  sem_post(&g_swept);
}

void SweepUnflushedTemporaries() {
  if (!g_sweeperOn.exchange(false)) return;
  sem_post(&g_sweepWakes);
  struct timespec until {};
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_nsec += static_cast<long>(kSweepMs) * 1000000L;
  until.tv_sec += until.tv_nsec / 1000000000L;
  until.tv_nsec %= 1000000000L;
  while (sem_clockwait(&g_swept, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {
  }
}

// What `tell` adds to the sentence of the last words once it is known whether every file
// handed over reached the disk (null: nothing).
using TellAfter = void (*)(Words& words, bool allSaved);

// Says `what` happened (after what `words` hold: the game's name, and what the caller added, and
// what `after` adds), then file by file what reached the disk, and ends the program: with 0 when
// `status` is 0 or -1 and every save went through, else with a failure.
[[noreturn]] void EndWithLastWords(Words& words, const char* what, int status,
                                   TellAfter after = nullptr) {
  // The window goes first, whatever the saves: a thread that the kernel holds in a flush keeps
  // the process and its connection to the display after the exit, and the window with them.
  game_window::CloseDisplayForTheEnd();
  SweepUnflushedTemporaries();
  Words& saves = SavesWords();
  const int ending = AddSavesAsTheyStand(saves, status < 0 ? 0 : status);
  words.Add(what);
  if (after) after(words, ending == 0);
  words.Add(saves.Text(), saves.Size()).Add("\n");
  g_lastStatus = ending;
  TellWithoutWaiting(words.Text(), words.Size(), kLastWordsWaitMs);
  // A box still showing is a process of its own that shares the user folder's lock: it goes too.
  if (g_inMessageBox.load()) platform_internal::CloseMessageBoxes();
  _exit(ending);
}

// The display was lost before anything else told the game to end (EndWithoutTeardown).
std::atomic<bool> g_displayLostFirst{false};

// How the game was told to end, as the last words begin.
const char* ToldToEnd() {
  return g_displayLostFirst.load() ? "lost its display "
         : g_endingSignal != 0     ? "was asked to end by a signal "
                                   : "was told to end ";
}

// The ending's beginning on the main thread (a close, Exit, a signal met at a poll, a window
// another program took away): the window leaves the screen before anything waits on the disk.
void TakeTheWindowAway() {
  if (OnMainThread() || !g_watchOn.load()) game_window::TakeOffScreen();
}

// ---- The watch and the bound ----

// The close request a signal made, latched again on every poll until the program has ended:
// a screen that reads it and goes on (the title's fade-in, the first tutorial) leaves it for
// the next one. A window that another program took away asks the same.
void PassOnEndingSignal() {
  if (g_endingSignal == 0 && !game_window::WindowGone()) return;
  TakeTheWindowAway();
  platform_core::InputClose();
  // While the start-up loads, nothing is on screen to answer a close: the options are saved and
  // the program ends at once, on the main thread.
  if (g_endsAtOnceDepth.load() > 0) End();
  const int32_t now = MilliSecs();
  if (g_endingSignalSeen == 0) g_endingSignalSeen = now;
  if (ElapsedMs(now, g_endingSignalSeen) >= kSignalGraceMs) End();
}

// Waits, parked, until a signal wakes `wakes`; then the steady clock.
int64_t ParkUntilSignal(sem_t& wakes) {
  WaitOn(wakes);
  return SteadyMs();
}

// The main thread's processor time, read by the watch: whether it works or waits in a call. A
// thread that waits its turn for a processor (a machine loaded far past its processors can keep
// one waiting for seconds) works all the same: it is runnable, and the time it has waited in the
// run queue, from its scheduler statistics, counts as work too. Made before the signal: a look
// allocates nothing.
class MainThreadWork {
 public:
  MainThreadWork() : task_("/proc/self/task/" + std::to_string(g_mainTid)) {
    if (pthread_getcpuclockid(g_mainPthread, &clock_) != 0) readable_ = false;
  }
  // Looks again; true while the watch has seen the thread use no processor time, nor wait for
  // one, for kStillMs.
  bool Still() {
    Look();
    return stillMs_ >= kStillMs;
  }
  // Starts to look.
  void Begin() {
    lastLook_ = SteadyMs();
    Look();
  }

 private:
  // The most a look adds to the time the thread has been still: the watch looks every 20 ms, and
  // a longer gap since its last look (the whole program stopped, a machine that gave the watch
  // no processor) is time it did not see.
  static constexpr int32_t kLookCountsMs = 100;

  void Look() {
    const int64_t now = SteadyMs();
    const int64_t gapMs = now - lastLook_;
    lastLook_ = now;
    struct timespec used {};
    // Unreadable, the thread counts as working: it is never taken for one that waits.
    if (!readable_ || clock_gettime(clock_, &used) != 0) {
      stillMs_ = 0;
      return;
    }
    const int64_t ns = static_cast<int64_t>(used.tv_sec) * 1000000000 + used.tv_nsec;
    int64_t ranNs = 0, queuedNs = -1;
    if (!task_.RanAndQueuedNs(ranNs, queuedNs)) queuedNs = -1;
    if (ns != lastUsedNs_ || queuedNs != lastQueuedNs_ || task_.Runnable())
      stillMs_ = 0;
    else
      stillMs_ += static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(gapMs, 0),
                                                         kLookCountsMs));
    lastUsedNs_ = ns;
    lastQueuedNs_ = queuedNs;
  }

  const task_state::TaskFiles task_;
  clockid_t clock_{};
  bool readable_ = true;
  int64_t lastUsedNs_ = -1;
  int64_t lastQueuedNs_ = -1;
  int32_t stillMs_ = 0;
  int64_t lastLook_ = 0;
};

// The watch's and the bound's words: room of their own, made before the signal, each a line that
// begins with the game's name.
Words& WatchWords() {
  static Words* words = &(new Words)->Add("Mirethorn ");
  return *words;
}
Words& BoundWords() {
  static Words* words = &(new Words)->Add("Mirethorn ");
  return *words;
}

// Whether the watch found files made ready when it handed them over (-1: it has not yet). A main
// thread stuck before its first stretch outside the game (before its window opened) has made
// none: the ending then does not say it saved the game as it was shown.
std::atomic<int> g_madeReady{-1};

void HandOverTheSavesMadeReady() {
  g_madeReady = end_saves::HandOverEndSaves() ? 1 : 0;
}

// How the game the player last saw ended: `words` get it after the sentence's start. The game as
// it last showed it is said to be kept only when every file reached the disk.
void AddWhatBecameOfTheGame(Words& words, bool allSaved) {
  const int made = g_madeReady.load();
  words.Add(made > 0 && allSaved ? "; it ended with the game as it last showed it."
            : made > 0           ? "; it meant to save the game as it last showed it, and not "
                                   "every file of it reached the disk."
            : made == 0          ? ", before it had made anything ready to save."
                                 : ".");
}

// The watch, the stage moved on to kWatchEnds: the files the main thread made ready are handed
// to the saver, after the saves it had handed over before them, and the program ends once they
// are on disk (the bound ends it meanwhile when the disk does not answer). `where` says where
// the main thread was found.
[[noreturn]] void EndWithTheSavesMadeReady(const char* where) {
  // The main thread, which would take the window away, does not come back.
  game_window::CloseDisplayForTheEnd();
  if (g_madeReady.load() < 0) HandOverTheSavesMadeReady();
  while (!WaitForSavesUntold(20)) {
  }
  if (!MoveOn(Stage::kWatchEnds, Stage::kLastWords)) WaitForTheEnd();
  Words& words = WatchWords();
  words.Add(ToldToEnd()).Add(where);
  EndWithLastWords(words, "", -1, AddWhatBecameOfTheGame);
}

// The signals that end the program, as a set.
sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  return set;
}

[[noreturn]] void Watch(MainThreadWork& mainThread) {
  // The watch takes the signals that end the program, the main thread none once the watch runs
  // (StartWatch): a main thread that the kernel holds in a call (a request to a FUSE server that
  // does not answer, a disk in uninterruptible sleep) runs no handler until the call comes back,
  // and the ending would not even begin.
  const sigset_t ending = EndingSignalSet();
  pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
  const int64_t noted = ParkUntilSignal(g_watchWakes);
  mainThread.Begin();
  bool handedOver = false;
  for (;; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
    // An ending by signal waits on nobody; a player who closed the window may read the box.
    if (g_endingSignal != 0 && g_inMessageBox.load()) platform_internal::CloseMessageBoxes();
    const bool still = mainThread.Still();
    // A main thread that has not come to take the window away and waits in a call (the
    // display's, the disk's): the connection to the display is shut, which takes the window, and
    // the main thread, should it come back to the display, finds it gone and ends the game.
    if (still && !game_window::OffScreen()) game_window::CloseDisplayForTheEnd();
    const int64_t since = SteadyMs() - noted;
    if (since < kWatchMs) continue;
    // Only a main thread that waits in a stretch outside the game has let go of it.
    if (still && Now() == Stage::kAsked && GameHeld().try_lock()) {
      if (mainThread.Still() && MoveOn(Stage::kAsked, Stage::kWatchEnds))
        EndWithTheSavesMadeReady("while it waited on the display or loaded");
      GameHeld().unlock();
    }
    if (since < kGiveUpMs || handedOver) continue;
    // Only the exit is left, and it does not go on: the end routine saved what it could, told
    // what it could not, and chose the status.
    if (still && MoveOn(Stage::kExitLeft, Stage::kLastWords))
      EndWithLastWords(WatchWords(), "ended; its exit did not finish.", g_endStatus.load());
    // Stuck in the game's own work (a print to a pipe nobody reads): it is not waited for.
    if (still && MoveOn(Stage::kAsked, Stage::kWatchEnds))
      EndWithTheSavesMadeReady("while it was stuck");
    // Working on, or running the end routine: the files made ready go to the disk meanwhile,
    // each unless the main thread has handed over a newer save of it since.
    if (Now() != Stage::kExitLeft) HandOverTheSavesMadeReady();
    handedOver = true;
  }
}

// The time from `from` to `to` that the player had to read a box at the end: none after a signal.
int64_t PlayersTime(int64_t from, int64_t to) {
  const int64_t signal = g_signalAt.load();
  if (signal != 0) to = std::min(to, signal);
  return std::max<int64_t>(to - from, 0);
}

// What the boxes at the end have shown so far, in all, up to the box's own bound.
int64_t PlayersTimeMs(int64_t now) {
  int64_t waited = g_boxWaitedMs.load();
  const int64_t shown = g_boxShownAt.load();
  if (shown != 0) waited += PlayersTime(shown, now);
  return std::min<int64_t>(waited, platform_internal::kEndingBoxMs);
}

// The bound: kBoundMs after the game was told to end (and at most kLastSavesMs more) the program
// ends with what the saves have come to, whatever any thread does; the time a box at the end
// showed to the player is not counted, up to the box's own minute. It takes no lock that a call
// to the disk may hold: the saver's is never held across one.
[[noreturn]] void Bound() {
  const int64_t noted = ParkUntilSignal(g_boundWakes);
  int64_t left = kBoundMs;
  while (left > 0) {
    struct timespec rest {static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000L};
    nanosleep(&rest, nullptr);
    const int64_t now = SteadyMs();
    left = kBoundMs + PlayersTimeMs(now) - (now - noted);
  }
  WaitForSavesUntold(kLastSavesMs);
  const Stage was = g_stage.exchange(Stage::kLastWords);
  Words& words = BoundWords();
  switch (was) {
    case Stage::kLastWords:
      // The watch says the last words: it is given their time, and ends with their status.
      game_window::CloseDisplayForTheEnd();
      std::this_thread::sleep_for(std::chrono::milliseconds(kLastWordsMs));
      _exit(g_lastStatus.load());
    case Stage::kExitLeft:
      EndWithLastWords(words, "ended; its exit did not finish.", g_endStatus.load());
    case Stage::kMainThreadEnds:
      words.Add(ToldToEnd());
      EndWithLastWords(words,
                       g_inMessageBox.load()
                           ? "and waited for the player to close its message box until its time "
                             "ran out."
                           : "and had not finished its end routine when its time ran out.",
                       -1);
    case Stage::kWatchEnds:
      words.Add(ToldToEnd()).Add("and could not save all it meant to before its time ran out");
      EndWithLastWords(words, "", -1, AddWhatBecameOfTheGame);
    case Stage::kRunning:
    case Stage::kAsked:
      break;
  }
  // A player's close that the screens did not answer in time (the start-up's loading screens
  // play on through a close) is no fault: the words say what happened.
  if (g_endingSignal == 0)
    words.Add(g_endsAtOnceDepth.load() > 0
                  ? "was closed while it loaded, and did not wait for the loading to finish"
                  : "was closed while it was busy, and did not wait for that to finish");
  else
    words.Add(ToldToEnd()).Add("and was still busy when its time ran out");
  EndWithLastWords(words, "", -1, AddWhatBecameOfTheGame);
}

void StartWatch() {
  if (g_watchOn.load() || headless::Enabled()) return;
  if (sem_init(&g_watchWakes, 0, 0) != 0 || sem_init(&g_boundWakes, 0, 0) != 0) return;
  g_mainThread = std::this_thread::get_id();
  g_mainPthread = pthread_self();
  g_mainTid = static_cast<pid_t>(syscall(SYS_gettid));
  // The words' threads are made now: none may be had once the game is told to end.
  words_out::MakeReady();
  WatchWords();
  BoundWords();
  SavesWords();
  // The watch's own for the life of the process, once its thread runs.
  auto mainThread = std::make_unique<MainThreadWork>();
  MainThreadWork* work = mainThread.get();
  // Each takes no signal as it starts (StartThreadTakingNoSignal): the watch then takes the
  // ending's. No thread can be made (a process limit): the game plays on without the watch, and a
  // signal is answered by the main thread alone. A watch without its bound is never woken.
  if (!StartThreadTakingNoSignal([](void*) -> void* { Bound(); }, nullptr) ||
      !StartThreadTakingNoSignal(
          [](void* context) -> void* { Watch(*static_cast<MainThreadWork*>(context)); },
          work))
    return;
  mainThread.release();
  // Without its thread the ending leaves the temporaries to the next start.
  if (sem_init(&g_sweepWakes, 0, 0) == 0 && sem_init(&g_swept, 0, 0) == 0 &&
      StartThreadTakingNoSignal(
          [](void*) -> void* {
            Sweeper();
            return nullptr;
          },
          nullptr))
    g_sweeperOn = true;
  GameHeld().lock();
  g_watchOn = true;
  // From here the watch takes the signals that end the program (see Watch); the threads the main
  // thread makes from now on take none either. What it starts takes them as any program does
  // (GiveChildTheStartSignals, and the spawn's own signal mask).
  const sigset_t ending = EndingSignalSet();
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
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

// ---- The ending's answers to the other rooms (common/program_ending.h) ----

bool AskedBySignal() { return g_endingSignal != 0; }

bool EnterOutsideTheGame(bool endsAtOnce) {
  if (!g_watchOn.load() || !OnMainThread() || Now() >= Stage::kMainThreadEnds) return false;
  if (g_outsideDepth++ == 0) {
    // What the end hooks would save is made ready while the game is still held: should the main
    // thread not come back, the watch writes it.
    end_saves::MakeEndSavesReady();
    GameHeld().unlock();
  }
  if (endsAtOnce) ++g_endsAtOnceDepth;
  return true;
}

void LeaveOutsideTheGame(bool endsAtOnce) {
  if (endsAtOnce) --g_endsAtOnceDepth;
  if (--g_outsideDepth != 0) return;
  const Stage stage = Now();
  // Took back to end the program (TakeTheGameBackToEnd): the game is held already.
  if (stage == Stage::kMainThreadEnds || stage == Stage::kExitLeft) return;
  if (EndedElsewhere(stage)) WaitForTheEnd();
  // Held by the watch while it looks whether to take the game over: should it, the main thread
  // waits here for the end.
  GameHeld().lock();
}

void EndIfAskedBetweenLoads() {
  if (g_endingSignal != 0 && g_endsAtOnceDepth.load() > 0 && OnMainThread() &&
      Now() < Stage::kMainThreadEnds)
    End();
}

// Nothing asks the display anything while another thread ends the program (the main thread may
// be stuck inside a call to it).
bool AnotherThreadEnds() { return EndedElsewhere(Now()); }

// The display has gone: the end hooks save the game, and the last words tell which files reached
// the disk. The status is an ending's as any other: 0 when every file handed over reached it.
// Null `what`: the main thread met, in a call to the display, the connection that the ending shut
// itself (game_window::CloseDisplayForTheEnd), and the ending goes on as it was told to.
void EndWithoutTeardown(const char* what) {
  if (what) {
    if (g_endingSignal == 0 && !g_woken.load()) g_displayLostFirst = true;
  } else {
    const Stage stage = Now();
    // The watch shut it for a main thread that waited in a call: should that thread come back,
    // it is kept out of the game there, and the watch (or the bound) ends the program as it
    // would have with the thread still away.
    if (stage != Stage::kMainThreadEnds && stage != Stage::kExitLeft) WaitForTheEnd();
    // The end routine has run and chose the status: only the exit met the display shut.
    if (stage == Stage::kExitLeft) _exit(g_endStatus.load());
    what = g_endingSignal != 0 ? "was asked to end by a signal." : "was told to end.";
  }
  RunEndHooks();
  // Not exit(): the objects it would destroy would talk to the display again.
  _exit(last_words::SayHowTheSavesStand(what, 0));
}

bool EndingUnderway() { return g_woken.load() || Now() >= Stage::kMainThreadEnds; }

// Given as the program starts, before anything can ask.
constexpr program_ending::Answers kAnswers{
    .endingBySignal = AskedBySignal,
    .enterOutside = EnterOutsideTheGame,
    .leaveOutside = LeaveOutsideTheGame,
    .endIfAskedWhileLoading = EndIfAskedBetweenLoads,
    .endedElsewhere = AnotherThreadEnds,
    .endAtOnce = EndWithoutTeardown,
    .underway = EndingUnderway,
};
[[maybe_unused]] const bool kEndingAnswered = (program_ending::SetAnswers(kAnswers), true);

}  // namespace

namespace platform_internal {

void StartEnding() {
  StartWatch();
  CatchEndingSignals();
}

void AnswerEndingSignal() { PassOnEndingSignal(); }

void TakeTheGameBackToEnd() {
  TakeTheWindowAway();
  if (!g_watchOn.load() || !OnMainThread()) return;
  // From here the bound counts: whatever the end routine waits on, the program ends in time.
  WakeTheEnding();
  Stage stage = Now();
  if (stage == Stage::kMainThreadEnds || stage == Stage::kExitLeft) return;
  // The watch may be writing what the main thread made ready: then the main thread waits here
  // until the program has ended.
  if (g_outsideDepth > 0) GameHeld().lock();
  while (stage == Stage::kRunning || stage == Stage::kAsked) {
    if (MoveOn(stage, Stage::kMainThreadEnds)) return;
    stage = Now();
  }
  WaitForTheEnd();
}

void NoteEndRoutineDone(int status) {
  if (!OnMainThread()) return;
  g_endStatus = status;
  MoveOn(Stage::kMainThreadEnds, Stage::kExitLeft);
}

void NoteMessageBoxShown(bool shown) {
  g_inMessageBox = shown;
  const int64_t now = SteadyMs();
  // Only a box that shows once the game was told to end, and not by a signal, waits on the player.
  if (shown && g_woken.load() && g_endingSignal == 0) {
    g_boxShownAt = now;
    g_boxShowedAtEnd = true;
  }
  const int64_t at = shown ? 0 : g_boxShownAt.exchange(0);
  if (at != 0) g_boxWaitedMs += PlayersTime(at, now);
}

void NoteCloseAsked() {
  if (!OnMainThread()) return;
  TakeTheWindowAway();
  WakeTheEnding();
}

}  // namespace platform_internal

bool last_words::ABoxShowedAtTheEnd() { return g_boxShowedAtEnd.load(); }

bool last_words::EverySaveStillOnDisk() {
  if (!EverySaveOnDisk()) return false;
  bool gone = false;
  EachSaveAsItStands(
      kRecordWaitMs,
      [](void* context, const char* path, int) {
        *static_cast<bool*>(context) =
            *static_cast<bool*>(context) || end_saves::InAFolderGivenUp(path);
      },
      &gone);
  return !gone;
}

int last_words::SayHowTheSavesStand(const char* what, int status) {
  static Words* words = new Words;
  static Words* saves = new Words;
  *words = Words();
  *saves = Words();
  const int ending = AddSavesAsTheyStand(*saves, status);
  words->Add("Mirethorn ").Add(what).Add(saves->Text(), saves->Size()).Add("\n");
  TellWithoutWaiting(words->Text(), words->Size(), kLastWordsWaitMs);
  return ending;
}

void last_words::SayWithoutWaiting(const std::string& words) {
  TellWithoutWaiting(words.data(), words.size());
}
