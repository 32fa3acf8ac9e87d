// The question whether OpenGL draws on the processor, asked of an X server's Mesa by the game's
// helper before the game picks its renderer, on a machine so busy that the question waits long
// for its turn on a processor: the answer still counts. The busy machine is made small: the
// question's process on one processor beside many busy threads, so that it gets a few hundredths
// of that processor, until the helper has waited for a processor longer than the game lets it
// work without answering. What ends the busy threads is that wait, read from the kernel's own
// account of the helper, not the clock: however busy the machine is besides, the helper has
// waited that long, and then has the rest of the game's bound to answer in. The machine is taken
// to have a graphics device (a folder of the test's own stands for /dev), or nothing would be
// asked.
//
// A question given up is judged by what the game may have seen of its helper at most: the
// question's whole time less the helper's wait for a processor, as last read before it ended. A
// busy machine may keep the watch from reading it often; the wait only grows, so a late reading
// can only make that bound larger, never take a question given up by the rules for one given up
// before its time.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "support/build_facts.h"
#include "platform/video/window/renderer_question.h"
#include "support/process_time.h"
#include "support/virtual_display.h"
#include "x_desktop.h"

namespace {

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// How long the helper is kept waiting for a processor: longer than the second of its own time
// that the game lets it have without answering, so that a game that took the clock's time for
// the helper's own would give up. By how many threads: the helper gets one share of the
// processor among them, some tens of milliseconds of the hundreds it needs in that time. Then it
// may run on any processor of the test's, to answer within the game's bound by the clock however
// busy the machine is besides.
constexpr double kGameLetsItHaveS = 1.0;
constexpr double kHelperWaitS = 1.2;
constexpr int kBusyThreads = 30;
// The watch ends anyway once no helper has come for this long (the asking went wrong).
constexpr double kNoHelperS = 60.0;
// How often the watch reads the helper's wait.
constexpr int kLookUs = 2000;

// The game's bound on the whole question, by the clock: a question given up after it (less a
// look's time) was given up by the rules, however busy the machine.
constexpr double kGameWaitsAtMostS = 5.9;
// How often the same question is asked again where the machine was too busy to show anything.
constexpr int kTries = 3;

// Exit statuses of the asking process.
enum Told {
  kOnTheProcessor = 0,
  kNoWindow = 2,
  kNotOnTheProcessor = 3,  // a wrong answer, or the question given up before its time
  kNotKeptWaiting = 4,     // the right answer, from a helper that did not wait long
  kTooBusy = 5,            // given up by the rules: the X server kept it waiting, or the clock
};

// Shared between the asking process, the busy one and the watch: the helper's wait for a
// processor since it began, as last read (read by the asker once the watch has ended), and
// whether the busy threads are to end.
struct Watched {
  double waited = 0;
  std::atomic<bool> done{false};
};

// The question's helper among the children of `parent` (by the name the kernel keeps, cut to 15
// characters); 0 while there is none. The kernel lists the children of the parent's main thread,
// which asks; a kernel without that list has every process looked at.
pid_t HelperOf(pid_t parent) {
  const std::string name = std::string(platform_internal::kRendererQuestionHelper).substr(0, 15);
  const auto isHelper = [&name](pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string command;
    return std::getline(comm, command) && command == name;
  };
  const std::string self = "/proc/" + std::to_string(parent);
  std::ifstream children(self + "/task/" + std::to_string(parent) + "/children");
  if (children) {
    for (pid_t child = 0; children >> child;)
      if (isHelper(child)) return child;
    return 0;
  }
  pid_t found = 0;
  if (DIR* proc = opendir("/proc")) {
    while (const dirent* entry = readdir(proc)) {
      const pid_t pid = static_cast<pid_t>(atoi(entry->d_name));
      ProcessStat stat;
      if (pid > 0 && ReadProcessStat(pid, &stat) && stat.parent == parent && isHelper(pid)) {
        found = pid;
        break;
      }
    }
    closedir(proc);
  }
  return found;
}

// Keeps the processor `one` busy with kBusyThreads threads, from a process of its own (its id),
// until the watch or the asker says done. The busy threads stay in the asker's session: where the
// kernel schedules a session's processes as one group, the helper then gets its share of the
// processor among them, not the group's share beside them.
pid_t KeepBusy(const cpu_set_t& one, Watched* watched) {
  const pid_t busy = fork();
  if (busy != 0) return busy;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  std::vector<std::thread> threads;
  for (int i = 0; i < kBusyThreads; ++i)
    threads.emplace_back([watched, &one] {
      sched_setaffinity(0, sizeof one, &one);
      while (!watched->done.load(std::memory_order_relaxed)) {
      }
    });
  for (std::thread& t : threads) t.join();
  _exit(0);
}

// Watches the helper that `asker` starts, from a process of its own (its id) in a session of its
// own, on the processors `allowed` but `one` where there are others: the busy threads neither
// share its processor nor, where the kernel schedules a session's processes as one group, that
// group's share, so that it reads the helper often however busy the machine is. Once the helper
// has waited kHelperWaitS for a processor, the busy threads end and the helper may run on the
// processors `allowed`; the watch reads its wait on until it has ended.
pid_t Watch(const cpu_set_t& one, const cpu_set_t& allowed, pid_t asker, Watched* watched) {
  const pid_t watch = fork();
  if (watch != 0) return watch;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  setsid();
  cpu_set_t others = allowed;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &one)) CPU_CLR(cpu, &others);
  sched_setaffinity(0, sizeof others, CPU_COUNT(&others) > 0 ? &others : &one);
  const double start = Now();
  pid_t helper = 0;
  for (;;) {
    usleep(kLookUs);
    if (!helper) {
      helper = HelperOf(asker);
      if (!helper && (watched->done || Now() - start > kNoHelperS)) break;
      if (!helper) continue;
    }
    long long ranNs = 0, waitedNs = 0;
    if (!TaskSchedNs("/proc/" + std::to_string(helper), ranNs, waitedNs))
      break;  // it has ended
    watched->waited = static_cast<double>(waitedNs) / 1e9;
    if (!watched->done && watched->waited >= kHelperWaitS) {
      sched_setaffinity(helper, sizeof allowed, &allowed);
      watched->done = true;
    }
  }
  watched->done = true;
  _exit(0);
}

// Asks in a window of its own on the display `name`, on the processor `one` alone, kept busy
// from when the window is made.
[[noreturn]] void Ask(const std::string& name, const cpu_set_t& one, const cpu_set_t& allowed) {
  setenv("DISPLAY", name.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  SDL_Window* window = SDL_Init(SDL_INIT_VIDEO) == 0
                           ? SDL_CreateWindow("question", 0, 0, 64, 48, SDL_WINDOW_HIDDEN)
                           : nullptr;
  if (!window) _exit(kNoWindow);
  void* shared = mmap(nullptr, sizeof(Watched), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                      -1, 0);
  if (shared == MAP_FAILED) _exit(kNoWindow);
  Watched* watched = new (shared) Watched;
  const pid_t busy = KeepBusy(one, watched);
  const pid_t watch = Watch(one, allowed, getpid(), watched);
  sched_setaffinity(0, sizeof one, &one);
  char folder[] = "/tmp/mirethorn-devices-XXXXXX";
  const std::string devices = mkdtemp(folder) ? folder : "/nowhere";
  std::filesystem::create_directories(devices + "/dri");
  std::ofstream(devices + "/dri/card0").put('\n');
  std::string renderer;
  const double asked = Now();
  const platform_internal::RendererAnswer answer = platform_internal::AskRenderer(
      name, std::string(build_facts::kGameDir) + "/" + platform_internal::kRendererQuestionHelper,
      devices, renderer);
  const double took = Now() - asked;
  watched->done = true;
  std::error_code ec;
  std::filesystem::remove_all(devices, ec);
  if (watch > 0) waitpid(watch, nullptr, 0);
  if (busy > 0) waitpid(busy, nullptr, 0);
  // The most of the helper's own time the game can have counted when it gave up: the helper began
  // after `asked`, and its wait for a processor only grows after it was last read.
  const double ownAtMost = took - watched->waited;
  std::printf("the question took %.1f s, the helper waited %.2f s of it for a processor: at most "
              "%.2f s its own\n",
              took, watched->waited, ownAtMost);
  std::printf("the renderer: %s\n", renderer.c_str());
  std::fflush(stdout);
  if (answer == platform_internal::RendererAnswer::kOnTheProcessor)
    // An answer that came before the helper had waited so long shows nothing.
    _exit(watched->waited >= kGameLetsItHaveS ? kOnTheProcessor : kNotKeptWaiting);
  // Given up by the rules: the helper may have had a second of its own time (the X server, itself
  // waiting its turn, kept it waiting; the game counts whole milliseconds), or the whole
  // question's bound by the clock has passed.
  if (answer == platform_internal::RendererAnswer::kNoAnswer &&
      (ownAtMost >= 0.98 * kGameLetsItHaveS || took >= kGameWaitsAtMostS))
    _exit(kTooBusy);
  _exit(kNotOnTheProcessor);
}

TEST(RendererQuestionOnABusyMachine, AnAnswerThatWaitedLongForAProcessorStillChoosesTheRenderer) {
  if (!x_desktop::Installed("Xvfb")) GTEST_SKIP() << "needs Xvfb";
  test_support::VirtualDisplay display(320, 240);
  ASSERT_TRUE(display.Running()) << display.Error();
  // One processor of those this test may use.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int cpu = 0;
  while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &allowed)) ++cpu;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  // The X server answers from the others, where there are others: the question waits on it, and
  // on the busy processor it would wait its turn too, for time the helper's own.
  cpu_set_t others = allowed;
  CPU_CLR(cpu, &others);
  if (CPU_COUNT(&others) > 0) {
    ForEachThreadSchedStat(display.Pid(), [&others](pid_t tid, long long, long long) {
      sched_setaffinity(tid, sizeof others, &others);
    });
  }

  // A machine so busy that the question was given up by the rules shows nothing: asked again.
  for (int tries = 1;; ++tries) {
    std::fflush(nullptr);
    const double start = Now();
    const pid_t asking = fork();
    if (asking == 0) Ask(display.Name(), one, allowed);
    int status = 0;
    if (asking > 0) waitpid(asking, &status, 0);
    ASSERT_GT(asking, 0);
    std::printf("answered after %.1f s\n", Now() - start);
    ASSERT_TRUE(WIFEXITED(status)) << "the asking process died of signal " << WTERMSIG(status);
    ASSERT_NE(WEXITSTATUS(status), kNoWindow) << "no window on the display";
    if (WEXITSTATUS(status) == kTooBusy) {
      if (tries < kTries) continue;
      GTEST_SKIP() << "the machine was too busy for the X server to answer within the game's "
                      "bounds, " << kTries << " times";
    }
    ASSERT_NE(WEXITSTATUS(status), kNotKeptWaiting)
        << "the helper was not kept waiting for a processor: the test shows nothing";
    EXPECT_EQ(WEXITSTATUS(status), kOnTheProcessor)
        << "Mesa's llvmpipe, which draws on the processor, was not told, and the question was "
           "given up before its time";
    break;
  }
}

}  // namespace
