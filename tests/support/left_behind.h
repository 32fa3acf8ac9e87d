// What the processes a test started leave behind them: a game that ends must take with it every
// process it started, a helper that made a session of its own (setsid) and closed every
// descriptor too. This process is made the one that takes in the orphans of the processes under
// it (PR_SET_CHILD_SUBREAPER), so that whatever the game started stays under it, found by the
// walk of its tree of processes, however far from the game it has moved.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/process_time.h"
#include "support/processor_waits.h"

namespace test_support {

// The command line of process `pid`, its arguments separated by spaces ("" when it is gone or
// has none). A main thread that has ended has none to show: the process's other threads show it.
inline std::string CommandLine(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::string line = FileOfProc(proc + "/cmdline");
  for (pid_t tid : ThreadsOf(pid)) {
    if (!line.empty()) break;
    line = FileOfProc(proc + "/task/" + std::to_string(tid) + "/cmdline");
  }
  std::replace(line.begin(), line.end(), '\0', ' ');
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// Made before a test starts its processes, checked once they have ended (Check, or at its end):
// every process under this one that was not there when it was made is a failure of the test,
// named by its id and command line, and is killed and waited for, so that nothing lingers. Those
// that are on their way out are waited for first (a helper the game's end sends a signal needs a
// turn of a processor to die), and one that was killed and has not had that turn yet is no
// failure.
class LeftBehind {
 public:
  // The most the clock may run while the processes left are waited for, and again once they are
  // killed: a process that a signal ends needs a turn of a processor to go, which a machine as
  // busy as ten loops on two processors gives within a second.
  static constexpr double kLeftWaitS = 20;

  LeftBehind() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    for (pid_t pid : ProcessesUnder(getpid())) before_.insert(pid);
  }
  ~LeftBehind() { Check(); }
  LeftBehind(const LeftBehind&) = delete;
  LeftBehind& operator=(const LeftBehind&) = delete;

  // The processes left now, each told as a failure (`after` says after what), killed and waited
  // for; their ids.
  std::vector<pid_t> Check(const std::string& after = "the test") {
    std::vector<pid_t> left = New();
    if (left.empty()) return left;
    // Each gets the time to end that the game's own helpers need, counted in its main thread's
    // own time and its processor time, and by the clock at most kLeftWaitS.
    Deadline grace(std::vector<PathThreads>(left.begin(), left.end()), 2, 1, kLeftWaitS);
    while (!left.empty() && !grace.Over()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Reap(left);
      left = New();
    }
    std::vector<pid_t> told;
    for (pid_t pid : left) {
      ProcessStat stat;
      if (!ReadProcessStat(pid, &stat) || ProcessDying(pid)) continue;
      told.push_back(pid);
      ADD_FAILURE() << after << " left process " << pid << " (" << CommandLine(pid)
                    << ") behind: it did not end with the processes that started it (waited for: "
                    << grace.Told() << ")";
    }
    for (pid_t pid : left) kill(pid, SIGKILL);
    // Killed, each is gone within its next turn; by the clock at most kLeftWaitS.
    const double killedAt = MonotonicSeconds();
    while (!left.empty() && MonotonicSeconds() - killedAt < kLeftWaitS) {
      Reap(left);
      left = New();
      for (pid_t pid : left) kill(pid, SIGKILL);
      if (!left.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return told;
  }

 private:
  // The processes under this one now that were not there when this was made, but the dead that
  // were its own children (waited for here).
  std::vector<pid_t> New() {
    std::vector<pid_t> found;
    for (pid_t pid : ProcessesUnder(getpid()))
      if (pid != getpid() && before_.count(pid) == 0) found.push_back(pid);
    return found;
  }
  // Waits for those of `pids` that are children of this process and have ended.
  static void Reap(const std::vector<pid_t>& pids) {
    for (pid_t pid : pids) waitpid(pid, nullptr, WNOHANG);
  }
  std::set<pid_t> before_;
};

}  // namespace test_support
