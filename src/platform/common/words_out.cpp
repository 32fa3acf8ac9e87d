// The program's words on standard output and standard error: written at once where that cannot
// wait, else by a thread of the stream's own (see words_out.h).
#include "platform/common/words_out.h"

#include <aio.h>
#include <fcntl.h>
#include <limits.h>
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

// What the stream's own thread learned of it by a look.
struct Learned {
  Way way = Way::kNone;
  bool terminal = false;
};

// The name the stream has now (its path, or "pipe:[N]", "socket:[N]"): read from the process's
// own table of descriptors, which no disk is asked for. Stands for the stream until it is made
// to name another description (a dup2 onto it). Its size, cut to `room`.
size_t NameOf(int fd, char* name, size_t room) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(path, name, room);
  if (n > 0) return static_cast<size_t>(n);
  // No name to be had: closed, or no /proc (then a stream is learned once, and kept).
  const char* none = fcntl(fd, F_GETFD) == -1 && errno == EBADF ? "\1closed" : "\1unnamed";
  const size_t size = std::min(std::strlen(none), room);
  std::memcpy(name, none, size);
  return size;
}

// How words reach the stream `fd`, by a look at it that may wait on its disk (a file's fstat on
// a mount whose server stopped answering does not come back): only ever taken by the stream's
// own thread.
Learned LookAt(int fd) {
  struct stat st {};
  Learned learned;
  if (fstat(fd, &st) != 0) return learned;
  if (S_ISSOCK(st.st_mode)) {
    learned.way = Way::kSocket;
  } else if (S_ISCHR(st.st_mode) && IsTheNullDevice(st)) {
    learned.way = Way::kNone;
  } else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
    learned.way = Way::kAtOnce;
    learned.terminal = S_ISCHR(st.st_mode) && isatty(fd);
  } else {
    learned.way = Way::kByThread;
  }
  return learned;
}

class Channel {
 public:
  explicit Channel(int fd) : fd_(fd) { sem_init(&wakes_, 0, 0); }

  void Say(const Pieces& word, int32_t waitMs, int32_t allMs, bool last);
  // Starts the stream's thread, which looks at the stream at once.
  void MakeReady() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (handedOn_ || !StartThread()) return;
      lookAsked_ = true;
    }
    sem_post(&wakes_);
  }
  // In a child process made by fork: only the thread that forked is there, and the child may
  // point its streams elsewhere before it says a word.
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
    known_ = false;
    lookAsked_ = false;
    handedOn_ = false;
  }

 private:
  bool KnownAs(const char* name, size_t size) const {
    return known_ && size == nameSize_ && std::memcmp(name, name_, size) == 0;
  }
  int OpenOwn() const;
  size_t WriteAtOnce(const Pieces& word);
  bool Queue(const Pieces& word, size_t skip);
  bool StartThread();
  void HandOnWithoutThread();
  void Wait(uint64_t mine, int64_t start, int32_t waitMs, int32_t allMs);
  void Took(size_t took);
  [[noreturn]] void Run();
  static void* RunThread(void* self) { static_cast<Channel*>(self)->Run(); }

  const int fd_;
  // Held only for moments: never across a call that may wait on a disk or a reader.
  std::mutex lock_;
  std::condition_variable changed_;  // the thread took words, or learned the stream
  sem_t wakes_{};                    // words, or a look, wait for the thread
  bool threadOn_ = false;

  // The stream as the thread last learned it, by its name then; known_ false: not yet.
  bool known_ = false;
  char name_[PATH_MAX] = {};
  size_t nameSize_ = 0;
  Way way_ = Way::kNone;
  bool terminal_ = false;
  // A word met a name the stream was not learned by: the thread looks before it writes.
  bool lookAsked_ = false;

  // The words that wait for the thread, in order: a ring of kRoom bytes.
  char ring_[kRoom] = {};
  size_t head_ = 0, size_ = 0;
  uint64_t queued_ = 0;  // bytes queued so far, in all
  uint64_t taken_ = 0;   // bytes the thread has written (or dropped) so far, in all
  // When the thread's call that has not come back yet (a write, or a look) began (steady ms; 0:
  // none), and whether a caller gave up waiting on it.
  std::atomic<int64_t> writingSince_{0};
  bool stuck_ = false;

  // Where no thread can be made: the system's asynchronous write that carries the ring's first
  // piece, when one is on its way (handedOn_), and whether the stream's offset is moved on after
  // it (a file not opened to append).
  struct aiocb handed_ {};
  bool handedOn_ = false;
  bool handedSeeks_ = false;
};

// The stream's own description that never waits: the one it shares with whoever started the
// program stays as it is. -1 when none opens (a pipe nobody reads any more). Only for a stream
// learned to be a pipe or a terminal by the name it still has: opened, a file may wait on its
// disk.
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

// The ring's first `took` bytes are written (or dropped): under the lock.
void Channel::Took(size_t took) {
  head_ = (head_ + took) % kRoom;
  size_ -= took;
  taken_ += took;
  writingSince_ = 0;
  stuck_ = false;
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

// No thread of the stream's own can be had (a process limit): the ring's words are handed, a
// piece at a time, to the system's asynchronous write, whose own helper writes them as the
// stream's thread would. Where that cannot be had either, they wait in the ring for a later word
// to try again. Under the lock; nothing here waits.
void Channel::HandOnWithoutThread() {
  if (handedOn_) {
    if (aio_error(&handed_) == EINPROGRESS) return;
    const ssize_t n = aio_return(&handed_);
    handedOn_ = false;
    // A write that failed drops what it could not write, as the thread's does.
    const size_t took = n > 0 ? static_cast<size_t>(n) : handed_.aio_nbytes;
    if (n > 0 && handedSeeks_) lseek(fd_, handed_.aio_offset + n, SEEK_SET);
    Took(took);
  }
  if (size_ == 0) return;
  handed_ = {};
  handed_.aio_fildes = fd_;
  handed_.aio_buf = ring_ + head_;
  handed_.aio_nbytes = std::min(size_, kRoom - head_);
  // It writes at an offset: that of the stream's description as it stands (no disk is asked),
  // moved on once it is written; a stream that appends, or has none (a pipe), is written at its
  // end all the same.
  const int flags = fcntl(fd_, F_GETFL);
  const off_t at = flags != -1 && (flags & O_APPEND) == 0 ? lseek(fd_, 0, SEEK_CUR) : -1;
  handedSeeks_ = at >= 0;
  handed_.aio_offset = std::max<off_t>(at, 0);
  if (aio_write(&handed_) != 0) return;
  handedOn_ = true;
  writingSince_ = std::max<int64_t>(SteadyMs(), 1);
}

void Channel::Run() {
  for (;;) {
    while (sem_wait(&wakes_) != 0) {
    }
    for (;;) {
      const char* from = nullptr;
      size_t size = 0;
      bool look = false;
      {
        std::lock_guard<std::mutex> hold(lock_);
        look = lookAsked_;
        lookAsked_ = false;
        if (!look && size_ == 0) break;
        from = ring_ + head_;
        size = std::min(size_, kRoom - head_);
        writingSince_ = std::max<int64_t>(SteadyMs(), 1);
      }
      if (look) {
        // The name first: should the stream change meanwhile, the next word finds the name
        // changed and asks again.
        char name[PATH_MAX];
        const size_t nameSize = NameOf(fd_, name, sizeof name);
        const Learned learned = LookAt(fd_);
        {
          std::lock_guard<std::mutex> hold(lock_);
          std::memcpy(name_, name, nameSize);
          nameSize_ = nameSize;
          way_ = learned.way;
          terminal_ = learned.terminal;
          known_ = true;
          writingSince_ = 0;
          stuck_ = false;
        }
        changed_.notify_all();
        continue;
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
        Took(took);
      }
      changed_.notify_all();
    }
  }
}

void Channel::Wait(uint64_t mine, int64_t start, int32_t waitMs, int32_t allMs) {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    if (!threadOn_) HandOnWithoutThread();
    if (taken_ >= mine) return;
    // Nothing carries the words (no thread, nor the system's asynchronous write): they wait in
    // the ring for a later word.
    if (!threadOn_ && !handedOn_) return;
    const int64_t now = SteadyMs();
    const int64_t since = writingSince_.load();
    if (since != 0 && now - since >= waitMs) {
      stuck_ = true;
      return;
    }
    if (now - start >= allMs) return;
    if (threadOn_) {
      changed_.wait_for(hold, std::chrono::milliseconds(kLookMs));
    } else {
      // A moment for the asynchronous write, as for the thread.
      const struct aiocb* handed[1] = {&handed_};
      const struct timespec moment {0, kLookMs * 1000000L};
      aio_suspend(handed, 1, &moment);
    }
  }
}

void Channel::Say(const Pieces& word, int32_t waitMs, int32_t allMs, bool last) {
  const int64_t start = SteadyMs();
  if (word.Total() == 0) return;
  // Which stream it is, by its name alone: a look that may wait on a disk is the thread's.
  char name[PATH_MAX];
  const size_t nameSize = NameOf(fd_, name, sizeof name);
  uint64_t mine = 0;
  {
    std::unique_lock<std::mutex> hold(lock_);
    const bool known = KnownAs(name, nameSize);
    if (known && way_ == Way::kNone) return;
    if (known && terminal_ && StopsBackgroundWriters(fd_)) return;
    size_t done = 0;
    // Words that wait for the thread go first.
    if (known && size_ == 0 && way_ != Way::kByThread) {
      done = WriteAtOnce(word);
      if (done == word.Total()) return;
    }
    // A stream new to the writer is looked at by its thread before the word is written. No
    // thread is started while the system's asynchronous write may still carry the ring's words.
    const bool threadOn = threadOn_ || (!handedOn_ && StartThread());
    if (!known && threadOn) lookAsked_ = true;
    if (!Queue(word, done)) return;
    mine = queued_;
    if (threadOn)
      sem_post(&wakes_);
    else
      HandOnWithoutThread();
    // A write that did not come back for an earlier word is not waited on again; the last words
    // are given their own time all the same.
    if (stuck_ && !last) return;
  }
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
