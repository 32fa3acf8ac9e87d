// What a test's fork needs so that its child cannot hang. The sanitizers' allocator is not made
// safe across a fork: a lock that another thread held at the fork stays held in the child for
// good, and the child's first allocation (a string, a vector, setenv, freopen, a thread) waits on
// it forever. So a child either allocates nothing before its exec or _exit (its program, its
// arguments and its environment all made before the fork: ExecReady), or, where it must run the
// game's code itself, is forked by a process that runs on one thread alone (AloneToFork).
#pragma once
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace test_support {

// How many threads this process runs, as /proc/self/task lists them (-1 when it cannot be read).
inline int ThreadsOfThisProcess() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  int threads = 0;
  while (const dirent* entry = readdir(tasks))
    if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9') ++threads;
  closedir(tasks);
  return threads;
}

// The names of this process's threads but the calling one (their /proc comm), for words.
inline std::string OtherThreadsOfThisProcess() {
  std::string names;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return names;
  const std::string self = std::to_string(gettid());
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9' || self == entry->d_name) continue;
    std::string comm;
    const std::string path = "/proc/self/task/" + std::string(entry->d_name) + "/comm";
    if (FILE* file = std::fopen(path.c_str(), "r")) {
      char line[64] = {};
      if (std::fgets(line, sizeof line, file)) comm = line;
      std::fclose(file);
    }
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    names += (names.empty() ? "" : ", ") + comm;
  }
  closedir(tasks);
  return names;
}

// Success when this process runs on its one thread alone, so that a child it forks now, which
// runs `child` (the game's code, a thread of its own: it allocates), finds no lock of the
// allocator held; otherwise a failure that says how many threads there are and why it matters.
// A thread just joined may still be listed for a moment as the kernel ends it (it runs no code of
// the process then): its going is waited for, two seconds by the clock at most.
inline testing::AssertionResult AloneToFork(const char* child) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int threads = ThreadsOfThisProcess();
  while (threads != 1 && std::chrono::steady_clock::now() < until) {
    usleep(1000);
    threads = ThreadsOfThisProcess();
  }
  if (threads == 1) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "the test's process runs " << threads << " threads (/proc/self/task; besides this one: "
         << OtherThreadsOfThisProcess() << ") where it forks a child that " << child
         << ": it must run on one thread alone (the sanitizers' allocator is not safe across a "
         << "fork, and another thread may hold it at the fork, for good in the child); an earlier "
         << "test or this one left a thread running";
}

// Whether every thread of this process but the calling one sleeps (state S in its
// /proc/self/task/TID/stat: waiting on a lock, a condition or a clock), in two looks a millisecond
// apart.
inline bool OthersAsleep() {
  for (int look = 0; look < 2; ++look) {
    if (look > 0) usleep(1000);
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return false;
    const std::string self = std::to_string(gettid());
    bool asleep = true;
    while (const dirent* entry = readdir(tasks)) {
      if (entry->d_name[0] < '0' || entry->d_name[0] > '9' || self == entry->d_name) continue;
      const std::string path = "/proc/self/task/" + std::string(entry->d_name) + "/stat";
      char line[512] = {};
      if (FILE* file = std::fopen(path.c_str(), "r")) {
        const size_t got = std::fread(line, 1, sizeof line - 1, file);
        std::fclose(file);
        line[got] = '\0';
      }
      // The state follows the command's closing bracket; a thread gone meanwhile runs no code.
      const char* end = std::strrchr(line, ')');
      if (end && end[1] == ' ' && end[2] != 'S') asleep = false;
    }
    closedir(tasks);
    if (!asleep) return false;
  }
  return true;
}

// For a child that runs `child` (the game's code: it allocates), forked beside a thread the test
// keeps on purpose (the game's saver, whose saves it lets run in the background): success once
// every other thread sleeps, waited for ten seconds by the clock at most. A sleeping thread is
// not within the allocator, and none of them wakes before the fork but by what this one does.
inline testing::AssertionResult OthersAsleepToFork(const char* child) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!OthersAsleep())
    if (std::chrono::steady_clock::now() >= until)
      return testing::AssertionFailure()
             << "the test's other threads (" << OtherThreadsOfThisProcess()
             << ") did not all sleep within ten seconds, where it forks a child that " << child
             << ": one of them may hold the sanitizers' allocator at the fork, for good in the "
             << "child";
  return testing::AssertionSuccess();
}

// Forks a child that runs `child` (the game's code: it allocates) when this process runs on one
// thread alone, as fork does; otherwise fails the test with AloneToFork's words, forks nothing
// and returns -1.
inline pid_t ForkAlone(const char* child) {
  const testing::AssertionResult alone = AloneToFork(child);
  if (!alone) {
    ADD_FAILURE() << alone.message();
    return -1;
  }
  std::fflush(nullptr);
  return fork();
}

// This process's environment with `changes` (NAME=value each, later ones winning, as putenv would
// set them one after the other) and without the variables named in `removed`.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes,
                                                const std::vector<std::string>& removed = {}) {
  std::vector<std::string> all;
  const auto nameOf = [](const std::string& pair) { return pair.substr(0, pair.find('=')); };
  const auto place = [&](const std::string& pair) {
    const std::string name = nameOf(pair);
    for (std::string& had : all)
      if (nameOf(had) == name) {
        had = pair;
        return;
      }
    all.push_back(pair);
  };
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string pair = *entry;
    bool gone = false;
    for (const std::string& name : removed) gone = gone || nameOf(pair) == name;
    if (!gone) place(pair);
  }
  for (const std::string& pair : changes) place(pair);
  return all;
}

// A program to run in a forked child, with its arguments (the first is what it is called, its
// argv[0]) and its whole environment, made before the fork: in the child, after whatever system
// calls set it up (descriptors, a user, limits), Exec runs it without allocating.
class ExecReady {
 public:
  ExecReady(std::string program, std::vector<std::string> args,
            std::vector<std::string> environment)
      : program_(std::move(program)), args_(std::move(args)), environment_(std::move(environment)) {
    for (std::string& arg : args_) argv_.push_back(arg.data());
    argv_.push_back(nullptr);
    for (std::string& pair : environment_) envp_.push_back(pair.data());
    envp_.push_back(nullptr);
  }
  ExecReady(const ExecReady&) = delete;
  ExecReady& operator=(const ExecReady&) = delete;

  // In the child: runs the program; when it cannot be run, says so on the standard error and
  // ends the child with `failed`.
  [[noreturn]] void Exec(int failed) const {
    execve(program_.c_str(), argv_.data(), envp_.data());
    static const char kCould[] = "could not run ";
    (void)!write(STDERR_FILENO, kCould, sizeof kCould - 1);
    (void)!write(STDERR_FILENO, program_.data(), program_.size());
    (void)!write(STDERR_FILENO, "\n", 1);
    _exit(failed);
  }

 private:
  std::string program_;
  std::vector<std::string> args_, environment_;
  std::vector<char*> argv_, envp_;
};

}  // namespace test_support
