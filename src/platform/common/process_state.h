// What the kernel tells of a process or one of its threads, from its folder under /proc
// ("/proc/PID", "/proc/self/task/TID"): whether it works, waits its turn for a processor, or
// waits on something else. The ending's watch and the renderer question judge by it whether
// what they wait for is stuck or only slow.
#pragma once
#include <cstdint>
#include <string>

namespace task_state {

// The fields of a stat line after the name ("pid (name) state ppid ..." gives " state ppid ...").
// The name may hold anything, ")" too: the fields follow its last ")". "" when there is none.
std::string StatFieldsAfterName(const std::string& stat);
// The parent of process `pid`, from its stat line, read without allocating; false when it cannot
// be read.
bool ParentOfProcess(long pid, long& parent);

// One task's files, their paths made once: read again and again without allocating, as the
// ending's watch reads the main thread's once a signal has come, when it may need no memory.
class TaskFiles {
 public:
  explicit TaskFiles(const std::string& folder);
  // The task runs or waits in the run queue now.
  bool Runnable() const;
  // How long the task has run and waited for a processor in all, in nanoseconds, from its
  // scheduler statistics (false: not told, a kernel without them). The kernel adds a wait only
  // once the task runs again.
  bool RanAndQueuedNs(int64_t& ranNs, int64_t& queuedNs) const;

 private:
  std::string stat_, schedstat_;
};

// The same, once, for the task whose folder is `folder`.
bool TaskRunnable(const std::string& folder);
bool TaskRanAndQueuedNs(const std::string& folder, int64_t& ranNs, int64_t& queuedNs);

}  // namespace task_state
