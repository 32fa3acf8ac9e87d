// The program's words on standard output and error, whatever the streams are: read as they come,
// every word arrives, in order; a pipe nobody reads, a terminal whose output its player stopped
// (Ctrl+S), or a terminal in whose background the program runs while it asks background jobs to
// stop before they write (`stty tostop`), never hold the program nor stop it; nor do files on a
// mount whose server stopped answering, whose every look and write never comes back.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/common/steady_time.h"
#include "platform/common/text.h"
#include "platform/common/words_out.h"
#include "support/file_text.h"
#include "support/full_pipe.h"
#include "support/process_time.h"

// A mount whose server stopped answering, in a child: once the file is named (g_stopped), every
// fstat and every write of a descriptor of it waits for ever, as they do on a FUSE, NFS or sshfs
// mount whose server stopped. And a process limit: with g_noThreads, no thread can be made.
// Defined in this program, they stand before the C library's for the writer; the C library's
// own calls, and those of every other test, go through as they are.
namespace {
struct stat g_stopped {};
bool g_noThreads = false;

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

void HoldOnTheStoppedFile(int fd) {
  struct stat st {};
  if (g_stopped.st_nlink == 0 || RealFstat(fd, &st) != 0) return;
  if (st.st_dev != g_stopped.st_dev || st.st_ino != g_stopped.st_ino) return;
  for (;;) pause();
}
}  // namespace

extern "C" int fstat(int fd, struct stat* st) noexcept {
  HoldOnTheStoppedFile(fd);
  return RealFstat(fd, st);
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  HoldOnTheStoppedFile(fd);
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  return real(fd, data, size);
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                              void* (*start)(void*), void* argument) noexcept {
  if (g_noThreads) return EAGAIN;
  static const auto real =
      Real<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>("pthread_create");
  return real(thread, attr, start, argument);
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
  char folder[] = "/tmp/words-out-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/said";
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
  unlink(file.c_str());
  rmdir(folder);
}

// The program's streams both a file on a mount whose server stops answering: no word said after
// the stop, on either stream nor as the last words, holds the thread that says it, whether the
// writer learned the file before the stop, meets it first after it, or has no thread to be had.
TEST(WordsOut, FilesOnAMountWhoseServerStoppedHoldNoWordNorTheLastWords) {
  enum When { kLearnedBeforeTheStop, kFirstMetAfterTheStop, kNoThreadToBeHad };
  const std::pair<When, const char*> cases[] = {
      {kLearnedBeforeTheStop, "the streams learned while the mount answered"},
      {kFirstMetAfterTheStop, "the streams first met once the mount stopped"},
      {kNoThreadToBeHad, "no thread to be had"}};
  char folder[] = "/tmp/words-out-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/said";
  for (const auto& [when, name] : cases) {
    SCOPED_TRACE(name);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      signal(SIGPIPE, SIG_IGN);
      const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
      g_noThreads = when == kNoThreadToBeHad;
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
  unlink(file.c_str());
  rmdir(folder);
}

}  // namespace
