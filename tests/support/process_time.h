// The processor time a child process has used: what a test that waits on a game judges by,
// besides the clock, so that a busy machine stretches its waits instead of failing them.
#pragma once
#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
  FILE* stat = fopen(path.c_str(), "r");
  if (!stat) return false;
  char text[1024] = {};
  const size_t size = fread(text, 1, sizeof text - 1, stat);
  fclose(stat);
  text[size] = 0;
  // The command's name comes second, in parentheses, and may hold spaces and ')' itself: the
  // fields are counted after its last ')'. After the state (3) and the parent (4), fields 5 to 13
  // are skipped: then utime (14) and stime (15), cutime (16) and cstime (17).
  const char* field = strrchr(text, ')');
  ProcessStat fields;
  int parent = 0;
  if (!field ||
      sscanf(field + 1, " %c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %lld %lld",
             &fields.state, &parent, &fields.user, &fields.system, &fields.childrenUser,
             &fields.childrenSystem) != 6)
    return false;
  fields.parent = static_cast<pid_t>(parent);
  *out = fields;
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

// How long a thread has run and waited for a processor in all, in ns, from its `schedstat` file
// (e.g. /proc/<pid>/task/<tid>/schedstat); false when it cannot be read (a thread gone, a kernel
// without scheduler statistics).
inline bool SchedStatNs(const std::string& schedstat, long long& ranNs, long long& waitedNs) {
  FILE* file = fopen(schedstat.c_str(), "r");
  if (!file) return false;
  const bool read = fscanf(file, "%lld %lld", &ranNs, &waitedNs) == 2;
  fclose(file);
  return read;
}

inline bool QueueWaitNs(const std::string& schedstat, long long& waitedNs) {
  long long ranNs = 0;
  return SchedStatNs(schedstat, ranNs, waitedNs);
}

// Calls `each(tid, ranNs, waitedNs)` for every thread of `pid` whose statistics can be read.
template <typename Each>
inline void ForEachThreadSchedStat(pid_t pid, Each each) {
  if (pid <= 0) return;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const pid_t tid = static_cast<pid_t>(atoi(entry->d_name));
    long long ranNs = 0, waitedNs = 0;
    if (tid > 0 && SchedStatNs(tasks + "/" + entry->d_name + "/schedstat", ranNs, waitedNs))
      each(tid, ranNs, waitedNs);
  }
  closedir(dir);
}

// The processor time that `root` and every live process under it have used, with the children
// each has waited for, in seconds; -1 when `root` is gone. A server that runs helpers of its own
// (Xvfb's keymap compiler, started through a shell) works in them while it waits on them. With
// `busy`, also whether one of them is runnable or waiting on the disk now: on a machine busy
// enough, a process ready to work may wait for a processor longer than the ticks show. With
// `members`, also which processes those are.
inline double CpuSecondsOfTree(pid_t root, bool* busy = nullptr,
                               std::vector<pid_t>* members = nullptr) {
  std::map<pid_t, std::vector<pid_t>> children;
  std::map<pid_t, ProcessStat> stats;
  if (DIR* proc = opendir("/proc")) {
    while (const dirent* entry = readdir(proc)) {
      const pid_t pid = static_cast<pid_t>(atoi(entry->d_name));
      ProcessStat stat;
      if (pid > 0 && ReadProcessStat(pid, &stat)) {
        children[stat.parent].push_back(pid);
        stats[pid] = stat;
      }
    }
    closedir(proc);
  }
  if (stats.count(root) == 0) return -1.0;
  if (busy) *busy = false;
  if (members) members->clear();
  double total = 0;
  std::vector<pid_t> under{root};
  while (!under.empty()) {
    const pid_t pid = under.back();
    under.pop_back();
    const ProcessStat& stat = stats[pid];
    if (busy && (stat.state == 'R' || stat.state == 'D')) *busy = true;
    if (members) members->push_back(pid);
    total += StatSeconds(stat, true);
    for (pid_t child : children[pid]) under.push_back(child);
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

// The time some processes have had of their own since this was made, in seconds: the clock's
// time less the longest that any one of their threads has waited for a processor meanwhile. A
// busy machine, which keeps a game waiting its turn, stretches it; a game that has stopped
// working (blocked, or asleep for good) does not, and neither does one that waits on a server
// that waits its turn (give the server too). Look often enough: a thread that ends takes its
// count with it. No statistics to read counts as no wait.
//
// The kernel credits a thread's wait for a processor when the thread gets one, the whole wait at
// once: a thread kept waiting since before this was made (one at the lowest priority beside busy
// ones waits seconds between its turns) is credited time that was never watched. No thread can
// have waited longer than the time watched, and none is counted so: the own time is never less
// than none.
class OwnTime {
 public:
  explicit OwnTime(std::initializer_list<pid_t> pids) : pids_(pids), start_(Now()) { Look(true); }

  double Seconds() {
    const double waited = WaitedSeconds();
    return std::max(0.0, Now() - start_ - waited);
  }
  // The longest that any one of the threads has waited for a processor since this was made.
  double WaitedSeconds() {
    Look(false);
    return std::min(Now() - start_, static_cast<double>(longestNs_) / 1e9);
  }

 private:
  static double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  }
  void Look(bool first) {
    for (pid_t pid : pids_) {
      ForEachThreadSchedStat(pid, [&](pid_t tid, long long, long long waitedNs) {
        // A thread made after the first look has waited only since.
        const auto [at, added] = firstNs_.emplace(std::make_pair(pid, tid), first ? waitedNs : 0);
        longestNs_ = std::max(longestNs_, waitedNs - at->second);
      });
    }
  }

  std::vector<pid_t> pids_;
  double start_;
  std::map<std::pair<pid_t, pid_t>, long long> firstNs_;
  long long longestNs_ = 0;
};
