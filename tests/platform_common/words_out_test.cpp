// The program's words on standard output and error, whatever the streams are: read as they come,
// every word arrives, in order; a pipe nobody reads, a terminal whose output its player stopped
// (Ctrl+S), or a terminal in whose background the program runs while it asks background jobs to
// stop before they write (`stty tostop`), never hold the program nor stop it; nor do files on a
// mount whose server stopped answering, whose every look and write never comes back. Where no
// thread can be made (a real process limit), the words still arrive, whole and in order, and
// with both streams one file none is written over another. A word goes to the stream it was said
// on, and the last words are waited for up to their bound; an open of a stream that does not come
// back holds no other word.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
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
#include "support/full_pipe.h"
#include "support/process_fixtures.h"
#include "support/process_time.h"
#include "support/test_support.h"

// A mount whose server stopped answering, in a child: once the file is named (g_stopped), every
// fstat, every statx that asks the server (not AT_STATX_DONT_SYNC: the kernel answers that from
// what it knows) and every write of a descriptor of it waits for ever, as they do on a FUSE, NFS
// or sshfs mount whose server stopped; g_heldInAWrite tells that a write waits so. A disk that
// is slow: once its file is named (g_slow), every write of it takes kSlowWriteMs. And a stream
// pointed elsewhere as a word is written: once g_pointedAtOpen names a descriptor, the next open
// of a descriptor through /proc/self/fd, or write that asks not to wait, first puts it onto
// standard output. And an open that does not come back: with g_holdAnOpen, the next open of a
// descriptor through /proc/self/fd waits for ever (g_heldInAnOpen tells it). Defined in this
// program, they stand before the C library's for the writer; the C library's own calls, and
// those of every other test, go through as they are.
namespace {
struct stat g_stopped {};
struct stat g_slow {};
constexpr useconds_t kSlowWriteMs = 300;
std::atomic<bool> g_heldInAWrite{false};
std::atomic<bool> g_heldMayWrite{false};  // a test's thread may say the word the mount holds
int g_pointedAtOpen = -1;
std::atomic<bool> g_holdAnOpen{false};
std::atomic<bool> g_heldInAnOpen{false};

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
  static const auto real =
      Real<ssize_t (*)(int, const struct iovec*, int, off_t, int)>("pwritev2");
  return real(fd, pieces, count, at, flags);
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
  const pid_t pid = fork();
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
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setsid();
  const int fd = open(terminal.c_str(), O_RDWR);
  if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) _exit(120);
  struct termios modes {};
  tcgetattr(fd, &modes);
  modes.c_lflag |= TOSTOP;
  tcsetattr(fd, TCSANOW, &modes);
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
  enum Target { kNull, kPipe, kFile };
  const std::pair<Target, const char*> targets[] = {
      {kNull, "null 0"}, {kPipe, "pipe 1"}, {kFile, "file 2"},
      {kNull, "null 3"}, {kFile, "file 4"}, {kPipe, "pipe 5"}};
  const std::string file = test_support::TempHome() + "/said";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::fflush(nullptr);
  const pid_t pid = fork();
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
  enum When { kLearnedBeforeTheStop, kFirstMetAfterTheStop };
  const std::pair<When, const char*> cases[] = {
      {kLearnedBeforeTheStop, "the streams learned while the mount answered"},
      {kFirstMetAfterTheStop, "the streams first met once the mount stopped"}};
  const std::string file = test_support::TempHome() + "/said";
  for (const auto& [when, name] : cases) {
    SCOPED_TRACE(name);
    std::fflush(nullptr);
    const pid_t pid = fork();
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
    std::fflush(nullptr);
    const pid_t pid = fork();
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
  const std::string file = test_support::TempHome() + "/said";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::fflush(nullptr);
  const pid_t pid = fork();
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
  for (const bool madeReady : {true, false}) {
    SCOPED_TRACE(madeReady ? "the thread made before them" : "the thread made by them");
    const std::string file = test_support::TempHome() + "/said";
    std::fflush(nullptr);
    const pid_t pid = fork();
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
  const std::string file = test_support::TempHome() + "/said";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::fflush(nullptr);
  const pid_t pid = fork();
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
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  std::fflush(nullptr);
  const pid_t pid = fork();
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

}  // namespace
