// A folder of the temporary folder (TMPDIR, or /tmp) that the bench makes for one run (a home
// folder, a build folder, callgrind's dumps) and removes with everything in it however the run
// ends: made by the bench's own process before it starts a child, so that a child that crashes
// or is killed leaves nothing behind. A run stopped by a signal that ends it (Ctrl+C's SIGINT,
// SIGTERM, SIGHUP) leaves nothing either: the bench's handler kills the children it started
// (ForkChild), waits for them, removes every folder still made and ends by the same signal, so
// that whoever started the bench sees it killed by it.
#pragma once

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace bench {

namespace scratch {

// The signals whose default action ends the process and that a user or a session sends to stop
// a run.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Folders and children alive at once: a pass's home within a count's folder, a probe's, a few
// more for the start-up's runs.
constexpr int kSlots = 16;

struct FolderSlot {
  std::atomic<bool> used{false};
  char path[PATH_MAX] = {};
};

// What the handler finds: set in the bench's own process only, read by the handler with
// async-signal-safe calls alone.
inline FolderSlot g_folders[kSlots];
inline std::atomic<pid_t> g_children[kSlots];
inline std::atomic<pid_t> g_owner{0};

// The stop signals blocked in this thread while it lives: a slot is never half written when the
// handler reads it, and a folder made or a child started is in its slot before a stop is seen.
class StopsHeld {
 public:
  StopsHeld() {
    sigset_t stops;
    sigemptyset(&stops);
    for (int sig : kStopSignals) sigaddset(&stops, sig);
    pthread_sigmask(SIG_BLOCK, &stops, &before_);
  }
  ~StopsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  StopsHeld(const StopsHeld&) = delete;
  StopsHeld& operator=(const StopsHeld&) = delete;

 private:
  sigset_t before_;
};

// Removes everything in the folder open as `dir`, with async-signal-safe calls only. A listing
// read while its entries go may skip some: read again while a reading removes something.
inline void EmptyFolder(int dir, int depth) {
  if (depth > 64) return;
  alignas(8) char entries[2048];
  for (int pass = 0; pass < 16; ++pass) {
    if (lseek(dir, 0, SEEK_SET) != 0) return;
    bool seen = false, removed = false;
    for (ssize_t n; (n = getdents64(dir, entries, sizeof entries)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        seen = true;
        if (unlinkat(dir, name, 0) == 0) {
          removed = true;
          continue;
        }
        // A folder (unlink says EISDIR on Linux, EPERM by POSIX): emptied, then removed.
        const int sub = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
          EmptyFolder(sub, depth + 1);
          close(sub);
        }
        if (unlinkat(dir, name, AT_REMOVEDIR) == 0) removed = true;
      }
    }
    if (!seen || !removed) return;
  }
}

// The folder `path` and everything in it removed, with async-signal-safe calls only.
inline void RemoveTree(const char* path) {
  const int dir = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir >= 0) {
    EmptyFolder(dir, 0);
    close(dir);
  }
  rmdir(path);
}

// The handler of the stop signals. In the bench's own process: its children killed and waited
// for (a child still running could write into its home again), its folders removed. In a child
// forked from it (which inherits the handler until it starts another program) nothing of the
// bench's is touched. Then the signal's default action: the process ends by it.
inline void OnStop(int sig) {
  if (getpid() == g_owner.load()) {
    for (std::atomic<pid_t>& child : g_children) {
      const pid_t pid = child.load();
      if (pid > 0) kill(pid, SIGKILL);
    }
    for (std::atomic<pid_t>& child : g_children) {
      const pid_t pid = child.load();
      if (pid > 0) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
      }
    }
    for (FolderSlot& folder : g_folders)
      if (folder.used.load()) RemoveTree(folder.path);
  }
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(sig, &fallback, nullptr);
  raise(sig);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
}

// The handler set once, in the process that first makes a folder or starts a child. A signal
// the bench was started with ignored (a background job of a shell without job control, nohup)
// stays ignored: it stops nothing then.
inline void WatchStops() {
  if (g_owner.load() == getpid()) return;
  // A child forked from the bench that makes folders of its own owns only those.
  for (FolderSlot& folder : g_folders) folder.used.store(false);
  for (std::atomic<pid_t>& child : g_children) child.store(0);
  g_owner.store(getpid());
  for (int sig : kStopSignals) {
    struct sigaction now = {};
    if (sigaction(sig, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
    struct sigaction handler = {};
    handler.sa_handler = OnStop;
    sigemptyset(&handler.sa_mask);
    for (int other : kStopSignals) sigaddset(&handler.sa_mask, other);
    sigaction(sig, &handler, nullptr);
  }
}

// The folder the bench's folders go in: TMPDIR where it names a folder, as mktemp takes it,
// else /tmp.
inline std::string TemporaryFolder() {
  std::error_code ec;
  const std::filesystem::path named = std::filesystem::temp_directory_path(ec);
  if (ec || named.empty()) return "/tmp";
  std::string path = std::filesystem::absolute(named, ec).string();
  if (ec) return "/tmp";
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace scratch

class ScratchFolder {
 public:
  // TemporaryFolder() + "/" + `prefix` + six characters; Made() is false when no folder could be
  // made.
  explicit ScratchFolder(const std::string& prefix) : owner_(getpid()) {
    std::string pattern = scratch::TemporaryFolder() + "/" + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const scratch::StopsHeld held;
    scratch::WatchStops();
    if (!mkdtemp(name.data())) return;
    path_ = name.data();
    if (path_.size() >= sizeof scratch::g_folders[0].path) return;
    for (scratch::FolderSlot& folder : scratch::g_folders) {
      if (folder.used.load()) continue;
      memcpy(folder.path, path_.c_str(), path_.size() + 1);
      folder.used.store(true);
      slot_ = &folder;
      break;
    }
  }
  // Removed only by the process that made it: a child forked meanwhile that unwinds its stack
  // leaves the folder to its parent. Its slot is let go once it is gone: a stop meanwhile
  // removes what is left.
  ~ScratchFolder() {
    if (path_.empty() || getpid() != owner_) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (slot_) slot_->used.store(false);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool Made() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  pid_t owner_;
  scratch::FolderSlot* slot_ = nullptr;
};

// fork(), the child known to the stop handler until WaitChild has waited for it: a run stopped
// kills it before its folders go.
inline pid_t ForkChild() {
  const scratch::StopsHeld held;
  scratch::WatchStops();
  const pid_t pid = fork();
  if (pid > 0) {
    for (std::atomic<pid_t>& child : scratch::g_children) {
      pid_t none = 0;
      if (child.compare_exchange_strong(none, pid)) break;
    }
  }
  return pid;
}

// waitpid (WNOHANG the only flag) or wait4 with `usage` for a child of ForkChild: once it has
// ended, its slot is let go before it is waited for, so that the handler never kills an id that
// a new process may have taken.
inline pid_t WaitChild(pid_t pid, int* status, int flags = 0, rusage* usage = nullptr) {
  siginfo_t info = {};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (flags & WNOHANG)) != 0)
    return -1;
  if (info.si_pid == 0) return 0;
  for (std::atomic<pid_t>& child : scratch::g_children) {
    pid_t ended = pid;
    child.compare_exchange_strong(ended, 0);
  }
  return wait4(pid, status, 0, usage);
}

}  // namespace bench
