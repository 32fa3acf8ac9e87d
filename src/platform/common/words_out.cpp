// The program's words on standard output and standard error: written at once where that cannot
// wait, else by a thread of the stream's own (see words_out.h).
#include "platform/common/words_out.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/common/steady_time.h"

namespace {

// How a stream's words reach it.
enum class Way {
  kNone,      // the stream is closed, or the null device: words are dropped
  kAtOnce,    // a pipe, a terminal, the null device: through a description of its own that never
              // waits, opened for the word and closed after it (held open, it would keep a pipe
              // that the stream no longer names from ever being seen closed by its reader)
  kSocket,    // sent to without waiting
  kByThread,  // anything that may hold a write (a file): the stream's thread writes it
};

// The room kept for a stream's words that wait for its thread.
constexpr size_t kRoom = 65536;
// How often a caller that waits for the thread looks whether its write has come back.
constexpr int32_t kLookMs = 5;

// True when `fd` is the terminal of a session in whose background the program runs, and the
// terminal asks background jobs to stop before they write (TOSTOP): a word written there would
// stop the program (SIGTTOU) until somebody brings it to the foreground.
bool StopsBackgroundWriters(int fd) {
  const pid_t foreground = tcgetpgrp(fd);
  if (foreground < 0 || foreground == getpgrp()) return false;
  struct termios modes {};
  return tcgetattr(fd, &modes) == 0 && (modes.c_lflag & TOSTOP) != 0;
}

// True when `st` is the null device's.
bool IsTheNullDevice(const struct stat& st) {
  struct stat null {};
  return stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && null.st_rdev == st.st_rdev;
}

// One word in at most two pieces (a text and its line's end).
struct Pieces {
  const char* text[2];
  size_t size[2];
  size_t Total() const { return size[0] + size[1]; }
  // The word less its first `skip` bytes.
  Pieces After(size_t skip) const {
    Pieces rest = *this;
    for (int i = 0; i < 2; ++i) {
      const size_t cut = std::min(skip, rest.size[i]);
      rest.text[i] += cut;
      rest.size[i] -= cut;
      skip -= cut;
    }
    return rest;
  }
};

class Channel {
 public:
  explicit Channel(int fd) : fd_(fd) { sem_init(&wakes_, 0, 0); }

  void Say(const Pieces& word, int32_t waitMs, int32_t allMs, bool last);
  void MakeReady() {
    std::lock_guard<std::mutex> hold(lock_);
    StartThread();
  }
  // In a child process made by fork: only the thread that forked is there.
  void AfterFork() {
    new (&lock_) std::mutex;
    new (&changed_) std::condition_variable;
    sem_init(&wakes_, 0, 0);
    threadOn_ = false;
    head_ = size_ = 0;
    queued_ = 0;
    taken_ = 0;
    writingSince_ = 0;
    stuck_ = false;
  }

 private:
  void LookAtTarget();
  int OpenOwn() const;
  size_t WriteAtOnce(const Pieces& word);
  void WriteWithoutThread(const Pieces& word, size_t done, int32_t waitMs);
  bool Queue(const Pieces& word, size_t skip);
  bool StartThread();
  void Wait(uint64_t mine, int64_t start, int32_t waitMs, int32_t allMs);
  [[noreturn]] void Run();
  static void* RunThread(void* self) { static_cast<Channel*>(self)->Run(); }

  const int fd_;
  // Held only for moments: never across a write that may wait.
  std::mutex lock_;
  std::condition_variable changed_;  // the thread took words
  sem_t wakes_{};                    // words wait for the thread
  bool threadOn_ = false;

  // The stream as last looked at, and how words reach it.
  bool known_ = false;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  dev_t rdev_ = 0;
  Way way_ = Way::kNone;
  bool terminal_ = false;

  // The words that wait for the thread, in order: a ring of kRoom bytes.
  char ring_[kRoom] = {};
  size_t head_ = 0, size_ = 0;
  uint64_t queued_ = 0;  // bytes queued so far, in all
  uint64_t taken_ = 0;   // bytes the thread has written (or dropped) so far, in all
  // When the thread's write that has not come back yet began (steady ms; 0: none), and whether a
  // caller gave up waiting on it.
  std::atomic<int64_t> writingSince_{0};
  bool stuck_ = false;
};

void Channel::LookAtTarget() {
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    known_ = false;
    way_ = Way::kNone;
    return;
  }
  if (known_ && st.st_dev == dev_ && st.st_ino == ino_ && st.st_rdev == rdev_) return;
  known_ = true;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  rdev_ = st.st_rdev;
  terminal_ = false;
  if (S_ISSOCK(st.st_mode)) {
    way_ = Way::kSocket;
  } else if (S_ISCHR(st.st_mode) && IsTheNullDevice(st)) {
    way_ = Way::kNone;
  } else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
    way_ = Way::kAtOnce;
    terminal_ = S_ISCHR(st.st_mode) && isatty(fd_);
  } else {
    way_ = Way::kByThread;
  }
}

// The stream's own description that never waits: the one it shares with whoever started the
// program stays as it is. -1 when none opens (a pipe nobody reads any more).
int Channel::OpenOwn() const {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd_);
  return open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Writes what the stream takes at once; how many bytes it took.
size_t Channel::WriteAtOnce(const Pieces& word) {
  const int own = way_ == Way::kSocket ? -1 : OpenOwn();
  if (way_ != Way::kSocket && own < 0) return 0;
  // A terminal's background job never stops for a word: should the game be sent to the
  // background between the look and the write, the write goes through.
  sigset_t ttou, before;
  if (terminal_) {
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &before);
  }
  size_t done = 0;
  for (int i = 0; i < 2; ++i) {
    const char* text = word.text[i];
    size_t size = word.size[i];
    while (size > 0) {
      const ssize_t n = way_ == Way::kSocket
                            ? send(fd_, text, size, MSG_DONTWAIT | MSG_NOSIGNAL)
                            : write(own, text, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) goto out;
      text += n;
      size -= static_cast<size_t>(n);
      done += static_cast<size_t>(n);
    }
  }
out:
  if (terminal_) pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (own >= 0) close(own);
  return done;
}

// No thread can be had (a process limit): a stream that may hold a write is written as the words
// come, as the game then has no bound either; one that takes words at once is given `waitMs` to
// take the rest.
void Channel::WriteWithoutThread(const Pieces& word, size_t done, int32_t waitMs) {
  if (way_ == Way::kByThread) {
    const Pieces rest = word.After(done);
    for (int i = 0; i < 2; ++i) {
      const char* text = rest.text[i];
      size_t size = rest.size[i];
      while (size > 0) {
        const ssize_t n = write(fd_, text, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        size -= static_cast<size_t>(n);
      }
    }
    return;
  }
  const int64_t giveUpAt = SteadyMs() + waitMs;
  for (;;) {
    const int64_t left = giveUpAt - SteadyMs();
    pollfd ready{fd_, POLLOUT, 0};
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) != 1) return;
    const Pieces rest = word.After(done);
    if (rest.Total() == 0) return;
    const size_t n = WriteAtOnce(rest);
    done += n;
    // Taken for writable, and nothing taken (a terminal its player stopped): a moment's rest.
    if (n == 0) {
      const struct timespec rest_ {0, 1000000L};
      nanosleep(&rest_, nullptr);
    }
  }
}

bool Channel::Queue(const Pieces& word, size_t skip) {
  const Pieces rest = word.After(skip);
  if (rest.Total() > kRoom - size_) return false;
  for (int i = 0; i < 2; ++i) {
    const char* text = rest.text[i];
    size_t size = rest.size[i];
    while (size > 0) {
      const size_t tail = (head_ + size_) % kRoom;
      const size_t n = std::min(size, kRoom - tail);
      std::memcpy(ring_ + tail, text, n);
      size_ += n;
      queued_ += n;
      text += n;
      size -= n;
    }
  }
  return true;
}

// Starts the stream's thread, once, taking no signal: those that end the program are the main
// thread's to answer, and a terminal's stop for background writers (SIGTTOU) is not the thread's
// either. False when none can be made.
bool Channel::StartThread() {
  if (threadOn_) return true;
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_t thread;
  threadOn_ = pthread_create(&thread, nullptr, RunThread, this) == 0;
  if (threadOn_) pthread_detach(thread);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return threadOn_;
}

void Channel::Run() {
  for (;;) {
    while (sem_wait(&wakes_) != 0) {
    }
    for (;;) {
      const char* from = nullptr;
      size_t size = 0;
      {
        std::lock_guard<std::mutex> hold(lock_);
        if (size_ == 0) break;
        from = ring_ + head_;
        size = std::min(size_, kRoom - head_);
        writingSince_ = std::max<int64_t>(SteadyMs(), 1);
      }
      // Written by the stream's own number: the stream as it stands now. A write that fails (a
      // pipe nobody reads any more, a full disk) drops what it could not write.
      size_t took = size;
      if (!(isatty(fd_) && StopsBackgroundWriters(fd_))) {
        ssize_t n = -1;
        do n = write(fd_, from, size);
        while (n < 0 && errno == EINTR);
        if (n > 0) took = static_cast<size_t>(n);
      }
      {
        std::lock_guard<std::mutex> hold(lock_);
        head_ = (head_ + took) % kRoom;
        size_ -= took;
        taken_ += took;
        writingSince_ = 0;
        stuck_ = false;
      }
      changed_.notify_all();
    }
  }
}

void Channel::Wait(uint64_t mine, int64_t start, int32_t waitMs, int32_t allMs) {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    if (taken_ >= mine) return;
    const int64_t now = SteadyMs();
    const int64_t since = writingSince_.load();
    if (since != 0 && now - since >= waitMs) {
      stuck_ = true;
      return;
    }
    if (now - start >= allMs) return;
    changed_.wait_for(hold, std::chrono::milliseconds(kLookMs));
  }
}

void Channel::Say(const Pieces& word, int32_t waitMs, int32_t allMs, bool last) {
  const int64_t start = SteadyMs();
  uint64_t mine = 0;
  {
    std::unique_lock<std::mutex> hold(lock_);
    LookAtTarget();
    if (way_ == Way::kNone || word.Total() == 0) return;
    if (terminal_ && StopsBackgroundWriters(fd_)) return;
    size_t done = 0;
    // Words that wait for the thread go first.
    if (size_ == 0 && way_ != Way::kByThread) {
      done = WriteAtOnce(word);
      if (done == word.Total()) return;
    }
    if (!StartThread()) {
      WriteWithoutThread(word, done, waitMs);
      return;
    }
    if (!Queue(word, done)) return;
    mine = queued_;
    // A write that did not come back for an earlier word is not waited on again; the last words
    // are given their own time all the same.
    if (stuck_ && !last) {
      sem_post(&wakes_);
      return;
    }
  }
  sem_post(&wakes_);
  Wait(mine, start, waitMs, allMs);
}

Channel* g_channels[2] = {nullptr, nullptr};

void ChannelsAfterFork() {
  for (Channel* channel : g_channels)
    if (channel) channel->AfterFork();
}

// Never destroyed: a thread may write, and a word be said, while the program exits.
Channel& ChannelOf(words_out::Stream stream) {
  static const bool made = [] {
    g_channels[0] = new Channel(STDOUT_FILENO);
    g_channels[1] = new Channel(STDERR_FILENO);
    pthread_atfork(nullptr, nullptr, ChannelsAfterFork);
    return true;
  }();
  (void)made;
  return *g_channels[stream == words_out::kOutput ? 0 : 1];
}

}  // namespace

void words_out::Say(Stream stream, const char* text, size_t size, int32_t waitMs, int32_t allMs) {
  ChannelOf(stream).Say(Pieces{{text, ""}, {size, 0}}, waitMs, allMs, false);
}

void words_out::SayLine(Stream stream, const std::string& text) {
  ChannelOf(stream).Say(Pieces{{text.data(), "\n"}, {text.size(), 1}}, kWaitMs, kTurnMs, false);
}

void words_out::SayLast(const char* text, size_t size, int32_t ms) {
  ChannelOf(kError).Say(Pieces{{text, ""}, {size, 0}}, ms, ms, true);
}

void words_out::MakeReady() {
  ChannelOf(kOutput).MakeReady();
  ChannelOf(kError).MakeReady();
}
