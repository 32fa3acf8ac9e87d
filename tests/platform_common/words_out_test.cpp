// The program's words on standard output and error, whatever the streams are: read as they come,
// every word arrives, in order; a pipe nobody reads, a terminal whose output its player stopped
// (Ctrl+S), or a terminal in whose background the program runs while it asks background jobs to
// stop before they write (`stty tostop`), never hold the program nor stop it; nor do files on a
// mount whose server stopped answering, whose every look and write never comes back. Where no
// thread can be made (a real process limit), the words still arrive, whole and in order, and
// with both streams one file none is written over another. A word goes to the stream it was said
// on, and the last words are waited for up to their bound; an open of a stream that does not come
// back holds no other word, nor does a file whose flush on close never comes back. A pipe full
// for a moment gets every word once its reader resumes: one shared with whoever started the
// program and left not to wait, one that takes no write asking not to wait and cannot be opened
// again, with a thread of the stream's own or none.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <string>

#include "platform/common/steady_time.h"
#include "platform/common/text.h"
#include "platform/common/words_out.h"
#include "support/file_text.h"
#include "support/fork_ready.h"
#include "support/full_pipe.h"
#include "support/process_fixtures.h"
#include "support/process_time.h"
#include "support/test_cap.h"
#include "support/test_support.h"

// A mount whose server stopped answering, in a child: once the file is named (g_stopped), every
// fstat, every statx that asks the server (not AT_STATX_DONT_SYNC: the kernel answers that from
// what it knows) and every write of a descriptor of it waits for ever, as they do on a FUSE, NFS
// or sshfs mount whose server stopped; g_heldInAWrite tells that a write waits so. A disk that
// is slow: once its file is named (g_slow), every write of it takes kSlowWriteMs. And a stream
// pointed elsewhere as a word is written: once g_pointedAtOpen names a descriptor, the next open
// of a descriptor through /proc/self/fd, or write that asks not to wait, first puts it onto
// standard output. And an open that does not come back: with g_holdAnOpen, the next open of a
// descriptor through /proc/self/fd waits for ever (g_heldInAnOpen tells it). A file whose
// flush on close does not come back, as one on a FUSE, NFS or sshfs home whose server holds it:
// once it is named (g_flushHeld), every close of a descriptor of it waits for ever. A pipe whose
// writer waits for room: once it is named (g_roomAwaited), the first poll for room in it that
// waits, or write to it that waits for room, first writes a byte to g_roomNotice. And a pipe that
// takes no write asking not to wait (g_noNowait: EOPNOTSUPP), as one opened again through
// /dev/fd is on the kernels that have it so. Defined in this program, they stand before the C
// library's for the writer; the C library's own calls, and those of every other test, go through
// as they are.
namespace {
struct stat g_stopped {};
struct stat g_slow {};
constexpr useconds_t kSlowWriteMs = 300;
std::atomic<bool> g_heldInAWrite{false};
std::atomic<bool> g_heldMayWrite{false};  // a test's thread may say the word the mount holds
int g_pointedAtOpen = -1;
std::atomic<bool> g_holdAnOpen{false};
std::atomic<bool> g_heldInAnOpen{false};
struct stat g_flushHeld {};
struct stat g_roomAwaited {};
int g_roomNotice = -1;
std::atomic<bool> g_roomNoticed{false};
struct stat g_noNowait {};

// The call these stand before: the address sanitizer's, when it is linked into this program (its
// own stands before the C library's, and keeps track of the threads made), else the C library's.
template <typename Call>
Call Real(const char* name) {
  char sanitizers[64];
  std::snprintf(sanitizers, sizeof sanitizers, "__interceptor_%s", name);
  void* call = dlsym(RTLD_DEFAULT, sanitizers);
  return reinterpret_cast<Call>(call ? call : dlsym(RTLD_NEXT, name));
}

int RealFstat(int fd, struct stat* st) {
  static const auto real = Real<int (*)(int, struct stat*)>("fstat");
  return real(fd, st);
}

bool IsFile(int fd, const struct stat& file) {
  struct stat st {};
  return file.st_nlink != 0 && RealFstat(fd, &st) == 0 && st.st_dev == file.st_dev &&
         st.st_ino == file.st_ino;
}

void HoldOnTheStoppedFile(int fd) {
  if (!IsFile(fd, g_stopped)) return;
  for (;;) pause();
}

void PointElsewhere() {
  if (g_pointedAtOpen < 0) return;
  dup2(g_pointedAtOpen, STDOUT_FILENO);
  g_pointedAtOpen = -1;
}

int RealPoll(struct pollfd* fds, nfds_t count, int timeoutMs) {
  static const auto real = Real<int (*)(struct pollfd*, nfds_t, int)>("poll");
  return real(fds, count, timeoutMs);
}

// The writer waits for room in the pipe g_roomAwaited (in a call that waits: `waits`): told once.
// True when this call told it.
bool NoteRoomAwaited(int fd, bool waits) {
  if (!waits || g_roomNotice < 0 || g_roomNoticed || !IsFile(fd, g_roomAwaited)) return false;
  g_roomNoticed = true;
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  real(g_roomNotice, "!", 1);
  return true;
}

int OpenThrough(const char* name, const char* path, int flags, va_list args) {
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;
  if (std::strncmp(path, "/proc/self/fd/", 14) == 0) {
    PointElsewhere();
    if (g_holdAnOpen.exchange(false)) {
      g_heldInAnOpen = true;
      for (;;) pause();
    }
  }
  const auto real = Real<int (*)(const char*, int, ...)>(name);
  return real(path, flags, mode);
}
}  // namespace

extern "C" int fstat(int fd, struct stat* st) noexcept {
  HoldOnTheStoppedFile(fd);
  return RealFstat(fd, st);
}

extern "C" int statx(int fd, const char* path, int flags, unsigned int mask,
                     struct statx* about) noexcept {
  if ((flags & AT_STATX_DONT_SYNC) == 0) HoldOnTheStoppedFile(fd);
  static const auto real =
      Real<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
  return real(fd, path, flags, mask, about);
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  if (g_roomNotice >= 0 && IsFile(fd, g_roomAwaited)) {
    struct pollfd room {fd, POLLOUT, 0};
    const int flags = fcntl(fd, F_GETFL);
    NoteRoomAwaited(fd, flags >= 0 && (flags & O_NONBLOCK) == 0 && RealPoll(&room, 1, 0) == 0);
  }
  if (IsFile(fd, g_stopped)) {
    g_heldInAWrite = true;
    for (;;) pause();
  }
  if (IsFile(fd, g_slow)) usleep(kSlowWriteMs * 1000);
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  return real(fd, data, size);
}

extern "C" ssize_t pwritev2(int fd, const struct iovec* pieces, int count, off_t at, int flags) {
  if ((flags & RWF_NOWAIT) != 0) PointElsewhere();
  if ((flags & RWF_NOWAIT) != 0 && IsFile(fd, g_noNowait)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  static const auto real =
      Real<ssize_t (*)(int, const struct iovec*, int, off_t, int)>("pwritev2");
  return real(fd, pieces, count, at, flags);
}

extern "C" int close(int fd) {
  if (IsFile(fd, g_flushHeld)) {
    for (;;) pause();
  }
  static const auto real = Real<int (*)(int)>("close");
  return real(fd);
}

// A writer's first wait for room in g_roomAwaited lasts until its reader, told, has emptied the
// pipe (a minute of the clock at most): the reader resumes within the writer's wait however long a
// busy machine keeps it from reading, and the words to come then find the room they need.
extern "C" int poll(struct pollfd* fds, nfds_t count, int timeoutMs) {
  for (nfds_t i = 0; i < count; ++i) {
    if ((fds[i].events & POLLOUT) == 0 || !NoteRoomAwaited(fds[i].fd, timeoutMs != 0)) continue;
    const int64_t until = SteadyMs() + 60000;
    int held = 0;
    while (SteadyMs() < until && ioctl(fds[i].fd, FIONREAD, &held) == 0 && held > 0) usleep(1000);
  }
  return RealPoll(fds, count, timeoutMs);
}

extern "C" int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = OpenThrough("open", path, flags, args);
  va_end(args);
  return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = OpenThrough("open64", path, flags, args);
  va_end(args);
  return fd;
}

namespace {

constexpr int kLines = 100;
// What a child tells when the program it ran was stopped by its terminal.
constexpr int kStopped = 99;
// What Ended tells of a child that slept this long without working: held in a write.
constexpr int kHeld = -2;
constexpr int64_t kHeldAfterMs = 3000;

// The words said: a line after another on standard output, then on standard error.
int SayTheWords() {
  for (int i = 0; i < kLines; ++i) Print("out " + std::to_string(i));
  for (int i = 0; i < kLines; ++i)
    words_out::SayLine(words_out::kError, "err " + std::to_string(i));
  return 0;
}

std::string TheWords() {
  std::string words;
  for (const char* stream : {"out ", "err "})
    for (int i = 0; i < kLines; ++i) words += stream + std::to_string(i) + "\n";
  return words;
}

// In a child: the words said with both streams on `fd`.
pid_t SayTheWordsTo(int fd) {
  // The child runs the game's code (it allocates): forked by a process on one thread alone.
  const pid_t pid = test_support::ForkAlone("says words with the game's code");
  if (pid == 0) {
    signal(SIGPIPE, SIG_IGN);  // as the game
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    _exit(SayTheWords());
  }
  return pid;
}

// In a child that leads a session of its own on the terminal `terminal` (with TOSTOP), the words
// said by a job in its background, with both streams on the terminal: kStopped when the job was
// stopped.
pid_t SayTheWordsInTheBackgroundOf(const std::string& terminal) {
  // The child runs the game's code (it allocates): forked by a process on one thread alone.
  const pid_t pid = test_support::ForkAlone("says words with the game's code");
  if (pid != 0) return pid;
  setsid();
  const int fd = open(terminal.c_str(), O_RDWR);
  if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) _exit(120);
  struct termios modes {};
  tcgetattr(fd, &modes);
  modes.c_lflag |= TOSTOP;
  tcsetattr(fd, TCSANOW, &modes);
  // Forked by the child above, which runs on one thread alone and has allocated nothing.
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    signal(SIGPIPE, SIG_IGN);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    _exit(SayTheWords());
  }
  setpgid(job, job);
  int raw = 0;
  if (waitpid(job, &raw, WUNTRACED) != job) _exit(121);
  if (WIFSTOPPED(raw)) {
    kill(job, SIGKILL);
    waitpid(job, &raw, 0);
    _exit(kStopped);
  }
  _exit(WIFEXITED(raw) ? WEXITSTATUS(raw) : 122);
}

// The exit status of the child `pid`; kStopped when it was stopped, kHeld when it slept
// kHeldAfterMs without working (killed then).
int Ended(pid_t pid) {
  // Bounded by the test's own cap (support/test_cap.h), which then names it, should the child
  // work on for good.
  const test_support::WaitingFor note("the child that says the words to end");
  int64_t workedAt = SteadyMs();
  double worked = -1;
  for (;;) {
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG | WUNTRACED) == pid) {
      if (!WIFSTOPPED(raw)) return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      kill(pid, SIGKILL);
      waitpid(pid, &raw, 0);
      return kStopped;
    }
    ProcessStat stat;
    const double now = ReadProcessStat(pid, &stat) ? StatSeconds(stat, false) : -1;
    if (stat.state == 'R' || now != worked) workedAt = SteadyMs();
    worked = now;
    if (SteadyMs() - workedAt > kHeldAfterMs) {
      kill(pid, SIGKILL);
      waitpid(pid, &raw, 0);
      return kHeld;
    }
    usleep(10000);
  }
}

TEST(WordsOut, NoStreamHoldsOrStopsTheProgramAndAStreamReadGetsEveryWordInOrder) {
  // Its children allocate: forked by a process on one thread alone (see AloneInItsProcess).
  if (!app_test::AloneInItsProcess()) return;
  enum Stream { kPipeRead, kFullPipe, kStoppedTerminal, kBackgroundUnderTostop };
  const std::pair<Stream, const char*> streams[] = {
      {kPipeRead, "a pipe read as the words come"},
      {kFullPipe, "a pipe nobody reads"},
      {kStoppedTerminal, "a terminal whose output is stopped"},
      {kBackgroundUnderTostop, "a terminal with the program in its background, under tostop"}};
  for (const auto& [stream, name] : streams) {
    SCOPED_TRACE(name);
    int status = -1;
    if (stream == kPipeRead) {
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      const pid_t pid = SayTheWordsTo(fds[1]);
      close(fds[1]);
      status = Ended(pid);
      std::string read;
      char buf[4096];
      ssize_t n = 0;
      while ((n = ::read(fds[0], buf, sizeof buf)) > 0) read.append(buf, static_cast<size_t>(n));
      close(fds[0]);
      EXPECT_EQ(read, TheWords());
    } else if (stream == kFullPipe) {
      const test_support::FullPipe full;
      status = Ended(SayTheWordsTo(full.write));
    } else {
      const int master = posix_openpt(O_RDWR | O_NOCTTY);
      ASSERT_GE(master, 0);
      ASSERT_EQ(grantpt(master), 0);
      ASSERT_EQ(unlockpt(master), 0);
      const std::string terminal = ptsname(master);
      if (stream == kStoppedTerminal) {
        const int fd = open(terminal.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(tcflow(fd, TCOOFF), 0);
        status = Ended(SayTheWordsTo(fd));
        tcflow(fd, TCOON);
        close(fd);
      } else {
        status = Ended(SayTheWordsInTheBackgroundOf(terminal));
      }
      close(master);
    }
    EXPECT_NE(status, kHeld) << "held in a write";
    EXPECT_NE(status, kStopped) << "stopped by its terminal";
    EXPECT_EQ(status, 0);
  }
}

// A stream pointed elsewhere between words (a dup2 onto it) is followed: each word reaches what
// the stream named when it was said, the null device, a pipe or a file, whatever it named before.
TEST(WordsOut, AStreamPointedElsewhereBetweenWordsIsFollowed) {
  // Its children allocate: forked by a process on one thread alone (see AloneInItsProcess).
  if (!app_test::AloneInItsProcess()) return;
  enum Target { kNull, kPipe, kFile };
  const std::pair<Target, const char*> targets[] = {
      {kNull, "null 0"}, {kPipe, "pipe 1"}, {kFile, "file 2"},
      {kNull, "null 3"}, {kFile, "file 4"}, {kPipe, "pipe 5"}};
  const std::string file = test_support::TempHome() + "/said";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The child runs the game's code (it allocates): forked by a process on one thread alone.
  const pid_t pid = test_support::ForkAlone("says words with the game's code");
  if (pid == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    const int said = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (const auto& [target, word] : targets) {
      dup2(target == kNull ? null : target == kPipe ? fds[1] : said, STDOUT_FILENO);
      const std::string line = std::string(word) + "\n";
      // Waited for however long it takes: a word left to a thread the machine has not run yet
      // would go where the stream names later.
      words_out::Say(words_out::kOutput, line.data(), line.size(), 600000, 600000);
    }
    _exit(0);
  }
  close(fds[1]);
  const int status = Ended(pid);
  std::string piped;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) piped.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(piped, "pipe 1\npipe 5\n");
  EXPECT_EQ(test_support::FileText(file), "file 2\nfile 4\n");
}

// The program's streams both a file on a mount whose server stops answering: no word said after
// the stop, on either stream nor as the last words, holds the thread that says it, whether the
// writer learned the file before the stop or meets it first after it.
TEST(WordsOut, FilesOnAMountWhoseServerStoppedHoldNoWordNorTheLastWords) {
  // Its children allocate: forked by a process on one thread alone (see AloneInItsProcess).
  if (!app_test::AloneInItsProcess()) return;
  enum When { kLearnedBeforeTheStop, kFirstMetAfterTheStop };
  const std::pair<When, const char*> cases[] = {
      {kLearnedBeforeTheStop, "the streams learned while the mount answered"},
      {kFirstMetAfterTheStop, "the streams first met once the mount stopped"}};
  const std::string file = test_support::TempHome() + "/said";
  for (const auto& [when, name] : cases) {
    SCOPED_TRACE(name);
    // The child runs the game's code (it allocates): forked by a process on one thread alone.
    const pid_t pid = test_support::ForkAlone("says words with the game's code");
    if (pid == 0) {
      signal(SIGPIPE, SIG_IGN);
      const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
      if (when == kLearnedBeforeTheStop) {
        words_out::MakeReady();
        words_out::SayLine(words_out::kError, "before the stop");
      }
      if (RealFstat(fd, &g_stopped) != 0) _exit(120);
      SayTheWords();
      static const char kLast[] = "the last words\n";
      words_out::SayLast(kLast, sizeof kLast - 1, 1000);
      _exit(0);
    }
    const int status = Ended(pid);
    EXPECT_NE(status, kHeld) << "held by a call to the stopped mount";
    EXPECT_EQ(status, 0);
  }
}

// What a child tells when no thread can be had is not what it was given.
constexpr int kThreadsLeft = 98;

// Reads what is left in a pipe's reading end, and closes it.
std::string Drained(int fd) {
  std::string read;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) read.append(buf, static_cast<size_t>(n));
  close(fd);
  return read;
}

constexpr char kLastWords[] = "the last words\n";

// The words said in turns, a line on standard output and one on standard error, then the last
// words; what a stream read gets of them (both, or only "out " or "err " and the last words).
void SayInTurns() {
  for (int i = 0; i < kLines; ++i) {
    Print("out " + std::to_string(i));
    words_out::SayLine(words_out::kError, "err " + std::to_string(i));
  }
  words_out::SayLast(kLastWords, sizeof kLastWords - 1, 1000);
}
std::string SaidInTurns(const char* only = nullptr) {
  std::string words;
  for (int i = 0; i < kLines; ++i)
    for (const char* stream : {"out ", "err "})
      if (!only || std::strcmp(only, stream) == 0) words += stream + std::to_string(i) + "\n";
  return only && std::strcmp(only, "out ") == 0 ? words : words + kLastWords;
}

// A player at the process limit: no thread can be made for the streams, and every word is
// written by the thread that says it, whole and in order, through the stream's own offset (two
// streams on one file opened without append write none over another), and a pipe nobody reads
// holds none of them.
TEST(WordsOut, WhereNoThreadCanBeMadeEveryWordArrivesWholeAndInOrder) {
  // Its children allocate: forked by a process on one thread alone (see AloneInItsProcess).
  if (!app_test::AloneInItsProcess()) return;
  enum Streams { kOneFile, kOneFileAppended, kOnePipe, kPipeAndFile, kPipeNobodyReads };
  const std::pair<Streams, const char*> cases[] = {
      {kOneFile, "both streams one file, as >F 2>&1"},
      {kOneFileAppended, "both streams one file opened to append, as >>F 2>&1"},
      {kOnePipe, "both streams one pipe, read as the words come"},
      {kPipeAndFile, "output a pipe, error a file"},
      {kPipeNobodyReads, "both streams a pipe nobody reads"}};
  const std::string file = test_support::TempHome() + "/said";
  for (const auto& [streams, name] : cases) {
    SCOPED_TRACE(name);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC |
                                          (streams == kOneFileAppended ? O_APPEND : 0), 0644);
    ASSERT_GE(fd, 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const test_support::FullPipe full;
    // The child runs the game's code (it allocates): forked by a process on one thread alone.
    const pid_t pid = test_support::ForkAlone("says words with the game's code");
    if (pid == 0) {
      signal(SIGPIPE, SIG_IGN);  // as the game
      const int out = streams == kOneFile || streams == kOneFileAppended ? fd
                      : streams == kPipeNobodyReads                      ? full.write
                                                                         : fds[1];
      const int err = streams == kOnePipe ? fds[1] : streams == kPipeNobodyReads ? full.write : fd;
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      if (!app_test::NoThreadToBeHad()) _exit(kThreadsLeft);
      SayInTurns();
      _exit(0);
    }
    close(fd);
    close(fds[1]);
    const int status = Ended(pid);
    const std::string piped = Drained(fds[0]);
    const std::string filed = test_support::FileText(file);
    EXPECT_NE(status, kThreadsLeft) << "a thread could be made under the process limit";
    EXPECT_NE(status, kHeld) << "held in a write";
    EXPECT_EQ(status, 0);
    if (streams == kOneFile || streams == kOneFileAppended) {
      EXPECT_EQ(filed, SaidInTurns());
    }
    if (streams == kOnePipe) {
      EXPECT_EQ(piped, SaidInTurns());
    }
    if (streams == kPipeAndFile) {
      EXPECT_EQ(piped, SaidInTurns("out "));
      EXPECT_EQ(filed, SaidInTurns("err "));
    }
  }
}

// A player at the process limit, one of whose threads (made before the limit was reached) is held
// writing a word to a file on a mount whose server stopped: no other word waits on it, on that
// stream nor on the other, and the other stream gets its words.
TEST(WordsOut, WhereNoThreadCanBeMadeAWriteHeldByItsDiskHoldsNoOtherWord) {
  // Its children allocate: forked by a process on one thread alone (see AloneInItsProcess).
  if (!app_test::AloneInItsProcess()) return;
  const std::string file = test_support::TempHome() + "/said";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The child runs the game's code (it allocates): forked by a process on one thread alone.
  const pid_t pid = test_support::ForkAlone("says words with the game's code");
  if (pid == 0) {
    signal(SIGPIPE, SIG_IGN);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    if (RealFstat(fd, &g_stopped) != 0) _exit(120);
    if (!app_test::BecomePlayer() || prctl(PR_SET_DUMPABLE, 1) != 0) _exit(kThreadsLeft);
    pthread_t held;
    if (pthread_create(
            &held, nullptr,
            [](void*) -> void* {
              while (!g_heldMayWrite) usleep(1000);
              Print("held by the stopped mount");
              return nullptr;
            },
            nullptr) != 0)
      _exit(121);
    if (!app_test::NoThreadToBeHad()) _exit(kThreadsLeft);
    g_heldMayWrite = true;
    // Its write is met within a minute of the clock, however busy the machine.
    for (int i = 0; !g_heldInAWrite && i < 60000; ++i) usleep(1000);
    if (!g_heldInAWrite) _exit(122);
    SayInTurns();
    _exit(0);
  }
  close(fds[1]);
  const int status = Ended(pid);
  EXPECT_NE(status, kThreadsLeft) << "a thread could be made under the process limit";
  EXPECT_NE(status, kHeld) << "a word waited on the held write";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Drained(fds[0]), SaidInTurns("err "));
}

// The last words on a file whose writes are slow, the program ending as they return: they are
// waited for up to their bound, whether the stream's thread was made before them or is made by
// them.
TEST(WordsOut, TheLastWordsAreWaitedForUpToTheirBound) {
  // Its children allocate: forked by a process on one thread alone (see AloneInItsProcess).
  if (!app_test::AloneInItsProcess()) return;
  for (const bool madeReady : {true, false}) {
    SCOPED_TRACE(madeReady ? "the thread made before them" : "the thread made by them");
    const std::string file = test_support::TempHome() + "/said";
    // The child runs the game's code (it allocates): forked by a process on one thread alone.
    const pid_t pid = test_support::ForkAlone("says words with the game's code");
    if (pid == 0) {
      const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDERR_FILENO);
      if (RealFstat(fd, &g_slow) != 0) _exit(120);
      if (madeReady) words_out::MakeReady();
      // A bound no machine's load reaches: the words are written well within it.
      words_out::SayLast(kLastWords, sizeof kLastWords - 1, 600000);
      _exit(0);
    }
    EXPECT_EQ(Ended(pid), 0);
    EXPECT_EQ(test_support::FileText(file), kLastWords);
  }
}

// A stream pointed elsewhere (a dup2 onto it) at the very moment its word is written: the word
// goes to the stream it was said on, a pipe, and the file the stream names now keeps its lines,
// the next word after them.
TEST(WordsOut, AWordGoesToTheStreamItWasSaidOnThoughTheStreamIsPointedElsewhereAsItIsWritten) {
  // Its children allocate: forked by a process on one thread alone (see AloneInItsProcess).
  if (!app_test::AloneInItsProcess()) return;
  const std::string file = test_support::TempHome() + "/said";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The child runs the game's code (it allocates): forked by a process on one thread alone.
  const pid_t pid = test_support::ForkAlone("says words with the game's code");
  if (pid == 0) {
    close(fds[0]);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    static const char kEarlier[] = "an earlier line\nand another\n";
    if (fd < 0 || ::write(fd, kEarlier, sizeof kEarlier - 1) != sizeof kEarlier - 1) _exit(120);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    words_out::Say(words_out::kOutput, "a first word\n", 13, 600000, 600000);
    g_pointedAtOpen = fd;
    words_out::Say(words_out::kOutput, "the word\n", 9, 600000, 600000);
    words_out::Say(words_out::kOutput, "the next word\n", 14, 600000, 600000);
    _exit(0);
  }
  close(fds[1]);
  EXPECT_EQ(Ended(pid), 0);
  EXPECT_EQ(Drained(fds[0]), "a first word\nthe word\n");
  EXPECT_EQ(test_support::FileText(file), "an earlier line\nand another\nthe next word\n");
}

// A terminal whose description of the writer's own is opened for a word, and that open does not
// come back (as one of a device on a mount whose server stopped): no other word waits on it.
TEST(WordsOut, AnOpenThatDoesNotComeBackHoldsNoOtherWord) {
  // Its children allocate: forked by a process on one thread alone (see AloneInItsProcess).
  if (!app_test::AloneInItsProcess()) return;
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  // The child runs the game's code (it allocates): forked by a process on one thread alone.
  const pid_t pid = test_support::ForkAlone("says words with the game's code");
  if (pid == 0) {
    const int fd = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) _exit(120);
    dup2(fd, STDOUT_FILENO);
    // The terminal learned first, as a stream that has been written to is.
    words_out::MakeReady();
    words_out::Say(words_out::kOutput, "learned\n", 8, 600000, 600000);
    g_holdAnOpen = true;
    pthread_t held;
    if (pthread_create(
            &held, nullptr,
            [](void*) -> void* {
              Print("held in its open");
              return nullptr;
            },
            nullptr) != 0)
      _exit(121);
    // Its open is met within a minute of the clock, however busy the machine.
    for (int i = 0; !g_heldInAnOpen && i < 60000; ++i) usleep(1000);
    if (!g_heldInAnOpen) _exit(122);
    for (int i = 0; i < kLines; ++i) Print("not held " + std::to_string(i));
    _exit(0);
  }
  const int status = Ended(pid);
  std::string shown;
  char buf[4096];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;)
    shown.append(buf, static_cast<size_t>(n));
  close(master);
  EXPECT_NE(status, kHeld) << "a word waited on the open that did not come back";
  EXPECT_EQ(status, 0);
  EXPECT_NE(shown.find("not held " + std::to_string(kLines - 1)), std::string::npos) << shown;
}

// What a child tells when a word came back before it was written.
constexpr int kGivenUp = 97;
// A bound no machine's load reaches: a word not written by then waited on a call that does not
// come back. Kept short enough that a writer that does so fails within the test's time.
constexpr int32_t kNoLoadReachesMs = 30000;

// The bytes of the file `fd` names.
off_t FileSize(int fd) {
  struct stat st {};
  return RealFstat(fd, &st) == 0 ? st.st_size : -1;
}

// The program's streams both a file on a home whose server holds every flush a close makes (a
// FUSE, NFS or sshfs home): every word is written before it comes back, as with the flush
// answered, with a thread of the stream's own or none (a real process limit), also once the
// streams are pointed at another file on that home. Each word is given a bound no load reaches,
// so that one that comes back unwritten waited on a call that never comes back.
TEST(WordsOut, AFileWhoseFlushOnCloseIsHeldHoldsNoWord) {
  // Its children allocate: forked by a process on one thread alone (see AloneInItsProcess).
  if (!app_test::AloneInItsProcess()) return;
  struct Case {
    const char* name;
    bool noThread, flushHeld, pointedElsewhere;
  };
  const Case cases[] = {
      {"a thread, the flush answered", false, false, false},
      {"a thread, the flush held", false, true, false},
      {"a thread, the flush held, then another file", false, true, true},
      {"no thread, the flush answered", true, false, false},
      {"no thread, the flush held", true, true, false},
      {"no thread, the flush held, then another file", true, true, true}};
  const std::string first = test_support::TempHome() + "/said";
  const std::string second = test_support::TempHome() + "/said then";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The child runs the game's code (it allocates): forked by a process on one thread alone.
    const pid_t pid = test_support::ForkAlone("says words with the game's code");
    if (pid == 0) {
      signal(SIGPIPE, SIG_IGN);
      const int fd = open(first.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int then = open(second.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || then < 0) _exit(120);
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
      if (c.noThread ? !app_test::NoThreadToBeHad() : (words_out::MakeReady(), false))
        _exit(kThreadsLeft);
      // Both files' flushes held from here: a descriptor of either, once closed, never comes back.
      if (c.flushHeld && RealFstat(fd, &g_flushHeld) != 0) _exit(121);
      int on = fd;
      for (int i = 0; i < kLines; ++i) {
        if (c.pointedElsewhere && i == kLines / 2) {
          on = then;
          dup2(then, STDOUT_FILENO);
          dup2(then, STDERR_FILENO);
        }
        for (const words_out::Stream stream : {words_out::kOutput, words_out::kError}) {
          const std::string line =
              (stream == words_out::kOutput ? "out " : "err ") + std::to_string(i) + "\n";
          const off_t before = FileSize(on);
          words_out::Say(stream, line.data(), line.size(), kNoLoadReachesMs, kNoLoadReachesMs);
          if (FileSize(on) < before + static_cast<off_t>(line.size())) _exit(kGivenUp);
        }
      }
      _exit(0);
    }
    const int status = Ended(pid);
    EXPECT_NE(status, kThreadsLeft) << "a thread could be made under the process limit";
    EXPECT_NE(status, kHeld) << "held by a close whose flush did not come back";
    EXPECT_NE(status, kGivenUp) << "a word came back unwritten: it waited on a held flush";
    EXPECT_EQ(status, 0);
    std::string said, saidThen;
    for (int i = 0; i < kLines; ++i)
      for (const char* stream : {"out ", "err "})
        (c.pointedElsewhere && i >= kLines / 2 ? saidThen : said) +=
            stream + std::to_string(i) + "\n";
    EXPECT_EQ(test_support::FileText(first), said);
    EXPECT_EQ(test_support::FileText(second), saidThen);
  }
}

// Reads the pipe `fd` until its writers are gone, for a minute of the clock at most; `what` says
// what was read when the minute ran out.
std::string ReadToTheEnd(int fd, std::string* what) {
  std::string read;
  char buf[4096];
  const int64_t until = SteadyMs() + 60000;
  for (;;) {
    const int64_t left = until - SteadyMs();
    struct pollfd ready {fd, POLLIN, 0};
    if (left <= 0 || RealPoll(&ready, 1, static_cast<int>(left)) == 0) {
      *what = "the pipe's writers still held it after a minute, with " +
              std::to_string(read.size()) + " bytes read";
      break;
    }
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    read.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return read;
}

// The words said with the pipe full: a line on standard output and one on standard error in
// turns, a word longer than a pipe takes whole, then the last words, waited for as long as no
// load makes them.
std::string LongWord() {
  std::string word;
  for (int i = 0; word.size() < 3 * PIPE_BUF; ++i) word += "long " + std::to_string(i) + " ";
  return word + "\n";
}
void SayWithThePipeFull() {
  for (int i = 0; i < kLines; ++i) {
    Print("out " + std::to_string(i));
    words_out::SayLine(words_out::kError, "err " + std::to_string(i));
  }
  const std::string word = LongWord();
  words_out::Say(words_out::kOutput, word.data(), word.size());
  words_out::SayLast(kLastWords, sizeof kLastWords - 1, kNoLoadReachesMs);
}

// Standard output and error one pipe (`2>&1 | tee log`), full for a moment: its reader resumes
// once the writer waits for room. Every word arrives, whole and in order: through a pipe that
// waits for room; one whose description the starter left not to wait, shared with it; one opened
// again through /dev/fd (a shell's `2> >(...)`), which takes no write that asks not to wait, and
// which the player cannot open again (another user's); with a thread of the stream's own, or none
// (a real process limit). A writer that gives up at once on a pipe that has no room, or drops
// what a description that does not wait refuses for now, or what it cannot write without waiting
// by a write that asks not to, loses words.
TEST(WordsOut, APipeFullForAMomentGetsEveryWordOnceItsReaderResumes) {
  // Its children allocate: forked by a process on one thread alone (see AloneInItsProcess).
  if (!app_test::AloneInItsProcess()) return;
  enum Pipe { kWaits, kSharedNotWaiting, kOpenedAgainNotOpenable };
  struct Case {
    const char* name;
    Pipe pipe;
    bool noThread;
  };
  const Case cases[] = {
      {"a thread, a pipe that waits", kWaits, false},
      {"a thread, a shared description left not to wait", kSharedNotWaiting, false},
      {"a thread, a pipe opened again that cannot be opened once more", kOpenedAgainNotOpenable,
       false},
      {"no thread, a pipe that waits", kWaits, true},
      {"no thread, a shared description left not to wait", kSharedNotWaiting, true},
      {"no thread, a pipe opened again that cannot be opened once more", kOpenedAgainNotOpenable,
       true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2], notice[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(notice, O_CLOEXEC), 0);
    // Filled through a description of the test's own that does not wait.
    ASSERT_EQ(fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
    std::string filler;
    const std::string dots(PIPE_BUF, '.');
    for (ssize_t n; (n = ::write(fds[1], dots.data(), dots.size())) > 0;)
      filler.append(dots, 0, static_cast<size_t>(n));
    int words = fds[1];
    if (c.pipe == kWaits) {
      ASSERT_EQ(fcntl(fds[1], F_SETFL, 0), 0);
    }
    if (c.pipe == kOpenedAgainNotOpenable) {
      const std::string again = "/proc/self/fd/" + std::to_string(fds[1]);
      words = open(again.c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(words, 0);
      // Nobody but root opens it again: the player cannot.
      ASSERT_EQ(fchmod(words, 0), 0);
    }
    // The child runs the game's code (it allocates): forked by a process on one thread alone.
    const pid_t pid = test_support::ForkAlone("says words with the game's code");
    if (pid == 0) {
      signal(SIGPIPE, SIG_IGN);  // as the game
      dup2(words, STDOUT_FILENO);
      dup2(words, STDERR_FILENO);
      if (c.pipe == kOpenedAgainNotOpenable && RealFstat(words, &g_noNowait) != 0) _exit(120);
      if (RealFstat(words, &g_roomAwaited) != 0) _exit(121);
      g_roomNotice = notice[1];
      if (c.noThread ? !app_test::NoThreadToBeHad() : (words_out::MakeReady(), false))
        _exit(kThreadsLeft);
      SayWithThePipeFull();
      _exit(0);
    }
    if (words != fds[1]) close(words);
    close(fds[1]);
    close(notice[1]);
    // The reader resumes once the writer waits for room, or once it has ended without; a minute
    // of the clock at most.
    struct pollfd told {notice[0], POLLIN, 0};
    EXPECT_EQ(RealPoll(&told, 1, 60000), 1)
        << "the writer neither waited for room nor ended within a minute";
    char noticed = 0;
    const bool waitedForRoom = ::read(notice[0], &noticed, 1) == 1;
    close(notice[0]);
    std::string drained;
    const std::string read = ReadToTheEnd(fds[0], &drained);
    EXPECT_EQ(drained, "") << "for the child to end";
    const int status = Ended(pid);
    EXPECT_NE(status, kThreadsLeft) << "a thread could be made under the process limit";
    EXPECT_NE(status, kHeld) << "held in a write";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(waitedForRoom) << "the writer never waited for room";
    std::string said = filler;
    for (int i = 0; i < kLines; ++i)
      for (const char* stream : {"out ", "err "}) said += stream + std::to_string(i) + "\n";
    said += LongWord() + kLastWords;
    EXPECT_EQ(read.size(), said.size());
    EXPECT_TRUE(read == said) << "the words arrived otherwise than whole and in order";
  }
}

}  // namespace
