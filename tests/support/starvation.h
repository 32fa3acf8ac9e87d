// A test that waits by the clock on other processes (a game, an X server, a sound card that is a
// pipe) cannot tell from the clock alone a game that is stuck from a machine that keeps the game,
// or the test itself, waiting for a processor: on two cores shared with ten busy loops a game
// gets a sixth of a core, and the waits of its threads and of the server it draws through add up
// along its road in ways no single thread's count shows. The watch here measures it instead: the
// share of the time during which some thread of the test's processes (the test and everything it
// started) was ready to run and waited for a processor, as the kernel counts it. A test's failures
// from a stretch in which that share was high are not a verdict on the game either way: the test
// (or its attempt) is made again, or skipped, saying so, where every try was starved. A failure
// from a run that was not starved is the test's, whatever its cause.
#pragma once
#include <dirent.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/process_time.h"

namespace test_support {

// A stretch of a test counts as starved when, over the worst kStarvedWindowS of it (all of it
// when shorter), its processes had a thread waiting for a processor at least this share of the
// time. Eight processors busy with builds beside the tests (a load of 40 to 70) kept the tests
// between 0.01 and 0.4; two processors shared with ten busy loops put the window tests between
// 0.4 and 0.9, and those that failed there above 0.75.
inline constexpr double kStarvedShare = 0.5;
inline constexpr double kStarvedWindowS = 10.0;
// How often the watch looks: often enough that the threads of short-lived helpers (xdotool) are
// seen, and cheap (a few dozen small files of /proc a look).
inline constexpr int kStarvationLookMs = 200;

// Watches this process and every process under it, from a thread of its own, for as long as it
// lives.
class StarvationWatch {
 public:
  StarvationWatch() : start_(Now()) {
    watch_ = std::thread([this] {
      self_ = static_cast<pid_t>(syscall(SYS_gettid));
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        lock.unlock();
        Look();
        lock.lock();
        if (wake_.wait_for(lock, std::chrono::milliseconds(kStarvationLookMs),
                           [this] { return stop_; }))
          break;
      }
    });
  }
  ~StarvationWatch() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    watch_.join();
  }
  StarvationWatch(const StarvationWatch&) = delete;
  StarvationWatch& operator=(const StarvationWatch&) = delete;

  // The share of the worst `windowS` seconds (all of the time when shorter) during which some
  // thread of the processes waited for a processor, 0 to 1: up to `until` (by Now), or so far.
  double WorstShare(double windowS = kStarvedWindowS, double until = 0) {
    Look();
    std::lock_guard<std::mutex> lock(mutex_);
    const double end = until > 0 ? std::min(until, Now()) : Now();
    double worst = 0, inWindow = 0, all = 0;
    size_t first = 0;
    // The windows that end at each look, from the first whole one on; and the whole.
    for (const LookAt& look : looks_) {
      if (look.at > end) break;
      all += look.starved;
      inWindow += look.starved;
      while (looks_[first].at <= look.at - windowS) inWindow -= looks_[first++].starved;
      if (look.at - start_ >= windowS) worst = std::max(worst, inWindow / windowS);
    }
    const double elapsed = end - start_;
    if (elapsed > 0 && elapsed <= windowS) worst = all / elapsed;
    return std::min(1.0, worst);
  }
  static double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  }
  // The whole share, and how long it has watched, in seconds.
  double Share() {
    Look();
    std::lock_guard<std::mutex> lock(mutex_);
    const double elapsed = Now() - start_;
    return elapsed > 0 ? std::min(1.0, starvedS_ / elapsed) : 0;
  }
  double Seconds() const { return Now() - start_; }

  // One look: what each thread waited since the last look (a thread first seen, since it began;
  // the threads of the first look only start the count). The stretch between two looks counts
  // as starved for as long as the thread that waited longest in it waited.
  void Look() {
    std::lock_guard<std::mutex> look(lookMutex_);
    const double now = Now();
    long long longest = 0;
    std::map<pid_t, long long> seen;
    for (pid_t pid : Tree(getpid())) {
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
    const double starved = std::min(gap, static_cast<double>(longest) / 1e9);
    if (looked_) {
      looks_.push_back({now, starved});
      starvedS_ += starved;
    }
    looked_ = true;
    lastAt_ = now;
  }

 private:
  // The processes under `root`, by the kernel's lists of each thread's children, or, on a kernel
  // without them, by every process's parent.
  static std::vector<pid_t> Tree(pid_t root) {
    std::vector<pid_t> members, under{root};
    const std::string rootList =
        "/proc/" + std::to_string(root) + "/task/" + std::to_string(root) + "/children";
    if (access(rootList.c_str(), R_OK) != 0) {
      CpuSecondsOfTree(root, nullptr, &members);
      return members;
    }
    while (!under.empty() && members.size() < 4096) {
      const pid_t pid = under.back();
      under.pop_back();
      members.push_back(pid);
      const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
      DIR* dir = opendir(tasks.c_str());
      if (!dir) continue;
      while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        FILE* list = fopen((tasks + "/" + entry->d_name + "/children").c_str(), "r");
        if (!list) continue;
        for (int child = 0; fscanf(list, "%d", &child) == 1;)
          under.push_back(static_cast<pid_t>(child));
        fclose(list);
      }
      closedir(dir);
    }
    return members;
  }
  struct LookAt {
    double at, starved;
  };
  const double start_;
  std::mutex lookMutex_;  // one look at a time: the watch's and a caller's
  std::map<pid_t, long long> waited_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool looked_ = false;
  double lastAt_ = 0, starvedS_ = 0;
  std::deque<LookAt> looks_;
  std::atomic<pid_t> self_{0};
  std::thread watch_;
};

// Holds back the results of a test's checks from when it is made to End, while a watch measures
// how starved the test's processes were: End then reports them as they came where the stretch up
// to the first failure was not starved (what fails after it may follow from it, and a run that
// fails for a fault drags on), and where it was, prints them as not judged. Its HasFailure and
// HasFatalFailure stand for GoogleTest's meanwhile (which see none of the results held back).
// Made at the start of a test's body, it judges the whole body, however it returns.
class StarvationJudge {
 public:
  StarvationJudge()
      : watch_(std::make_unique<StarvationWatch>()),
        held_(std::make_unique<Holder>(&results_, &firstFailedAt_, watch_.get())) {}
  // Not ended before: ends, and where the checks failed in a starved stretch, the test is
  // skipped, saying why.
  ~StarvationJudge() {
    const bool open = held_ != nullptr;
    if (End() && open)
      GTEST_MESSAGE_AT_(__FILE__, __LINE__, "", ::testing::TestPartResult::kSkip) << Why();
  }
  StarvationJudge(const StarvationJudge&) = delete;
  StarvationJudge& operator=(const StarvationJudge&) = delete;

  bool HasFailure() const { return Count(false) > 0; }
  bool HasFatalFailure() const { return Count(true) > 0; }

  // Ends the hold; true when the checks failed in a starved stretch, and were not reported.
  // Once ended, the same answer again.
  bool End() {
    if (!held_) return starved_;
    held_.reset();
    const double worst = watch_->WorstShare(kStarvedWindowS, firstFailedAt_);
    const double share = watch_->Share(), seconds = watch_->Seconds();
    watch_.reset();
    starved_ = HasFailure() && worst >= kStarvedShare;
    std::printf("the test's processes waited for a processor %.0f%% of the worst %.1f s%s "
                "(%.0f%% of all %.1f s)%s\n",
                100 * worst, std::min(kStarvedWindowS, seconds),
                firstFailedAt_ > 0 ? " before the first failure" : "", 100 * share, seconds,
                starved_ ? ": starved, its failures are not judged" : "");
    for (int i = 0; i < results_.size(); ++i) {
      const ::testing::TestPartResult& result = results_.GetTestPartResult(i);
      if (starved_ && result.failed()) {
        std::printf("not judged, %s:%d: %s\n", result.file_name() ? result.file_name() : "",
                    result.line_number(), result.message());
        continue;
      }
      GTEST_MESSAGE_AT_(result.file_name(), result.line_number(), result.message(),
                        result.type());
    }
    std::fflush(stdout);
    return starved_;
  }
  std::string Why() const {
    char text[160];
    std::snprintf(text, sizeof text,
                  "the machine kept the test's processes waiting for a processor at least %.0f%% "
                  "of %.0f s: its checks by the clock judge nothing then",
                  100 * kStarvedShare, kStarvedWindowS);
    return text;
  }

 private:
  // GoogleTest's fake reporter, which holds the results, noting when the first failure came
  // and having the watch look then.
  class Holder : public ::testing::ScopedFakeTestPartResultReporter {
   public:
    Holder(::testing::TestPartResultArray* results, std::atomic<double>* firstFailedAt,
           StarvationWatch* watch)
        : ScopedFakeTestPartResultReporter(INTERCEPT_ALL_THREADS, results),
          firstFailedAt_(firstFailedAt),
          watch_(watch) {}
    void ReportTestPartResult(const ::testing::TestPartResult& result) override {
      if (result.failed() && *firstFailedAt_ == 0) {
        // Not from a forked child, where the watch's thread is not and may have held its lock.
        if (getpid() == pid_) watch_->Look();
        double none = 0;
        firstFailedAt_->compare_exchange_strong(none, StarvationWatch::Now());
      }
      ScopedFakeTestPartResultReporter::ReportTestPartResult(result);
    }

   private:
    std::atomic<double>* firstFailedAt_;
    StarvationWatch* watch_;
    const pid_t pid_ = getpid();
  };

  int Count(bool fatal) const {
    int n = 0;
    for (int i = 0; i < results_.size(); ++i) {
      const ::testing::TestPartResult& result = results_.GetTestPartResult(i);
      if (fatal ? result.fatally_failed() : result.failed()) ++n;
    }
    return n;
  }

  std::unique_ptr<StarvationWatch> watch_;
  ::testing::TestPartResultArray results_;
  std::atomic<double> firstFailedAt_{0};
  std::unique_ptr<Holder> held_;
  bool starved_ = false;
};

// Runs `attempt`, a test's steps that wait by the clock, and judges its checks unless it was
// starved (see StarvationJudge); a starved attempt is made again after `between` (which puts back
// what an attempt changed), up to `tries` attempts in all. True when an attempt was judged;
// otherwise the test has been marked skipped, and the caller returns.
template <typename Attempt, typename Between>
bool UnlessStarved(int tries, Attempt attempt, Between between) {
  for (int tried = 1;; ++tried) {
    StarvationJudge judge;
    attempt();
    if (!judge.End()) return true;
    if (tried >= tries) {
      GTEST_MESSAGE_AT_(__FILE__, __LINE__, "", ::testing::TestPartResult::kSkip)
          << judge.Why() << ", " << tries << (tries == 1 ? " time" : " times");
      return false;
    }
    std::printf("starved: the attempt is made again\n");
    between();
  }
}
template <typename Attempt>
bool UnlessStarved(int tries, Attempt attempt) {
  return UnlessStarved(tries, attempt, [] {});
}

}  // namespace test_support
