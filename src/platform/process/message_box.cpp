// Message boxes: shown from a process of SDL's while the game waits, kept in sight on an X11
// desktop, closed after a bound at the end of the program; each still shows, without the threads
// that tend it, when no thread can be made.
#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock/run_mode.h"
#include "platform/common/app_identity.h"
#include "platform/common/program_ending.h"
#include "platform/common/text.h"
#include "platform/common/words_out.h"
#include "platform/process/last_words.h"
#include "platform/process/process_internal.h"
#include "platform/common/process_state.h"
#include "platform/process/system.h"
#include "platform/process/system_stand_ins.h"
#include "platform/video/window/game_window.h"

namespace {

system_stand_ins::BoxRecord g_boxRecord = nullptr;

// Each process the game started, passed to `each`: SDL shows a message box from a child, the
// only process the game starts. /proc is read into buffers of its own, without allocating: the
// watch closes a box so once the process may have no memory left.
template <typename Each>
void ForEachChildProcess(Each each) {
  const long self = getpid();
  const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return;
  alignas(8) char entries[4096];
  for (;;) {
    const long size = syscall(SYS_getdents64, proc, entries, sizeof entries);
    if (size <= 0) break;
    for (long at = 0; at < size;) {
      // A linux_dirent64: inode, offset, the entry's length, its type, its name.
      const char* entry = entries + at;
      unsigned short length = 0;
      std::memcpy(&length, entry + 16, sizeof length);
      const char* name = entry + 19;
      at += length;
      char* end = nullptr;
      const long pid = std::strtol(name, &end, 10);
      long parent = 0;
      if (pid > 0 && *end == '\0' && task_state::ParentOfProcess(pid, parent) &&
          parent == self)
        each(static_cast<pid_t>(pid));
    }
  }
  close(proc);
}

std::vector<pid_t> ChildProcesses() {
  std::vector<pid_t> children;
  ForEachChildProcess([&children](pid_t child) { children.push_back(child); });
  return children;
}

// The game's child processes before its box showed: the box is the one made after them.
std::mutex g_boxLock;
std::vector<pid_t> g_childrenBeforeBox;

}  // namespace

void platform_internal::NoteProcessesBeforeBox() {
  std::vector<pid_t> children = ChildProcesses();
  std::lock_guard<std::mutex> hold(g_boxLock);
  g_childrenBeforeBox.swap(children);
}

// The message box the main thread waits on is a process of its own: ended, the box gives the
// main thread back. Only the box is ended, never another process the game (or a library of its)
// started before.
void platform_internal::CloseMessageBoxes() {
  std::lock_guard<std::mutex> hold(g_boxLock);
  ForEachChildProcess([](pid_t child) {
    const std::vector<pid_t>& before = g_childrenBeforeBox;
    if (std::find(before.begin(), before.end(), child) == before.end()) kill(child, SIGKILL);
  });
}

namespace {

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

// The box's process ends with the game, however the game ends (a SIGKILL too): a box left on
// the screen by a game that has gone would wait for ever on a player who can do nothing with it.
// SDL makes that process by fork on the thread that shows the box, which waits on it meanwhile:
// a process made on that thread while one of these lives is killed when that thread ends (and
// at once, should the game have gone before it could ask).
class BoxEndsWithTheGame {
 public:
  BoxEndsWithTheGame() {
    static const bool asked = pthread_atfork(NoteForkingProcess, nullptr, AskToEndWithIt) == 0;
    showing_ = asked;
  }
  ~BoxEndsWithTheGame() { showing_ = false; }
  BoxEndsWithTheGame(const BoxEndsWithTheGame&) = delete;
  BoxEndsWithTheGame& operator=(const BoxEndsWithTheGame&) = delete;

 private:
  static void NoteForkingProcess() { forkedBy_.store(getpid()); }
  static void AskToEndWithIt() {
    if (!showing_) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != forkedBy_.load()) raise(SIGKILL);
  }

  static thread_local bool showing_;
  static std::atomic<pid_t> forkedBy_;
};
thread_local bool BoxEndsWithTheGame::showing_ = false;
std::atomic<pid_t> BoxEndsWithTheGame::forkedBy_{0};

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

// The longest line of a box, in characters. SDL's X11 box does not wrap its text: it is as wide
// as its longest line, and a line longer than the display (a path or two in a sentence) is cut
// off at the display's edge. This many characters of its font take some 500 pixels, which the
// smallest display the game plays on (640 x 480) holds with the box's margins.
constexpr size_t kLongestBoxLine = 72;

// The characters of UTF-8 `text` from `begin` to `end`.
size_t CharactersIn(const std::string& text, size_t begin, size_t end) {
  size_t count = 0;
  for (size_t i = begin; i < end; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
  return count;
}

// Where a line of `text` that begins at `from` and is longer than kLongestBoxLine ends: after the
// last slash that keeps it within the bound (a path breaks between its folders), or before the
// last space, whichever keeps more of it; with neither, at the bound itself (never inside a
// character). `next` is where the next line begins: after the space, which is dropped.
size_t BoxLineEnd(const std::string& text, size_t from, size_t lineEnd, size_t& next) {
  size_t bound = from;
  for (size_t n = 0; n < kLongestBoxLine; ++n) {
    ++bound;
    while (bound < lineEnd && (static_cast<unsigned char>(text[bound]) & 0xC0) == 0x80) ++bound;
  }
  size_t end = bound;
  next = bound;
  const size_t space = text.rfind(' ', bound);
  const size_t slash = bound > from + 1 ? text.rfind('/', bound - 1) : std::string::npos;
  const size_t afterSlash = slash != std::string::npos && slash >= from ? slash + 1 : 0;
  if (space != std::string::npos && space > from && space >= afterSlash) {
    end = space;
    next = space + 1;
  } else if (afterSlash > from) {
    end = next = afterSlash;
  }
  return end;
}

// `text` with each line longer than kLongestBoxLine characters broken into lines that are not.
std::string WrappedForABox(const std::string& text) {
  std::string wrapped;
  size_t lineStart = 0;
  for (;;) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    size_t from = lineStart;
    while (CharactersIn(text, from, lineEnd) > kLongestBoxLine) {
      size_t next = from;
      const size_t end = BoxLineEnd(text, from, lineEnd, next);
      wrapped.append(text, from, end - from).append("\n");
      from = next;
    }
    wrapped.append(text, from, lineEnd - from);
    if (lineEnd == text.size()) return wrapped;
    wrapped += '\n';
    lineStart = lineEnd + 1;
  }
}

// A box's words as standard error tells them: "title: message", each path on one line. The words
// break a long path into lines at its "/" to fit a box or a notice, each line of it beginning
// with "/": a line that begins with "/" after one that does is the same path going on.
std::string WordsForStandardError(const std::string& title, const std::string& message) {
  std::string words = title + ": ";
  bool inPath = false;
  size_t lineStart = 0;
  for (;;) {
    size_t lineEnd = message.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = message.size();
    const bool path = lineEnd > lineStart && message[lineStart] == '/';
    if (lineStart > 0 && !(inPath && path)) words += '\n';
    words.append(message, lineStart, lineEnd - lineStart);
    inPath = path;
    if (lineEnd == message.size()) break;
    lineStart = lineEnd + 1;
  }
  return words + "\n";
}

// `toldAlready`: the words are on standard error already; the box does not say them again.
void ShowMessageBox(const String& text, bool serious, int32_t closesAfterMs,
                    bool toldAlready = false) {
  if (headless::Enabled()) {
    if (g_boxRecord) g_boxRecord(text, serious);
    return;
  }
  const std::string title = ToUtf8(AppTitle);
  const std::string message = ToUtf8(text);
  // Every box has its words on standard error as it shows, whoever closes it (the player, its
  // own bound, a signal, the ending's bound) and whenever it shows: a box shown during play may
  // still be showing as the game is told to end, and the program may end before any box gives
  // the main thread back. Said without waiting on a standard error that does not take them.
  if (!toldAlready) last_words::SayWithoutWaiting(WordsForStandardError(title, message));
  // An ending that nobody asked for at the window waits on nobody: a signal, a display that has
  // gone, a window another program took away. Nor does a box on a display with no screen
  // switched on, where nobody would see it.
  if (game_window::DisplayOffLimits() || EndingBySignal() || game_window::WindowGone() ||
      game_window::DisplayDark())
    return;
  platform_internal::NoteProcessesBeforeBox();
  // A window the ending took off the screen is no box's parent: the box shows on its own.
  SDL_Window* parent =
      SDL_WasInit(SDL_INIT_VIDEO) && !game_window::OffScreen() ? game_window::Window() : nullptr;
  Uint32 flags = serious ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  {
    // A signal meanwhile closes the box (see Watch).
    OutsideTheGame waiting;
    platform_internal::NoteMessageBoxShown(true);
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
            platform_internal::CloseMessageBoxes();
        })) {
      std::unique_lock<std::mutex> hold(closer.lock);
      closer.changed.wait(hold, [&closer] { return closer.waiting; });
    }
    if (!EndingBySignal()) {
      const BoxInSight inSight(title);
      const BoxEndsWithTheGame endsWithTheGame;
      SDL_ShowSimpleMessageBox(flags, title.c_str(), WrappedForABox(message).c_str(), parent);
    }
    if (closing.joinable()) {
      {
        std::lock_guard<std::mutex> hold(closer.lock);
        closer.done = true;
      }
      closer.changed.notify_all();
      closing.join();
    }
    platform_internal::NoteMessageBoxShown(false);
  }
}

}  // namespace

// A box the end hooks show (the notices still waiting) is one of the end's too.
void Notify(const String& text, bool serious) {
  ShowMessageBox(text, serious,
                 platform_internal::EndHooksRunning() ? platform_internal::kEndingBoxMs : 0);
}

void NotifyAtEnd(const String& text, bool serious) {
  ShowMessageBox(text, serious, platform_internal::kEndingBoxMs);
}

system_stand_ins::BoxRecord system_stand_ins::SetBoxRecord(BoxRecord record) {
  const BoxRecord before = g_boxRecord;
  g_boxRecord = record;
  return before;
}

void RefuseToStart(const std::string& words) {
  words_out::SayLine(words_out::kError, words);
  ShowMessageBox(FromPath(words), false, 0, true);
}
