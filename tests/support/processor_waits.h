// How long a test's processes (the test and everything it started: a game, an X server, a
// helper) waited for a processor, as the kernel counts it: a test that waits on other processes
// bounds its waits in their own time and their processor time (support/process_time.h), and this
// tells whoever reads its log how busy the machine kept it meanwhile. It judges nothing: a check
// that fails, fails whatever the share.
#pragma once
#include <dirent.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/process_time.h"

namespace test_support {

// The stretch whose worst share is told, besides the whole: on two cores shared with ten busy
// loops the window tests' processes waited for a processor between 40 and 90 % of their worst
// ten seconds; eight cores busy with builds beside the tests kept them under 40 %.
inline constexpr double kProcessorWaitWindowS = 10.0;
// How often the watch looks: often enough that the threads of short-lived helpers (xdotool) are
// seen, and cheap (a few dozen small files of /proc a look).
inline constexpr int kProcessorWaitLookMs = 200;

// Watches this process and every process under it, from a thread of its own, for as long as it
// lives. Its thread allocates only within a look, and a fork waits for the look to end (see
// ForkWaitsForLooks): a child forked beside it, which may allocate before its exec (a game's
// helper, a test's own child), never finds the allocator held by the watch.
class ProcessorWaitWatch {
 public:
  ProcessorWaitWatch() : start_(Now()) {
    ForkWaitsForLooks(this, true);
    watch_ = std::thread([this] {
      self_ = static_cast<pid_t>(syscall(SYS_gettid));
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        lock.unlock();
        Look();
        lock.lock();
        if (wake_.wait_for(lock, std::chrono::milliseconds(kProcessorWaitLookMs),
                           [this] { return stop_; }))
          break;
      }
    });
  }
  ~ProcessorWaitWatch() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    watch_.join();
    ForkWaitsForLooks(this, false);
  }
  ProcessorWaitWatch(const ProcessorWaitWatch&) = delete;
  ProcessorWaitWatch& operator=(const ProcessorWaitWatch&) = delete;

  // The share of the worst `windowS` seconds (all of the time when shorter) during which some
  // thread of the processes waited for a processor, 0 to 1, so far.
  double WorstShare(double windowS = kProcessorWaitWindowS) {
    Look();
    std::lock_guard<std::mutex> lock(mutex_);
    const double end = Now();
    double worst = 0, inWindow = 0, all = 0;
    size_t first = 0;
    // The windows that end at each look, from the first whole one on; and the whole.
    for (const LookAt& look : looks_) {
      all += look.waited;
      inWindow += look.waited;
      while (looks_[first].at <= look.at - windowS) inWindow -= looks_[first++].waited;
      if (look.at - start_ >= windowS) worst = std::max(worst, inWindow / windowS);
    }
    const double elapsed = end - start_;
    if (elapsed > 0 && elapsed <= windowS) worst = all / elapsed;
    return std::min(1.0, worst);
  }
  static double Now() { return MonotonicSeconds(); }
  // The whole share, and how long it has watched, in seconds.
  double Share() {
    Look();
    std::lock_guard<std::mutex> lock(mutex_);
    const double elapsed = Now() - start_;
    return elapsed > 0 ? std::min(1.0, waitedS_ / elapsed) : 0;
  }
  double Seconds() const { return Now() - start_; }

  // One look: what each thread waited since the last look (a thread first seen, since it began;
  // the threads of the first look only start the count). The stretch between two looks counts
  // as waited for as long as the thread that waited longest in it waited.
  void Look() {
    std::lock_guard<std::mutex> look(lookMutex_);
    const double now = Now();
    long long longest = 0;
    std::map<pid_t, long long> seen;
    for (pid_t pid : ProcessesUnder(getpid())) {
      ForEachThreadSchedStat(pid, [&](pid_t tid, long long, long long waitedNs) {
        if (tid == self_) return;
        const auto last = waited_.find(tid);
        const long long gained = last != waited_.end() && waitedNs >= last->second
                                     ? waitedNs - last->second
                                     : waitedNs;
        if (looked_) longest = std::max(longest, gained);
        seen[tid] = waitedNs;
      });
    }
    waited_ = std::move(seen);
    std::lock_guard<std::mutex> lock(mutex_);
    const double gap = looked_ ? now - lastAt_ : 0;
    const double waited = std::min(gap, static_cast<double>(longest) / 1e9);
    if (looked_) {
      looks_.push_back({now, waited});
      waitedS_ += waited;
    }
    looked_ = true;
    lastAt_ = now;
  }

 private:
  struct LookAt {
    double at, waited;
  };
  // Adds (`live`) or takes away a watch from those whose looks a fork waits for: before the fork,
  // each live watch's look lock is taken, and given back in both processes after it (by the
  // forking thread, which allocates nothing in the child for it). The sanitizers' allocator is
  // not made safe across a fork: a lock it held at the fork stays held in the child for good.
  static void ForkWaitsForLooks(ProcessorWaitWatch* watch, bool live) {
    static std::mutex watchesMutex;
    static std::vector<ProcessorWaitWatch*> watches;
    static std::once_flag registered;
    struct Hold {
      static void Before() {
        watchesMutex.lock();
        for (ProcessorWaitWatch* w : watches) w->lookMutex_.lock();
      }
      static void After() {
        for (ProcessorWaitWatch* w : watches) w->lookMutex_.unlock();
        watchesMutex.unlock();
      }
    };
    std::call_once(registered, [] { pthread_atfork(Hold::Before, Hold::After, Hold::After); });
    std::lock_guard<std::mutex> lock(watchesMutex);
    if (live)
      watches.push_back(watch);
    else
      watches.erase(std::remove(watches.begin(), watches.end(), watch), watches.end());
  }
  const double start_;
  std::mutex lookMutex_;  // one look at a time: the watch's and a caller's
  std::map<pid_t, long long> waited_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool looked_ = false;
  double lastAt_ = 0, waitedS_ = 0;
  std::deque<LookAt> looks_;
  std::atomic<pid_t> self_{0};
  std::thread watch_;
};

// A bound on a wait on some processes, in what load does not change: over once the threads of
// their paths (see PathThreads: the main thread of a process given by its id) have had
// `ownSeconds` of their own time since it was made (the clock less the longest that one of them
// waited for a processor meanwhile: a path that has stopped working, blocked or asleep for good,
// has all of the clock's, whatever the process's other threads wait for), or the processes have
// used `cpuSeconds` of processor time (a process that spins burns it as fast as it is given a
// processor: the turns it waited for are no excuse); and in any case once `clockSeconds` have
// passed by the clock, a cap that the work waited for meets with room on a machine as busy as
// ten busy loops on two processors, so that a wait that cannot end is told by the test's own
// words before its runner's time is up. Look often enough (Over, WaitedSeconds): a thread that
// ends takes its count with it.
class Deadline {
 public:
  Deadline(std::initializer_list<PathThreads> paths, double ownSeconds, double cpuSeconds,
           double clockSeconds)
      : Deadline(std::vector<PathThreads>(paths), ownSeconds, cpuSeconds, clockSeconds) {}
  Deadline(const std::vector<PathThreads>& paths, double ownSeconds, double cpuSeconds,
           double clockSeconds)
      : own_(paths),
        ownSeconds_(ownSeconds),
        cpuSeconds_(cpuSeconds),
        clockSeconds_(clockSeconds) {
    for (const PathThreads& path : paths) pids_.push_back(path.pid);
    cpu_ = Cpu();
  }
  bool Over() {
    return own_.Seconds() >= ownSeconds_ || Cpu() - cpu_ >= cpuSeconds_ ||
           own_.ClockSeconds() >= clockSeconds_;
  }
  // How long the paths' threads have waited for a processor since it was made: the longest any
  // one of them waited (what several waited side by side is not added up), at most the time
  // since it was made.
  double WaitedSeconds() { return own_.WaitedSeconds(); }
  // What it has counted so far, for a test's words: the clock, the waits, the processor time.
  std::string Told() {
    const double waited = own_.WaitedSeconds(), clock = own_.ClockSeconds();
    char text[200];
    std::snprintf(text, sizeof text,
                  "%.1f s by the clock (its cap %.0f s), %.1f s of it waiting for a processor, "
                  "%.1f s of processor time used",
                  clock, clockSeconds_, waited, Cpu() - cpu_);
    return text;
  }

 private:
  // The processor time the processes have used, with the children they have waited for; a
  // process gone counts none.
  double Cpu() const {
    double all = 0;
    for (pid_t pid : pids_) all += std::max(0.0, CpuSeconds(pid, false, true));
    return all;
  }

  std::vector<pid_t> pids_;
  OwnTime own_;
  double ownSeconds_, cpuSeconds_, clockSeconds_, cpu_ = 0;
};

// Prints, at End or at its end, what share of the time the test's processes waited for a
// processor: the worst kProcessorWaitWindowS seconds and the whole. A report, never a verdict: a
// test's checks count whatever the load, and its waits are bounded in what load does not change
// (the processor time a spinning game burns, the clock less what the processes waited for a
// processor); the share tells whoever reads a log how busy the machine kept the test.
class ProcessorWaitReport {
 public:
  ProcessorWaitReport() : watch_(std::make_unique<ProcessorWaitWatch>()) {}
  ~ProcessorWaitReport() { End(); }
  ProcessorWaitReport(const ProcessorWaitReport&) = delete;
  ProcessorWaitReport& operator=(const ProcessorWaitReport&) = delete;

  // Prints the shares and stops watching; once ended, nothing more.
  void End() {
    if (!watch_) return;
    const double worst = watch_->WorstShare(), share = watch_->Share();
    const double seconds = watch_->Seconds();
    watch_.reset();
    std::printf("the test's processes waited for a processor %.0f%% of the worst %.1f s "
                "(%.0f%% of all %.1f s)\n",
                100 * worst, std::min(kProcessorWaitWindowS, seconds), 100 * share, seconds);
    std::fflush(stdout);
  }

 private:
  std::unique_ptr<ProcessorWaitWatch> watch_;
};

}  // namespace test_support
