// The processor time a child process has used: what a test that waits on a game judges by,
// besides the clock, so that a busy machine stretches its waits instead of failing them.
#pragma once
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The processor time that `pid` has used so far (user and system), in seconds; -1 when unknown.
// With `mainThread`, only its main thread's (the one that runs main, whose id is the process's).
// With `reapedChildren`, also that of the children it has waited for, as the rusage of its own
// end counts them: the game starts short-lived helpers of its own (its renderer's question to the
// graphics driver), and a test that compares the two must count them on both sides.
inline double CpuSeconds(pid_t pid, bool mainThread = false, bool reapedChildren = false) {
  const std::string id = std::to_string(pid);
  const std::string path = "/proc/" + id + (mainThread ? "/task/" + id : std::string()) + "/stat";
  FILE* stat = pid > 0 ? fopen(path.c_str(), "r") : nullptr;
  if (!stat) return -1.0;
  char text[1024] = {};
  const size_t size = fread(text, 1, sizeof text - 1, stat);
  fclose(stat);
  text[size] = 0;
  // The command's name, in parentheses, may hold spaces: the fields are counted after it.
  const char* field = strrchr(text, ')');
  unsigned long long user = 0, system = 0;
  long long childrenUser = 0, childrenSystem = 0;
  // Fields 3 to 13 are skipped: then utime (14) and stime (15), cutime (16) and cstime (17), in
  // clock ticks.
  if (!field || sscanf(field + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %lld %lld",
                       &user, &system, &childrenUser, &childrenSystem) != 4)
    return -1.0;
  const long long ticks = static_cast<long long>(user + system) +
                          (reapedChildren ? childrenUser + childrenSystem : 0);
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The processor time that `root` and every live process under it have used, with the children
// each has waited for, in seconds; -1 when `root` is gone. A server that runs helpers of its own
// (Xvfb's keymap compiler, started through a shell) works in them while it waits on them. With
// `busy`, also whether one of them is runnable or waiting on the disk now: on a machine busy
// enough, a process ready to work may wait for a processor longer than the ticks show.
inline double CpuSecondsOfTree(pid_t root, bool* busy = nullptr) {
  std::map<pid_t, std::vector<pid_t>> children;
  std::map<pid_t, char> states;
  if (DIR* proc = opendir("/proc")) {
    while (const dirent* entry = readdir(proc)) {
      const pid_t pid = static_cast<pid_t>(atoi(entry->d_name));
      if (pid <= 0) continue;
      FILE* stat = fopen(("/proc/" + std::string(entry->d_name) + "/stat").c_str(), "r");
      if (!stat) continue;
      char text[1024] = {};
      const size_t size = fread(text, 1, sizeof text - 1, stat);
      fclose(stat);
      text[size] = 0;
      const char* field = strrchr(text, ')');
      char state = 0;
      int parent = 0;
      if (field && sscanf(field + 1, " %c %d", &state, &parent) == 2) {
        children[parent].push_back(pid);
        states[pid] = state;
      }
    }
    closedir(proc);
  }
  double total = CpuSeconds(root, false, true);
  if (total < 0) return -1.0;
  if (busy) *busy = false;
  std::vector<pid_t> under = children[root];
  under.push_back(root);
  while (!under.empty()) {
    const pid_t pid = under.back();
    under.pop_back();
    if (busy && (states[pid] == 'R' || states[pid] == 'D')) *busy = true;
    if (pid == root) continue;
    const double cpu = CpuSeconds(pid, false, true);
    if (cpu > 0) total += cpu;
    for (pid_t child : children[pid]) under.push_back(child);
  }
  return total;
}
