// The processor time a child process has used, and the time it has had of its own: what a test
// that waits on a game judges by, besides the clock, so that a busy machine stretches its waits
// instead of failing them. The tests' one reader of /proc: the fields of a stat line are found as
// the game finds them (platform/common/process_state.h).
#pragma once
#include <dirent.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/process_state.h"

// The tests' one clock for the bounds of their waits: the monotonic clock, in seconds.
inline double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The text of a small file of /proc (a stat line, a status, a list of children, a command line:
// its first 4 KB), "" when it cannot be read: the process or thread is gone.
inline std::string FileOfProc(const std::string& path) {
  FILE* file = fopen(path.c_str(), "r");
  if (!file) return {};
  char text[4096];
  const size_t size = fread(text, 1, sizeof text, file);
  fclose(file);
  return std::string(text, size);
}

// What a process's (or thread's) /proc stat line tells: its state ('R' running or runnable, 'S'
// sleeping, 'D' waiting on the disk, ...), its parent, and the processor time it and the children
// it has waited for have used, in clock ticks.
struct ProcessStat {
  char state = 0;
  pid_t parent = 0;
  unsigned long long user = 0, system = 0;
  long long childrenUser = 0, childrenSystem = 0;
};

// Reads /proc/`pid`/stat (with `mainThread`, that of its main thread, the one that runs main,
// whose id is the process's); false when the process is gone or the line is not understood.
inline bool ReadProcessStat(pid_t pid, ProcessStat* out, bool mainThread = false) {
  if (pid <= 0) return false;
  const std::string id = std::to_string(pid);
  const std::string path = "/proc/" + id + (mainThread ? "/task/" + id : std::string()) + "/stat";
  // The command's name comes second, in parentheses, and may hold spaces and ')' itself: the
  // fields are those after its last ')'. After the state (3) and the parent (4), fields 5 to 13
  // are skipped: then utime (14) and stime (15), cutime (16) and cstime (17).
  const std::string fields = task_state::StatFieldsAfterName(FileOfProc(path));
  ProcessStat stat;
  int parent = 0;
  if (sscanf(fields.c_str(), " %c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %lld %lld",
             &stat.state, &parent, &stat.user, &stat.system, &stat.childrenUser,
             &stat.childrenSystem) != 6)
    return false;
  stat.parent = static_cast<pid_t>(parent);
  *out = stat;
  return true;
}

// The processor time in a stat line, in seconds: with `reapedChildren`, also that of the children
// the process has waited for.
inline double StatSeconds(const ProcessStat& stat, bool reapedChildren) {
  const long long ticks = static_cast<long long>(stat.user + stat.system) +
                          (reapedChildren ? stat.childrenUser + stat.childrenSystem : 0);
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The processor time that `pid` has used so far (user and system), in seconds; -1 when unknown.
// With `mainThread`, only its main thread's.
// With `reapedChildren`, also that of the children it has waited for, as the rusage of its own
// end counts them: the game starts short-lived helpers of its own (its renderer's question to the
// graphics driver), and a test that compares the two must count them on both sides.
inline double CpuSeconds(pid_t pid, bool mainThread = false, bool reapedChildren = false) {
  ProcessStat stat;
  return ReadProcessStat(pid, &stat, mainThread) ? StatSeconds(stat, reapedChildren) : -1.0;
}

// How long the task whose folder is `task` ("/proc/PID/task/TID", "/proc/thread-self",
// "/proc/PID" for a process's main thread) has run and waited for a processor in all, in ns, as
// the game reads it; false when it cannot be read (a thread gone, a kernel without scheduler
// statistics).
inline bool TaskSchedNs(const std::string& task, long long& ranNs, long long& waitedNs) {
  int64_t ran = 0, waited = 0;
  if (!task_state::TaskRanAndQueuedNs(task, ran, waited)) return false;
  ranNs = ran;
  waitedNs = waited;
  return true;
}

// The ids of the threads of `pid` (none when it is gone).
inline std::vector<pid_t> ThreadsOf(pid_t pid) {
  std::vector<pid_t> tids;
  if (pid <= 0) return tids;
  DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (!dir) return tids;
  while (const dirent* entry = readdir(dir)) {
    const pid_t tid = static_cast<pid_t>(atoi(entry->d_name));
    if (tid > 0) tids.push_back(tid);
  }
  closedir(dir);
  return tids;
}

// Whether the task whose status file (/proc/PID/task/TID/status) reads `status` has ended: dead
// (Z) or being freed (X). Of a process's main thread that tells nothing of its process: a main
// thread that has ended (pthread_exit) while others run on is a zombie until the last ends.
inline bool TaskStatusEnded(const std::string& status) {
  const size_t state = status.find("\nState:");
  if (state == std::string::npos) return false;
  const size_t letter = status.find_first_not_of(" \t", state + 7);
  return letter != std::string::npos && (status[letter] == 'Z' || status[letter] == 'X');
}

// Whether the task whose status file reads `status` is told to die: a SIGKILL pending, which a
// process's exit sends to each of its other threads, and a parent's end to a child that asked
// for it. A SIGKILL ends every thread of its process.
inline bool TaskStatusKilled(const std::string& status) {
  for (const char* field : {"\nShdPnd:", "\nSigPnd:"}) {
    const size_t at = status.find(field);
    if (at == std::string::npos) continue;
    const unsigned long long pending =
        std::strtoull(status.c_str() + at + std::strlen(field), nullptr, 16);
    if ((pending >> (SIGKILL - 1)) & 1) return true;
  }
  return false;
}

// Whether the task whose folder is `task` ("/proc/PID/task/TID", "/proc/thread-self") is on its
// way out: dead and not yet waited for, or told to die. A task gone is not: a thread that has
// ended its own work is gone at once, whatever its process does. Of a process, ask ProcessDying.
inline bool TaskDying(const std::string& task) {
  const std::string status = FileOfProc(task + "/status");
  return TaskStatusEnded(status) || TaskStatusKilled(status);
}

// Whether the process `pid` is on its way out: one of its threads told to die (SIGKILL ends them
// all), or every thread of it ended. A process whose main thread has ended while another of its
// threads runs on is alive: its zombie main thread waits for the others. A process gone is not.
inline bool ProcessDying(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
  bool seen = false, running = false;
  for (pid_t tid : ThreadsOf(pid)) {
    const std::string status = FileOfProc(tasks + std::to_string(tid) + "/status");
    if (status.empty()) continue;  // ended and gone meanwhile
    seen = true;
    if (TaskStatusKilled(status)) return true;
    running = running || !TaskStatusEnded(status);
  }
  return seen && !running;
}

// Calls `each(tid, ranNs, waitedNs)` for every thread of `pid` whose statistics can be read.
template <typename Each>
inline void ForEachThreadSchedStat(pid_t pid, Each each) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
  for (pid_t tid : ThreadsOf(pid)) {
    long long ranNs = 0, waitedNs = 0;
    if (TaskSchedNs(tasks + std::to_string(tid), ranNs, waitedNs)) each(tid, ranNs, waitedNs);
  }
}

// `root` and every live process under it, found by the kernel's lists of each thread's children,
// or, on a kernel without them, by every process's parent; none when `root` is gone. The tests'
// one walk of a tree of processes.
inline std::vector<pid_t> ProcessesUnder(pid_t root) {
  std::vector<pid_t> members;
  if (root <= 0 || access(("/proc/" + std::to_string(root)).c_str(), F_OK) != 0) return members;
  const std::string rootList =
      "/proc/" + std::to_string(root) + "/task/" + std::to_string(root) + "/children";
  const bool lists = access(rootList.c_str(), R_OK) == 0;
  std::map<pid_t, std::vector<pid_t>> byParent;
  if (!lists) {
    if (DIR* proc = opendir("/proc")) {
      while (const dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(atoi(entry->d_name));
        ProcessStat stat;
        if (pid > 0 && ReadProcessStat(pid, &stat)) byParent[stat.parent].push_back(pid);
      }
      closedir(proc);
    }
  }
  std::set<pid_t> seen;
  std::vector<pid_t> under{root};
  while (!under.empty() && members.size() < 4096) {
    const pid_t pid = under.back();
    under.pop_back();
    if (!seen.insert(pid).second) continue;
    members.push_back(pid);
    if (!lists) {
      for (pid_t child : byParent[pid]) under.push_back(child);
      continue;
    }
    for (pid_t tid : ThreadsOf(pid)) {
      const std::string list = FileOfProc("/proc/" + std::to_string(pid) + "/task/" +
                                          std::to_string(tid) + "/children");
      const char* at = list.c_str();
      char* end = nullptr;
      for (long child = strtol(at, &end, 10); end != at; child = strtol(at, &end, 10)) {
        under.push_back(static_cast<pid_t>(child));
        at = end;
      }
    }
  }
  return members;
}

// The processor time that `root` and every live process under it have used, with the children
// each has waited for, in seconds; -1 when `root` is gone. A server that runs helpers of its own
// (Xvfb's keymap compiler, started through a shell) works in them while it waits on them. With
// `busy`, also whether one of them is runnable or waiting on the disk now: on a machine busy
// enough, a process ready to work may wait for a processor longer than the ticks show. With
// `members`, also which processes those are.
inline double CpuSecondsOfTree(pid_t root, bool* busy = nullptr,
                               std::vector<pid_t>* members = nullptr) {
  const std::vector<pid_t> under = ProcessesUnder(root);
  ProcessStat rootStat;
  if (under.empty() || !ReadProcessStat(root, &rootStat)) return -1.0;
  if (busy) *busy = false;
  if (members) members->clear();
  double total = 0;
  for (pid_t pid : under) {
    ProcessStat stat;
    if (!ReadProcessStat(pid, &stat)) continue;
    if (busy && (stat.state == 'R' || stat.state == 'D')) *busy = true;
    if (members) members->push_back(pid);
    total += StatSeconds(stat, true);
  }
  return total;
}

// The time some processes' threads have run, to the nanosecond, gained between one look and the
// next. The ticks of the processor time are 10 ms: a server that starts a short helper now and
// then works a few milliseconds at a time, which the ticks may not show for seconds, nor a look
// every tenth of a second catch runnable. A thread first seen counts from its start; one that
// ended between two looks takes what it did since the last with it.
class ThreadWork {
 public:
  long long GainedNs(const std::vector<pid_t>& pids) {
    std::map<pid_t, long long> now;
    long long gained = 0;
    for (pid_t pid : pids) {
      ForEachThreadSchedStat(pid, [&](pid_t tid, long long ranNs, long long) {
        const auto last = seen_.find(tid);
        // A number used again by a new thread starts below what the old one had reached.
        gained += last != seen_.end() && ranNs >= last->second ? ranNs - last->second : ranNs;
        now[tid] = ranNs;
      });
    }
    seen_ = std::move(now);
    return gained;
  }

 private:
  std::map<pid_t, long long> seen_;
};

// The threads of a process that a bounded wait on it needs to run: its main thread (the one that
// runs main, whose id is the process's), or the threads `tids` where the work waited for is done
// by others. A process given by its id alone is its main thread.
struct PathThreads {
  PathThreads(pid_t id) : pid(id) {}  // NOLINT: a process's id stands for its main thread
  PathThreads(pid_t id, std::vector<pid_t> threads) : pid(id), tids(std::move(threads)) {}
  bool Holds(pid_t tid) const {
    return tids.empty() ? tid == pid : std::find(tids.begin(), tids.end(), tid) != tids.end();
  }

  pid_t pid;
  std::vector<pid_t> tids;
};

// The time some processes have had of their own since this was made, in seconds: the clock's
// time less the longest that one of the threads of their paths (see PathThreads) has waited for a
// processor meanwhile. A busy machine, which keeps a path waiting its turn, stretches it; a path
// that has stopped working (blocked, or asleep for good) does not, nor does any other thread of
// the process, whatever it does: one that waits its turn beside a path that sleeps (at the lowest
// priority, a turn may take seconds) excuses nothing. Neither does one that waits on a server
// that waits its turn (give the server too). Look often enough: a thread that ends takes its
// count with it. No statistics to read counts as no wait.
//
// The kernel credits a thread's wait for a processor when the thread gets one, the whole wait at
// once: a thread kept waiting since before this was made is credited time that was never
// watched. No thread can have waited longer than the time watched, and none is counted so: the
// own time is never less than none.
class OwnTime {
 public:
  explicit OwnTime(std::initializer_list<PathThreads> paths)
      : OwnTime(std::vector<PathThreads>(paths)) {}
  explicit OwnTime(std::vector<PathThreads> paths)
      : paths_(std::move(paths)), start_(MonotonicSeconds()) {
    Look(true);
  }

  double Seconds() {
    const double waited = WaitedSeconds();
    return std::max(0.0, MonotonicSeconds() - start_ - waited);
  }
  // The longest that one of the paths' threads has waited for a processor since this was made.
  double WaitedSeconds() {
    Look(false);
    return std::min(MonotonicSeconds() - start_, static_cast<double>(longestNs_) / 1e9);
  }
  // How long it has watched, by the clock.
  double ClockSeconds() const { return MonotonicSeconds() - start_; }

 private:
  void Look(bool first) {
    for (const PathThreads& path : paths_) {
      ForEachThreadSchedStat(path.pid, [&](pid_t tid, long long, long long waitedNs) {
        if (!path.Holds(tid)) return;
        // A thread first seen after the first look has waited only since it began.
        const auto at = fromNs_.emplace(std::make_pair(path.pid, tid), first ? waitedNs : 0).first;
        longestNs_ = std::max(longestNs_, waitedNs - at->second);
      });
    }
  }

  std::vector<PathThreads> paths_;
  double start_;
  // What each thread of the paths had waited as the count began.
  std::map<std::pair<pid_t, pid_t>, long long> fromNs_;
  long long longestNs_ = 0;
};
