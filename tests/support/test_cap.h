// Every test's own bound by the clock, below CTest's (300 s), and the words it ends with: what the
// test was waiting for when it ran out.
//
// A test notes what it waits for as it begins to wait (WaitingFor: an X server's start, a window
// manager, xdotool, a game's screen). The note lives in memory of a fixed size that the process
// that watches the test may share (the tests' main, support/test_main.cpp, keeps it in the memory
// it shares with the process that runs the tests; a window test's own process watches itself,
// display/window_test_main.cpp). The watch reads it without allocating and without a lock that
// the test's threads take: a test stuck anywhere, even in the allocator, is still told. A test's
// waits themselves end before the cap (TestWaitsEndAt), so that a wait that cannot end fails with
// its own words and the test still tears down within the cap.
#pragma once
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace test_support {

// A test's cap by the clock, from its start: below CTest's timeout of 300 s with room for the
// runner. MIRETHORN_TEST_CAP_S gives another (CTest gives it to the tests whose timeout is longer).
inline constexpr int kTestCapSeconds = 270;
inline constexpr char kTestCapVariable[] = "MIRETHORN_TEST_CAP_S";
// What a test's waits leave of its cap for its tear-down: a game, a window manager and an X
// server ended, each within its own bound.
inline constexpr int kTearDownRoomSeconds = 45;

inline int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The cap in seconds (read once: the watch reads it before it waits).
inline int TestCapSeconds() {
  static const int cap = [] {
    const char* given = getenv(kTestCapVariable);
    const int seconds = given ? std::atoi(given) : 0;
    return seconds > 0 ? seconds : kTestCapSeconds;
  }();
  return cap;
}

// What the running test waits for, and when it began (CLOCK_MONOTONIC, 0 between tests).
struct WaitNote {
  std::atomic<unsigned> version{0};  // odd while the text is written
  std::atomic<int64_t> testStartedMs{0};
  std::atomic<pid_t> owner{0};  // the process whose test writes it (0: any)
  char text[480] = {};
};

inline WaitNote g_ownWaitNote;
// The note of this process's tests (test_main.cpp points it into memory shared with its watch).
inline WaitNote* g_waitNote = &g_ownWaitNote;

// Whether this process writes the note: a child forked by a test, which shares the memory, does
// not.
inline bool WritesTheNote() {
  const pid_t owner = g_waitNote->owner.load();
  return owner == 0 || owner == getpid();
}

inline void NoteText(const char* what) {
  WaitNote& note = *g_waitNote;
  note.version.fetch_add(1);
  std::snprintf(note.text, sizeof note.text, "%s", what);
  note.version.fetch_add(1);
}

// A test begins: its clock starts, it waits for nothing yet.
inline void NoteTestStarted() {
  if (!WritesTheNote()) return;
  NoteText("");
  g_waitNote->testStartedMs = MonotonicMs();
}
inline void NoteTestEnded() {
  if (WritesTheNote()) g_waitNote->testStartedMs = 0;
}

// Copies what the test waits for into `out` (at most `size` bytes, ended by a nul), without
// allocating: a text being written is read again, a few times at most.
inline void CopyWaitingFor(const WaitNote& note, char* out, size_t size) {
  if (size == 0) return;
  for (int tries = 0; tries < 100; ++tries) {
    const unsigned before = note.version.load();
    size_t n = 0;
    for (; n + 1 < size && n < sizeof note.text && note.text[n] != '\0'; ++n) out[n] = note.text[n];
    out[n] = '\0';
    if (before % 2 == 0 && note.version.load() == before) return;
  }
}

// Notes `what` as what the test waits for while it lives, and puts back what was noted before.
class WaitingFor {
 public:
  explicit WaitingFor(const std::string& what) {
    if (!WritesTheNote()) return;
    char before[sizeof(WaitNote::text)];
    CopyWaitingFor(*g_waitNote, before, sizeof before);
    before_ = before;
    noted_ = true;
    NoteText(what.c_str());
  }
  ~WaitingFor() {
    if (noted_) NoteText(before_.c_str());
  }
  WaitingFor(const WaitingFor&) = delete;
  WaitingFor& operator=(const WaitingFor&) = delete;

 private:
  std::string before_;
  bool noted_ = false;
};

// The moment (steady clock, in seconds) by which the running test's waits end, whatever else
// they allow: its cap less the room for its tear-down. Far off when no test is known to run.
inline double TestWaitsEndAt() {
  const int64_t started = g_waitNote->testStartedMs.load();
  if (started == 0) return 1e18;
  return static_cast<double>(started) / 1000.0 + TestCapSeconds() - kTearDownRoomSeconds;
}
inline double SteadySeconds() { return static_cast<double>(MonotonicMs()) / 1000.0; }
// Whether the running test's waits are over (see TestWaitsEndAt).
inline bool TestWaitsOver() { return SteadySeconds() >= TestWaitsEndAt(); }

// ---- The watch's words and its end, without allocating ----

// Appends `text` to `out` (of `size` bytes, `used` so far), always ended by a nul.
inline void AppendTo(char* out, size_t size, size_t& used, const char* text) {
  for (; *text && used + 1 < size; ++text) out[used++] = *text;
  out[used] = '\0';
}
inline void AppendNumber(char* out, size_t size, size_t& used, long long number) {
  char digits[24];
  int n = 0;
  const bool negative = number < 0;
  unsigned long long value = negative ? 0ull - static_cast<unsigned long long>(number)
                                      : static_cast<unsigned long long>(number);
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (negative) AppendTo(out, size, used, "-");
  char one[2] = {0, 0};
  while (n > 0) {
    one[0] = digits[--n];
    AppendTo(out, size, used, one);
  }
}

// The words of a test that ran out of its cap: the test, the cap, what it waited for.
inline void CapWords(char* out, size_t size, const char* test, int capSeconds,
                     const WaitNote& note) {
  size_t used = 0;
  out[0] = '\0';
  char waiting[sizeof(WaitNote::text)];
  CopyWaitingFor(note, waiting, sizeof waiting);
  AppendTo(out, size, used, "\n[  FAILED  ] ");
  AppendTo(out, size, used, test && *test ? test : "The test");
  AppendTo(out, size, used, " ran past its cap of ");
  AppendNumber(out, size, used, capSeconds);
  AppendTo(out, size, used, " s by the clock (");
  AppendTo(out, size, used, kTestCapVariable);
  AppendTo(out, size, used, " sets another), waiting for ");
  AppendTo(out, size, used, waiting[0] ? waiting : "nothing it had named (its own work)");
  AppendTo(out, size, used, ": its process and what it started were ended.\n");
}

inline void WriteAll(int fd, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = write(fd, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

// Sends `signal` to the children of the process `pid` (those each of its threads started, as
// /proc lists them), with system calls alone: no allocation, no lock of the process's.
inline void SignalChildrenOf(pid_t pid, int signal) {
  char path[64];
  size_t used = 0;
  AppendTo(path, sizeof path, used, "/proc/");
  AppendNumber(path, sizeof path, used, pid);
  AppendTo(path, sizeof path, used, "/task");
  const int tasks =
      static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (tasks < 0) return;
  alignas(8) char entries[4096];
  for (;;) {
    const long got = syscall(SYS_getdents64, tasks, entries, sizeof entries);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
      unsigned short length = 0;
      std::memcpy(&length, entries + at + 16, sizeof length);
      const char* name = entries + at + 19;
      at += length;
      if (name[0] < '0' || name[0] > '9') continue;
      char children[96];
      size_t childrenUsed = used;
      std::memcpy(children, path, used + 1);
      AppendTo(children, sizeof children, childrenUsed, "/");
      AppendTo(children, sizeof children, childrenUsed, name);
      AppendTo(children, sizeof children, childrenUsed, "/children");
      const int list =
          static_cast<int>(syscall(SYS_openat, AT_FDCWD, children, O_RDONLY | O_CLOEXEC));
      if (list < 0) continue;
      char ids[1024];
      const ssize_t n = read(list, ids, sizeof ids - 1);
      close(list);
      long long id = 0;
      bool inNumber = false;
      for (ssize_t i = 0; i <= n; ++i) {
        if (i < n && ids[i] >= '0' && ids[i] <= '9') {
          id = id * 10 + (ids[i] - '0');
          inNumber = true;
        } else if (inNumber) {
          kill(static_cast<pid_t>(id), signal);
          id = 0;
          inNumber = false;
        }
      }
    }
  }
  close(tasks);
}

namespace cap_watch {
inline char g_test[256];
inline int g_capSeconds = 0;
inline int64_t g_startMs = 0;

inline void* Watch(void*) {
  const int64_t endMs = g_startMs + static_cast<int64_t>(g_capSeconds) * 1000;
  const timespec end{static_cast<time_t>(endMs / 1000), static_cast<long>(endMs % 1000) * 1000000};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {
  }
  // What the test printed, then the words (the standard output's lock is taken only if free: the
  // test may be stuck holding it).
  if (ftrylockfile(stdout) == 0) {
    fflush_unlocked(stdout);
    funlockfile(stdout);
  }
  static char words[1024];
  CapWords(words, sizeof words, g_test, g_capSeconds, *g_waitNote);
  WriteAll(STDOUT_FILENO, words);
  SignalChildrenOf(getpid(), SIGKILL);
  _exit(1);
}
}  // namespace cap_watch

// Watches this process, which runs the one test `test`, from a thread of its own that sleeps
// until the test's cap and then, should the process still run, prints the words above, kills
// the processes it started and ends it with status 1. The thread allocates nothing and holds no
// lock once started: a fork by another thread finds it asleep, and its child has no copy of it.
// False when the thread could not be started.
inline bool StartCapWatch(const char* test) {
  std::snprintf(cap_watch::g_test, sizeof cap_watch::g_test, "%s", test);
  cap_watch::g_capSeconds = TestCapSeconds();
  cap_watch::g_startMs = g_waitNote->testStartedMs.load();
  if (cap_watch::g_startMs == 0) cap_watch::g_startMs = MonotonicMs();
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attributes, cap_watch::Watch, nullptr) == 0;
  pthread_attr_destroy(&attributes);
  return started;
}

}  // namespace test_support
