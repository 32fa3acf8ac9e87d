// Clock, system events, message boxes, the end of the program, random numbers and maths.
#include "platform/system.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/internal.h"
#include "platform/saver.h"

String AppTitle = u"Mirethorn";
std::string AppFile;

namespace {

// Readings start far from 0, so that 0 can mean "never".
constexpr uint32_t kClockStart = 0x40000000u;

std::vector<std::function<void()>>& EndHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}
size_t g_nextHook = 0;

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
// start-up's loads notice it between their steps).
// - A message box the main thread waits on is closed at once (its text goes to standard error).
// - A main thread that has not ended the program after kWatchMs, and is stuck in a stretch
//   outside the game (OutsideTheGame: a display that does not answer, a load that does not come
//   back), is parked for good, and the watch runs the end hooks in its place, without the
//   display; the program ends with status 0. Stuck means it has used no processor time for
//   kStillMs: a thread that waits in a call holds no lock of the memory allocator's or of
//   standard output's in the middle of its work. A main thread that works on (a loaded machine,
//   a large picture decoding) is never parked: parked inside malloc or a print, it would leave
//   the end hooks waiting for a lock nobody releases. It ends the game itself.
// - A main thread stuck in the game's own work or in a save that does not come back (its own
//   end routine's, on a disk that does not answer) keeps the game: once it has been still after
//   kGiveUpMs, the program ends without what it still meant to save, with a failure status, and
//   standard error says which files were saved and which were not. One that works on without
//   ending is given up on after kLongestLiveEndingMs.
constexpr int32_t kWatchMs = 5000;
constexpr int32_t kStillMs = 1000;
constexpr int32_t kGiveUpMs = 8500;
constexpr int32_t kLongestLiveEndingMs = 60000;
// However the end hooks fare on the watch, nothing is left running this long after it took over.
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
// Held by the main thread except in its stretches outside the game; whoever runs the end hooks
// holds it. Never destroyed: the program may end while it is held.
std::timed_mutex& GameHeld() {
  static std::timed_mutex* held = new std::timed_mutex;
  return *held;
}
int g_outsideDepth = 0;              // the main thread's stretches outside the game, nested
std::atomic<int> g_endsAtOnceDepth{0};  // those of them in which a signal ends the program at once
std::atomic<bool> g_mainThreadEnds{false};  // the main thread runs the end hooks
std::atomic<bool> g_inMessageBox{false};
std::atomic<bool> g_watchEnds{false};  // the watch runs the end hooks: the display is not asked

// The signal that parks the main thread when the watch takes the game over from it: from then
// on it runs nothing of the game's (a call it is stuck in may still come back; the handler
// runs before anything after it).
int ParkingSignal() { return SIGRTMIN + 4; }

void ParkHere(int) {
  for (;;) pause();
}

void ParkMainThread() {
  struct sigaction action {};
  action.sa_handler = ParkHere;
  sigfillset(&action.sa_mask);  // parked, it takes no other signal: they go to other threads
  sigaction(ParkingSignal(), &action, nullptr);
  pthread_kill(g_mainPthread, ParkingSignal());
}

bool OnMainThread() { return std::this_thread::get_id() == g_mainThread; }

// Nothing asks the display anything once it has gone, or while the watch ends the program (the
// main thread may be stuck inside a call to it).
bool DisplayOffLimits() { return platform_internal::DisplayLost() || g_watchEnds.load(); }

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
std::timed_mutex g_savesLock;
std::vector<SaveRecord> g_saves;

void NoteSave(const std::string& path, int stage) {
  std::lock_guard<std::timed_mutex> hold(g_savesLock);
  auto it = std::find_if(g_saves.begin(), g_saves.end(),
                         [&path](const SaveRecord& r) { return r.path == path; });
  if (it != g_saves.end())
    it->stage = stage;
  else
    g_saves.push_back(SaveRecord{path, stage});
  // Before an ending only the saves in flight are kept.
  if (g_endingSignal == 0)
    g_saves.erase(std::remove_if(g_saves.begin(), g_saves.end(),
                                 [](const SaveRecord& r) {
                                   return r.stage == SAVE_DONE || r.stage == SAVE_FAILED;
                                 }),
                  g_saves.end());
}

// The files of the ending's saves, as they stand on the disk: saved, replaced but not yet
// confirmed by the disk, not saved (the file keeps its last save), failed.
std::string SavesAsTheyStand() {
  if (!g_savesLock.try_lock_for(std::chrono::milliseconds(kLastWordsMs)))
    return " What it was saving could not be told.";
  std::string saved, replaced, unsaved, failed;
  for (const SaveRecord& r : g_saves) {
    std::string& list = r.stage == SAVE_DONE       ? saved
                        : r.stage == SAVE_REPLACED ? replaced
                        : r.stage == SAVE_FAILED   ? failed
                                                   : unsaved;
    list += (list.empty() ? "" : ", ") + r.path;
  }
  g_savesLock.unlock();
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

// The processes the game started: SDL shows a message box from a child, the only process the
// game starts.
std::vector<pid_t> ChildProcesses() {
  std::vector<pid_t> children;
  const pid_t self = getpid();
  DIR* proc = opendir("/proc");
  if (!proc) return children;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE* stat = std::fopen(path, "r");
    if (!stat) continue;
    char line[512];
    const bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    // "pid (name) state ppid ...": the name may hold anything but its last ')'.
    const char* close = read ? std::strrchr(line, ')') : nullptr;
    char state = 0;
    long parent = 0;
    if (close && std::sscanf(close + 1, " %c %ld", &state, &parent) == 2 && parent == self)
      children.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return children;
}

// The game's child processes before its box showed: the box is the one made after them.
std::mutex g_boxLock;
std::vector<pid_t> g_childrenBeforeBox;

// The message box the main thread waits on is a process of its own: ended, the box gives the
// main thread back. Only the box is ended, never another process the game (or a library of its)
// started before.
void CloseMessageBoxes() {
  std::vector<pid_t> before;
  {
    std::lock_guard<std::mutex> hold(g_boxLock);
    before = g_childrenBeforeBox;
  }
  for (pid_t child : ChildProcesses())
    if (std::find(before.begin(), before.end(), child) == before.end()) kill(child, SIGKILL);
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

// The watch holds the game: the main thread is parked, the end hooks run without the display,
// and the program ends.
[[noreturn]] void EndWithTheHooks() {
  BoundTheEnding();
  ParkMainThread();
  g_watchEnds = true;
  TellFromTheWatch("was asked to end by a signal while it waited on the display or loaded; it "
                   "saves and ends.");
  RunEndHooks();
  std::fflush(stdout);
  EndFromTheWatch("has saved and ended.", 0);
}

// The main thread's processor time, read by the watch: whether it works or waits in a call.
class MainThreadWork {
 public:
  MainThreadWork() {
    if (pthread_getcpuclockid(g_mainPthread, &clock_) != 0) readable_ = false;
    Look();
  }
  // Looks again; true while the thread has used no processor time for `ms`.
  bool StillFor(int32_t ms) {
    Look();
    return SinceMs(lastWork_) >= ms;
  }

 private:
  void Look() {
    struct timespec used {};
    // Unreadable, the thread counts as working: it is never taken for one that waits.
    if (!readable_ || clock_gettime(clock_, &used) != 0) {
      lastWork_ = std::chrono::steady_clock::now();
      return;
    }
    const int64_t ns = static_cast<int64_t>(used.tv_sec) * 1000000000 + used.tv_nsec;
    if (ns != lastUsedNs_) lastWork_ = std::chrono::steady_clock::now();
    lastUsedNs_ = ns;
  }

  clockid_t clock_{};
  bool readable_ = true;
  int64_t lastUsedNs_ = -1;
  std::chrono::steady_clock::time_point lastWork_ = std::chrono::steady_clock::now();
};

void Watch() {
  while (sem_wait(&g_signalNoted) != 0) {
  }
  const auto noted = std::chrono::steady_clock::now();
  MainThreadWork mainThread;
  for (;; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
    if (g_inMessageBox.load()) CloseMessageBoxes();
    const bool still = mainThread.StillFor(kStillMs);
    const int32_t since = SinceMs(noted);
    if (since < kWatchMs) continue;
    // Only a main thread that waits in a stretch outside the game has let go of it.
    if (still && GameHeld().try_lock()) {
      if (mainThread.StillFor(kStillMs)) EndWithTheHooks();
      GameHeld().unlock();
    }
    if ((still && since >= kGiveUpMs) || since >= kLongestLiveEndingMs) break;
  }
  if (g_mainThreadEnds.load())
    EndCutShort("ended on a signal before its end routine had finished: what it had still to "
                "save is not saved.");
  EndCutShort("was asked to end by a signal while it was busy, and ended before it had saved "
              "what it meant to.");
}

void StartWatch() {
  if (g_watchOn.load() || headless::Enabled()) return;
  if (sem_init(&g_signalNoted, 0, 0) != 0) return;
  g_mainThread = std::this_thread::get_id();
  g_mainPthread = pthread_self();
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

// ---- The random number generator: xoshiro128** seeded through splitmix64 ----

struct Generator {
  uint32_t s[4];
  int32_t seed = 0;

  void Seed(int32_t value) {
    seed = value;
    uint64_t x = static_cast<uint32_t>(value);
    for (uint32_t& word : s) {
      x += 0x9e3779b97f4a7c15ull;
      uint64_t z = x;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      z ^= z >> 31;
      word = static_cast<uint32_t>(z);
    }
    if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
  }

  static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

  uint32_t Next() {
    const uint32_t result = Rotl(s[1] * 5, 7) * 9;
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
  }

  // Evenly from 0 to range - 1 (range 0 means the whole 32 bits).
  uint32_t Below(uint64_t range) {
    if (range == 0 || range > 0xffffffffull) return Next();
    const uint32_t r = static_cast<uint32_t>(range);
    const uint32_t limit = static_cast<uint32_t>(-r) % r;  // 2^32 mod r: the biased low values
    for (;;) {
      uint64_t m = static_cast<uint64_t>(Next()) * r;
      if (static_cast<uint32_t>(m) >= limit) return static_cast<uint32_t>(m >> 32);
    }
  }

  double Unit() {  // [0, 1) with 53 random bits
    uint64_t hi = Next() >> 5, lo = Next() >> 6;
    return static_cast<double>((hi << 26) | lo) * (1.0 / 9007199254740992.0);
  }
};

Generator& Rng() {
  static Generator g = [] {
    Generator gen;
    gen.Seed(0x2f6b1c3d);
    return gen;
  }();
  return g;
}

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

}  // namespace

namespace {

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

void KeepStandardStreamsTaken() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) continue;
    // The lowest free descriptor is this one, unless a lower one is closed too and cannot be
    // opened; then it is put where it belongs.
    if (null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

bool EndingBySignal() { return g_endingSignal != 0; }

OutsideTheGame::OutsideTheGame(bool endsAtOnce) {
  if (!g_watchOn.load() || !OnMainThread() || g_mainThreadEnds) return;
  counted_ = true;
  endsAtOnce_ = endsAtOnce;
  if (g_outsideDepth++ == 0) GameHeld().unlock();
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

void PlatformStartup(int argc, char** argv) {
  SetSaveObserver(NoteSave);
  StartWatch();
  CatchEndingSignals();
  NoteStartFolder();
  std::vector<char> buf(4096);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  std::string exe;
  if (n > 0) {
    exe.assign(buf.data(), static_cast<size_t>(n));
  } else if (argc > 0 && argv && argv[0]) {
    char* real = realpath(argv[0], nullptr);
    if (real) {
      exe = real;
      std::free(real);
    }
  }
  if (exe.empty()) return;
  AppFile = exe;
  std::string dir = ExtractDir(exe);
  if (!dir.empty() && chdir(dir.c_str()) != 0)
    std::fprintf(stderr, "Cannot enter the folder %s\n", dir.c_str());
}

int32_t MilliSecs() {
  if (headless::Enabled()) return platform_core::VirtualClock();
  static const auto start = std::chrono::steady_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start)
                .count();
  return static_cast<int32_t>(kClockStart + static_cast<uint32_t>(ms));
}

int64_t WallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void Delay(int32_t ms) {
  if (ms <= 0) return;
  if (headless::Enabled()) {
    platform_core::AdvanceVirtualClock(ms);
    return;
  }
  struct timespec ts;
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void PollSystem() {
  const bool headlessRun = headless::Enabled();
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    // In headless runs the scripted input stands in for the system's: its events are drained
    // and dropped so the queue never fills.
    SDL_Event event;
    OutsideTheGame waiting;
    if (!headlessRun) platform_internal::BeginEventPoll();
    while (SDL_PollEvent(&event))
      if (!headlessRun) platform_internal::HandleEvent(event);
    if (!headlessRun) platform_internal::RestWhileUnseen([] { return g_endingSignal != 0; });
    // The window's size the events just read may have changed is put right before anything is
    // drawn at it.
    if (!headlessRun) platform_internal::KeepWindowWithinDisplays();
  }
  // What became of the saves the saver finished meanwhile is told here, on the main thread.
  TellFinishedSaves();
  PassOnEndingSignal();
  if (headlessRun) platform_core::RunInputScript(headless::FrameNumber());
}

namespace {

// The longest a box the program shows as it ends waits for someone to close it.
constexpr int32_t kEndingBoxMs = 60000;

// How often the thread that keeps a box in sight looks whether the box's process is made, and
// how long the box's end waits for that thread to let go of the X server.
constexpr int32_t kLookForBoxMs = 20;
constexpr int32_t kLetGoOfBoxMs = 1000;

// The processes made so far (by fork), counted in the parent once each is made.
std::atomic<unsigned> g_processesMade{0};
void NoteProcessMade() { ++g_processesMade; }

// While a box shows on an X11 desktop, a thread of its own asks the window manager to keep it
// above the other windows (see KeepMessageBoxInSight): a box stacked under the window the player
// works in waits unseen. SDL shows the box from a process of its own: until that process is made
// the thread only waits and reads a counter, and only then looks for it (allocating) and speaks
// to the X server, so that the process inherits no lock held by the thread (of Xlib's, of the
// memory allocator's). Its state outlives the box: a thread held by an X server that no longer
// answers is left behind.
class BoxInSight {
 public:
  explicit BoxInSight(const std::string& title) {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    static const bool counting = pthread_atfork(nullptr, NoteProcessMade, nullptr) == 0;
    if (!counting) return;
    state_ = std::make_shared<State>();
    const unsigned madeBefore = g_processesMade.load();
    try {
      std::thread([state = state_, title, madeBefore] { Keep(*state, title, madeBefore); })
          .detach();
    } catch (const std::system_error&) {
      // No thread can be made (a process limit): the box shows all the same, where the window
      // manager puts it.
      state_.reset();
      return;
    }
    std::unique_lock<std::mutex> hold(state_->lock);
    State& state = *state_;
    state.changed.wait(hold, [&state] { return state.waiting; });
  }
  ~BoxInSight() {
    if (!state_) return;
    std::unique_lock<std::mutex> hold(state_->lock);
    state_->gone = true;
    state_->changed.notify_all();
    State& state = *state_;
    state.changed.wait_for(hold, std::chrono::milliseconds(kLetGoOfBoxMs),
                           [&state] { return state.finished; });
  }
  BoxInSight(const BoxInSight&) = delete;
  BoxInSight& operator=(const BoxInSight&) = delete;

 private:
  struct State {
    std::mutex lock;
    std::condition_variable changed;
    bool waiting = false;   // the thread waits for the box's process
    bool gone = false;      // the box has been closed
    bool finished = false;  // the thread is done with the X server
  };

  static void Keep(State& state, const std::string& title, unsigned madeBefore) {
    std::unique_lock<std::mutex> hold(state.lock);
    state.waiting = true;
    state.changed.notify_all();
    while (!state.gone && g_processesMade.load() == madeBefore)
      state.changed.wait_for(hold, std::chrono::milliseconds(kLookForBoxMs));
    if (!state.gone) {
      hold.unlock();
      std::vector<pid_t> children = ChildProcesses();
      {
        std::lock_guard<std::mutex> held(g_boxLock);
        for (pid_t before : g_childrenBeforeBox)
          children.erase(std::remove(children.begin(), children.end(), before), children.end());
      }
      if (!children.empty())
        platform_internal::KeepMessageBoxInSight(title, children.front(), [&state] {
          std::lock_guard<std::mutex> held(state.lock);
          return state.gone;
        });
      hold.lock();
    }
    state.finished = true;
    state.changed.notify_all();
  }

  std::shared_ptr<State> state_;
};

// Starts the thread that closes a box after its bound; false when no thread can be made (a
// process limit), and the box then waits for the player alone.
template <typename Closing>
bool StartCloser(std::thread& closing, Closing&& close) {
  try {
    closing = std::thread(std::forward<Closing>(close));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

// `toldAlready`: the words are on standard error already; a box that cannot show does not say
// them again.
void ShowMessageBox(const String& text, bool serious, int32_t closesAfterMs,
                    bool toldAlready = false) {
  if (headless::Enabled()) {
    platform_core::RecordMessageBox(text, serious);
    return;
  }
  const std::string title = ToUtf8(AppTitle);
  const std::string message = ToUtf8(text);
  // An ending that nobody asked for at the window waits on nobody: a signal, a display that has
  // gone, a window another program took away. Nor does a box on a display with no screen
  // switched on, where nobody would see it.
  if (DisplayOffLimits() || EndingBySignal() || platform_internal::WindowGone() ||
      platform_internal::DisplayDark()) {
    if (!toldAlready) std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    return;
  }
  {
    std::vector<pid_t> children = ChildProcesses();
    std::lock_guard<std::mutex> hold(g_boxLock);
    g_childrenBeforeBox.swap(children);
  }
  SDL_Window* parent = SDL_WasInit(SDL_INIT_VIDEO) ? platform_internal::Window() : nullptr;
  Uint32 flags = serious ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  int shown = -1;
  {
    // A signal meanwhile closes the box (see Watch); its text then goes to standard error.
    OutsideTheGame waiting;
    g_inMessageBox = true;
    // A box with a bound is closed by a thread of its own once the bound has passed. The box is
    // shown from a child process: the thread is waiting, holding no lock, before the child is
    // made, so that the child does not inherit a lock that nobody would release.
    struct Closer {
      std::mutex lock;
      std::condition_variable changed;
      bool waiting = false;
      bool done = false;
    } closer;
    std::thread closing;
    if (closesAfterMs > 0 && StartCloser(closing, [&closer, closesAfterMs] {
          std::unique_lock<std::mutex> hold(closer.lock);
          closer.waiting = true;
          closer.changed.notify_all();
          if (!closer.changed.wait_for(hold, std::chrono::milliseconds(closesAfterMs),
                                       [&closer] { return closer.done; }))
            CloseMessageBoxes();
        })) {
      std::unique_lock<std::mutex> hold(closer.lock);
      closer.changed.wait(hold, [&closer] { return closer.waiting; });
    }
    if (!EndingBySignal()) {
      const BoxInSight inSight(title);
      shown = SDL_ShowSimpleMessageBox(flags, title.c_str(), message.c_str(), parent);
    }
    if (closing.joinable()) {
      {
        std::lock_guard<std::mutex> hold(closer.lock);
        closer.done = true;
      }
      closer.changed.notify_all();
      closing.join();
    }
    g_inMessageBox = false;
  }
  if (shown != 0 && !toldAlready) std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
}

}  // namespace

// A box the end hooks show (the notices still waiting) is one of the end's too.
void Notify(const String& text, bool serious) {
  ShowMessageBox(text, serious, g_nextHook > 0 ? kEndingBoxMs : 0);
}

void NotifyAtEnd(const String& text, bool serious) {
  ShowMessageBox(text, serious, kEndingBoxMs);
}

void RefuseToStart(const std::string& words) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", words.c_str());
  ShowMessageBox(FromPath(words), false, 0, true);
}

String CurrentDate() {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  time_t now = time(nullptr);
  struct tm local;
  if (!localtime_r(&now, &local)) return String();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d %s %04d", local.tm_mday, kMonths[local.tm_mon % 12],
                local.tm_year + 1900);
  return FromPath(buf);
}

// Neither asks a display that has gone (the end hooks after a lost display show the pointer).
void HideMouse() {
  if (!DisplayOffLimits()) SDL_ShowCursor(SDL_DISABLE);
}
void ShowMouse() {
  if (!DisplayOffLimits()) SDL_ShowCursor(SDL_ENABLE);
}

void OnEnd(std::function<void()> hook) {
  if (hook) EndHooks().push_back(std::move(hook));
}

void RunEndHooks() {
  // The main thread takes the game back from a stretch outside it (the watch may be running the
  // hooks: then it waits here until the watch ends the program); from here on its stretches keep
  // it.
  if (g_watchOn.load() && OnMainThread() && !g_mainThreadEnds) {
    if (g_outsideDepth > 0) GameHeld().lock();
    g_mainThreadEnds = true;
  }
  // Each hook runs once, even when a hook ends the program again or fails.
  while (g_nextHook < EndHooks().size()) {
    std::function<void()> hook = EndHooks()[g_nextHook++];
    try {
      hook();
      // A hook's saves are on disk before the next hook (the notices of the saves that failed)
      // and before the program ends.
      FinishSaves();
    } catch (const ProgramEnded&) {
      // A hook that ended the program again: the hooks after it have run already.
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "An end hook failed\n");
    }
  }
  FinishSaves();
}

void End(int status) {
  RunEndHooks();
  if (headless::Enabled()) throw ProgramEnded(status);
  std::fflush(stdout);
  std::exit(status);
}

void RuntimeError(const std::string& message) { throw FrameworkError(message); }

void SeedRnd(int32_t seed) { Rng().Seed(seed); }
int32_t RndSeed() { return Rng().seed; }

int32_t Rand(int32_t a, int32_t b) {
  int64_t lo = a, hi = b;
  if (lo > hi) std::swap(lo, hi);
  const uint64_t range = static_cast<uint64_t>(hi - lo) + 1;
  return static_cast<int32_t>(lo + static_cast<int64_t>(Rng().Below(range)));
}

double Rnd(double a, double b) {
  double r = a + (b - a) * Rng().Unit();
  // Rounding may land on b itself, which is never drawn.
  if (r == b && a != b) r = std::nextafter(b, a);
  return r;
}

float RndFloat() {
  return static_cast<float>(Rng().Next() >> 8) * (1.0f / 16777216.0f);
}

double Sin(double degrees) { return std::sin(degrees * kDegToRad); }
double Cos(double degrees) { return std::cos(degrees * kDegToRad); }
double Tan(double degrees) { return std::tan(degrees * kDegToRad); }
double ATan2(double y, double x) { return std::atan2(y, x) / kDegToRad; }
double Sqr(double x) { return std::sqrt(x); }
