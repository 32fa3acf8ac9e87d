// The program's words on standard output and standard error: written at once where that cannot
// wait, else by a thread of the stream's own, or where none can be made by the thread that says
// them (see words_out.h).
#include "platform/common/words_out.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/kcmp.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/common/steady_time.h"
#include "platform/common/threads.h"

namespace {

// How a stream's words reach it.
enum class Way {
  kNone,     // the stream is closed, or the null device: words are dropped
  kAtOnce,   // a pipe, a terminal, another character device: written without waiting (a write
             // that asks not to wait, where the kernel takes one; else through a description of
             // its own that never waits, opened for the word and closed after it: held open, it
             // would keep a pipe that the stream no longer names from ever being seen closed by
             // its reader)
  kSocket,   // sent to without waiting
  kMayHold,  // anything else (a file): a write may wait on its disk, and a close flushes to it
};

// The room kept for a stream's words that wait to be written.
constexpr size_t kRoom = 65536;
// How often a caller that waits for a write looks whether it has come back.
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

// The description a stream named as a word was said, held by a descriptor of the writer's own so
// that a dup2 onto the stream later leaves it as it was, and how words reach it.
struct Target {
  int fd = -1;
  bool owned = false;  // false: the stream's own number (no descriptor was left to make one)
  bool kept = false;   // a file's: the writer keeps the descriptor (see Channel::JudgeStream)
  Way way = Way::kNone;
  bool terminal = false;
  bool pipe = false;
};

// Lets the writer's descriptor go once no word waits for it: a pipe's, a terminal's, a socket's,
// whose close asks no disk. A file's is kept: every close of a file's descriptor flushes to its
// disk, and one on a mount whose server does not answer (NFS, sshfs, any FUSE) never comes back.
void LetGo(const Target& target) {
  if (target.owned && !target.kept) close(target.fd);
}

// A file's descriptor the writer kept, once its stream names another description: closed by a
// thread of its own, which alone waits should the flush not come back; kept open where no thread
// can be made.
void LetGoOfAFile(int fd) {
  StartThreadTakingNoSignal(
      [](void* context) -> void* {
        close(static_cast<int>(reinterpret_cast<intptr_t>(context)));
        return nullptr;
      },
      reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
}

// True when the descriptors `a` and `b` name one open file description, by what the kernel tells
// without asking a disk. Where it does not compare descriptions (kcmp refused), the same file
// open with the same flags is taken for the same description.
bool SameDescription(int a, int b) {
  const pid_t self = getpid();
  const long compared = syscall(SYS_kcmp, self, self, KCMP_FILE, a, b);
  if (compared >= 0) return compared == 0;
  struct statx aboutA {}, aboutB {};
  const int flagsA = fcntl(a, F_GETFL), flagsB = fcntl(b, F_GETFL);
  return flagsA >= 0 && flagsA == flagsB &&
         statx(a, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO, &aboutA) == 0 &&
         statx(b, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO, &aboutB) == 0 &&
         (aboutA.stx_mask & aboutB.stx_mask & STATX_INO) != 0 && aboutA.stx_ino == aboutB.stx_ino &&
         aboutA.stx_dev_major == aboutB.stx_dev_major &&
         aboutA.stx_dev_minor == aboutB.stx_dev_minor;
}

// The description the stream `fd` names now, and what it is, by what the kernel knows of it
// without asking a disk: the type of a file open on a network mount is known to the kernel
// already, and AT_STATX_DONT_SYNC asks no server. A description whose type cannot be learned so
// is taken for one that may hold a write.
Target Judge(int fd) {
  Target target;
  target.fd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  target.owned = target.fd >= 0;
  if (target.fd < 0) {
    if (errno == EBADF) return target;  // closed
    target.fd = fd;
  }
  struct statx about {};
  if (statx(target.fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_TYPE, &about) != 0 ||
      (about.stx_mask & STATX_TYPE) == 0) {
    target.way = Way::kMayHold;
    return target;
  }
  switch (about.stx_mode & S_IFMT) {
    case S_IFSOCK:
      target.way = Way::kSocket;
      break;
    case S_IFIFO:
      target.way = Way::kAtOnce;
      target.pipe = true;
      break;
    case S_IFCHR:
      // The null device is the character device 1:3 on every Linux.
      if (about.stx_rdev_major == 1 && about.stx_rdev_minor == 3) {
        target.way = Way::kNone;
      } else {
        target.way = Way::kAtOnce;
        target.terminal = isatty(target.fd) != 0;
      }
      break;
    default:
      target.way = Way::kMayHold;
  }
  return target;
}

// A description of the target's own that never waits, for a pipe, a terminal or another
// character device (the one the stream shares with whoever started the program stays as it is):
// opened from the writer's descriptor, so the description written is the one judged. -1 when
// none opens (a pipe nobody reads any more).
int OpenOwn(const Target& target) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", target.fd);
  return open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// For WriteAtOnce: the target has no description of its own (a write that asks not to wait is
// tried); or it is a pipe that takes no such write and whose own cannot be opened (see AskedRoom).
constexpr int kNoOwn = -1;
constexpr int kAskRoom = -2;

// Writes to the pipe `fd` through the description it shares with whoever started the program, a
// pipe that takes no write that asks not to wait (one opened again through /dev/fd, as a shell's
// `2> >(...)`), only what it has room for now: a pipe that polls writable has a page free, and a
// write of PIPE_BUF bytes or fewer is taken whole into it without waiting (unless another writer
// of the pipe fills it between the look and the write). -1 and EAGAIN when it has no room now,
// EPIPE when nobody reads it any more.
ssize_t AskedRoom(int fd, const char* text, size_t size) {
  pollfd room{fd, POLLOUT, 0};
  const int ready = poll(&room, 1, 0);
  if (ready < 0) return -1;
  if ((room.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
    errno = EPIPE;
    return -1;
  }
  if (ready == 0 || (room.revents & POLLOUT) == 0) {
    errno = EAGAIN;
    return -1;
  }
  return write(fd, text, std::min<size_t>(size, PIPE_BUF));
}

// Writes to a target that takes words at once what it takes now, without waiting: sent to a
// socket; through `own`, the target's own description that never waits, when it has one; else by
// a write that asks not to wait (RWF_NOWAIT), which the stream's shared description takes as it
// is; or, with kAskRoom, after asking the pipe for room (AskedRoom). How many bytes it took.
// `refused`, when given, tells whether it stopped on a failure rather than on a stream that has
// no room now; `needsOwn`, whether a write that asks not to wait is not taken there (a terminal,
// a pipe opened again, an older kernel), and the target's own description is needed.
size_t WriteAtOnce(const Target& target, int own, const Pieces& word, bool* refused = nullptr,
                   bool* needsOwn = nullptr) {
  if (refused) *refused = false;
  if (needsOwn) *needsOwn = false;
  // A terminal's background job never stops for a word: should the game be sent to the
  // background between the look and the write, the write goes through.
  sigset_t ttou, before;
  if (target.terminal) {
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &before);
  }
  size_t done = 0;
  for (int i = 0; i < 2; ++i) {
    const char* text = word.text[i];
    size_t size = word.size[i];
    while (size > 0) {
      struct iovec piece {const_cast<char*>(text), size};
      const bool asksNotToWait = target.way != Way::kSocket && own == kNoOwn;
      const ssize_t n = target.way == Way::kSocket
                            ? send(target.fd, text, size, MSG_DONTWAIT | MSG_NOSIGNAL)
                        : own >= 0         ? write(own, text, size)
                        : own == kAskRoom  ? AskedRoom(target.fd, text, size)
                                           : pwritev2(target.fd, &piece, 1, -1, RWF_NOWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const bool unsupported = n < 0 && asksNotToWait &&
                                 (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS);
        if (needsOwn) *needsOwn = unsupported;
        if (refused)
          *refused = !unsupported && (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK));
        goto out;
      }
      text += n;
      size -= static_cast<size_t>(n);
      done += static_cast<size_t>(n);
    }
  }
out:
  if (target.terminal) pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return done;
}

class Channel {
 public:
  explicit Channel(int fd) : fd_(fd) { sem_init(&wakes_, 0, 0); }

  void Say(const Pieces& word, int32_t waitMs, int32_t allMs, bool last);
  // Starts the stream's thread, which writes at once whatever words a caller without one left.
  void MakeReady() {
    std::lock_guard<std::mutex> hold(lock_);
    if (!writing_ && StartThread() && size_ > 0) sem_post(&wakes_);
  }
  // In a child process made by fork: only the thread that forked is there, and the child may
  // point its streams elsewhere before it says a word. The parent's words waiting are not the
  // child's; the descriptor they waited for is closed, unless it is a file's, which the writer
  // keeps (it goes with the child's exec or its end).
  void AfterFork() {
    new (&lock_) std::mutex;
    new (&changed_) std::condition_variable;
    sem_init(&wakes_, 0, 0);
    threadOn_ = false;
    writing_ = false;
    head_ = size_ = 0;
    queued_ = 0;
    taken_ = 0;
    writingSince_ = 0;
    stuck_ = false;
    LetGo(ringTarget_);
    ringTarget_ = Target{};
  }

 private:
  Target JudgeStream();
  bool Queue(const Pieces& word, size_t skip);
  Target Took(size_t took);
  bool StartThread();
  void Wait(std::unique_lock<std::mutex>& hold, uint64_t mine, int64_t start, int32_t waitMs,
            int32_t allMs, bool last);
  void WriteWaiting(std::unique_lock<std::mutex>& hold, uint64_t mine, int64_t start,
                    int32_t waitMs, int32_t allMs, bool last);
  [[noreturn]] void Run();
  static void* RunThread(void* self) { static_cast<Channel*>(self)->Run(); }

  const int fd_;
  // Held only for moments: never across a call that may wait on a disk or a reader.
  std::mutex lock_;
  std::condition_variable changed_;  // words were written (or dropped)
  sem_t wakes_{};                    // words wait for the thread
  bool threadOn_ = false;
  // No thread: a caller writes the ring's words itself, with no lock held.
  bool writing_ = false;

  // The words that wait to be written, in order: a ring of kRoom bytes, all for one target. A
  // word said while others wait follows them there.
  char ring_[kRoom] = {};
  size_t head_ = 0, size_ = 0;
  Target ringTarget_;
  // The file the stream named when a word last found it one, by a descriptor the writer keeps
  // (see JudgeStream).
  Target file_;
  uint64_t queued_ = 0;  // bytes queued so far, in all
  uint64_t taken_ = 0;   // bytes written (or dropped) so far, in all
  // Since when the call for the ring's words that has not come back yet began (a write, or what
  // the thread does after it before its next), or since when the target has taken nothing
  // (steady ms; 0: no call under way: the thread waits for words, or has not run yet), and
  // whether a caller gave up waiting on it.
  std::atomic<int64_t> writingSince_{0};
  bool stuck_ = false;
};

// The description the stream names now, under the lock (Judge). A file's descriptor is kept for
// its words to come, and a word that finds the stream still naming that description (a kernel's
// comparison, which asks no disk) is written through it: the writer never closes a file's
// descriptor where a word waits, whose flush to a server that does not answer would never come
// back, nor makes one for each word. Once the stream names another file, the one kept before is
// let go on a thread of its own (LetGoOfAFile).
Target Channel::JudgeStream() {
  if (file_.fd >= 0 && SameDescription(fd_, file_.fd)) return file_;
  Target target = Judge(fd_);
  if (target.way == Way::kMayHold && target.owned) {
    if (file_.fd >= 0) LetGoOfAFile(file_.fd);
    target.kept = true;
    file_ = target;
  }
  return target;
}

// Queues the word less its first `skip` bytes; false when it finds no room and is dropped. One
// larger than the whole room is cut to it.
bool Channel::Queue(const Pieces& word, size_t skip) {
  const Pieces rest = word.After(skip);
  if (rest.Total() > kRoom - size_ && size_ != 0) return false;
  size_t room = kRoom - size_;
  for (int i = 0; i < 2; ++i) {
    const char* text = rest.text[i];
    size_t size = std::min(rest.size[i], room);
    room -= size;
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

// The ring's first `took` bytes are written (or dropped): under the lock. Returns the target to
// let go of, with no lock held, once no word waits for it any more.
Target Channel::Took(size_t took) {
  head_ = (head_ + took) % kRoom;
  size_ -= took;
  taken_ += took;
  stuck_ = false;
  Target spent;
  if (size_ == 0) std::swap(spent, ringTarget_);
  return spent;
}

// Starts the stream's thread, once (StartThreadTakingNoSignal). False when none can be made.
bool Channel::StartThread() {
  if (!threadOn_) threadOn_ = StartThreadTakingNoSignal(RunThread, this);
  return threadOn_;
}

void Channel::Run() {
  for (;;) {
    WaitOn(wakes_);
    for (;;) {
      const char* from = nullptr;
      size_t size = 0;
      Target target;
      {
        std::lock_guard<std::mutex> hold(lock_);
        if (size_ == 0) {
          writingSince_ = 0;
          break;
        }
        from = ring_ + head_;
        size = std::min(size_, kRoom - head_);
        target = ringTarget_;
        writingSince_ = std::max<int64_t>(SteadyMs(), 1);
      }
      // A write that fails (a pipe nobody reads any more, a full disk) drops what it could not
      // write. One that finds no room in a description the stream shares with whoever started
      // the program, which that one left not to wait (standard output and error one pipe, full
      // for a moment), waits for room as a write that waits would.
      size_t took = size;
      if (!(target.terminal && StopsBackgroundWriters(target.fd))) {
        ssize_t n = -1;
        for (;;) {
          n = write(target.fd, from, size);
          if (n < 0 && errno == EINTR) continue;
          if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;
          pollfd room{target.fd, POLLOUT, 0};
          if (poll(&room, 1, -1) == 1 && (room.revents & POLLOUT) != 0 &&
              (room.revents & (POLLERR | POLLHUP)) == 0) {
            // Taken for writable, and no room all the same (a file's description): a moment's
            // rest before the next try.
            const struct timespec moment {0, 1000000L};
            nanosleep(&moment, nullptr);
          }
        }
        if (n > 0) took = static_cast<size_t>(n);
      }
      Target spent;
      {
        std::lock_guard<std::mutex> hold(lock_);
        spent = Took(took);
        // What comes after the write is a call for the ring's words too.
        writingSince_ = std::max<int64_t>(SteadyMs(), 1);
      }
      LetGo(spent);
      changed_.notify_all();
    }
  }
}

// No thread can be made: the caller writes the words waiting, up to its own, as the stream's
// thread would, with the lock let go across each write. A target that takes words at once is
// given what the caller waits, and its words that it does not take stay in the ring for a later
// word; a file's write is waited for as long as it takes. Called and left with the lock held.
void Channel::WriteWaiting(std::unique_lock<std::mutex>& hold, uint64_t mine, int64_t start,
                           int32_t waitMs, int32_t allMs, bool last) {
  writing_ = true;
  int own = kNoOwn;
  bool opened = false;
  int64_t nothingTakenSince = 0;
  while (taken_ < mine && size_ > 0) {
    const Target target = ringTarget_;
    const Pieces piece{{ring_ + head_, ""}, {std::min(size_, kRoom - head_), 0}};
    const bool givenUp = stuck_ && !last;
    hold.unlock();
    if (nothingTakenSince == 0) writingSince_ = std::max<int64_t>(SteadyMs(), 1);
    size_t took = 0;
    bool refused = false, gaveUp = false;
    if (target.terminal && StopsBackgroundWriters(target.fd)) {
      refused = true;
    } else if (target.way == Way::kMayHold) {
      ssize_t n = -1;
      do n = write(target.fd, piece.text[0], piece.size[0]);
      while (n < 0 && errno == EINTR);
      if (n > 0) took = static_cast<size_t>(n);
      // No room in a description left not to wait: waited for as a pipe's (below).
      refused = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    } else {
      bool needsOwn = false;
      took = WriteAtOnce(target, own, piece, &refused, &needsOwn);
      if (needsOwn && !opened) {
        own = OpenOwn(target);
        opened = true;
        // A pipe whose own description cannot be opened (one of another user's, opened again
        // through /dev/fd) is asked for room before each write through the one it shares.
        if (own < 0 && target.pipe) own = kAskRoom;
        if (own != kNoOwn) took = WriteAtOnce(target, own, piece, &refused);
      }
      // No description of its own opens (a pipe nobody reads any more, a terminal of another
      // user's): dropped.
      if (needsOwn && own == kNoOwn) refused = true;
    }
    if (refused) took = piece.Total();
    if (took == 0) {
      // It takes nothing now: waited for, a moment at most, and not at all once it was given
      // up on (but for the last words).
      const int64_t now = SteadyMs();
      if (nothingTakenSince == 0) {
        nothingTakenSince = now;
        writingSince_ = std::max<int64_t>(now, 1);
      }
      const int64_t since = nothingTakenSince;
      if (givenUp || now - since >= waitMs || now - start >= allMs) {
        gaveUp = true;
      } else {
        pollfd ready{own >= 0 ? own : target.fd, POLLOUT, 0};
        const int64_t left = std::min<int64_t>(waitMs - (now - since), allMs - (now - start));
        if (poll(&ready, 1, static_cast<int>(std::min<int64_t>(left, kLookMs))) == 1) {
          // Taken for writable, and nothing taken (a terminal its player stopped): a moment's
          // rest.
          const struct timespec moment {0, 1000000L};
          nanosleep(&moment, nullptr);
        }
      }
    }
    Target spent;
    hold.lock();
    if (took > 0) {
      spent = Took(took);
      nothingTakenSince = 0;
      writingSince_ = std::max<int64_t>(SteadyMs(), 1);
    }
    if (gaveUp) stuck_ = true;
    if (spent.fd >= 0) {
      hold.unlock();
      LetGo(spent);
      hold.lock();
    }
    if (gaveUp) break;
  }
  if (own >= 0) close(own);
  writing_ = false;
  writingSince_ = 0;
  changed_.notify_all();
}

// Waits for the word that ends at `mine`: for as long as the writing of the ring's words goes on,
// and once a call of it has not come back (or its target taken nothing) for `waitMs`, no longer;
// for a thread that has not run yet (a machine loaded far past its processors), `allMs` in all.
void Channel::Wait(std::unique_lock<std::mutex>& hold, uint64_t mine, int64_t start,
                   int32_t waitMs, int32_t allMs, bool last) {
  for (;;) {
    if (taken_ >= mine) return;
    if (!threadOn_ && !writing_) {
      WriteWaiting(hold, mine, start, waitMs, allMs, last);
      return;
    }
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
  if (word.Total() == 0) return;
  std::unique_lock<std::mutex> hold(lock_);
  size_t done = 0;
  // Words that wait go first: a word judges the stream only when none waits. Judged under the
  // lock, which no disk is asked for; a description that may hold a write is handed to the ring
  // at once, without the lock let go.
  if (size_ == 0) {
    Target target = JudgeStream();
    if (target.way == Way::kNone || (target.terminal && StopsBackgroundWriters(target.fd))) {
      hold.unlock();
      LetGo(target);
      return;
    }
    bool needsOwn = false;
    if (target.way != Way::kMayHold) done = WriteAtOnce(target, kNoOwn, word, nullptr, &needsOwn);
    if (needsOwn) {
      // Opened with no lock held: an open is the file system's.
      hold.unlock();
      const int own = OpenOwn(target);
      hold.lock();
      if (size_ == 0) done += WriteAtOnce(target, own, word.After(done));
      if (own >= 0) close(own);
    }
    if (done == word.Total() || size_ != 0) {
      // All written; or words came to wait meanwhile, and this one follows them.
      hold.unlock();
      LetGo(target);
      if (done == word.Total()) return;
      hold.lock();
    } else {
      ringTarget_ = target;
    }
  }
  if (!Queue(word, done)) return;
  const uint64_t mine = queued_;
  // No thread is started while a caller writes the ring's words itself.
  const bool threadOn = threadOn_ || (!writing_ && StartThread());
  if (threadOn) sem_post(&wakes_);
  // A write that did not come back for an earlier word is not waited on again; the last words
  // are given their own time all the same.
  if (stuck_ && !last && (threadOn || writing_)) return;
  Wait(hold, mine, start, waitMs, allMs, last);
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
