// The question whether OpenGL draws on the processor, asked of an X server's Mesa by the game's
// helper before the game picks its renderer, on a machine so busy that the question waits long
// for its turn on a processor: the answer still counts. The busy machine is made small: the
// question's process on one processor beside many busy threads for some seconds, so that it gets
// a few hundredths of that processor meanwhile. The machine is taken to have a graphics device
// (a folder of the test's own stands for /dev), or nothing would be asked.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/video/window/renderer_question.h"
#include "support/virtual_display.h"
#include "x_desktop.h"

namespace {

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// How long the processor is kept busy: longer than the question's wait for an answer of its own
// time, by the clock; then the question gets its processor. And by how many threads: the question
// gets one share of the processor among them.
constexpr double kBusySeconds = 4.0;
constexpr int kBusyThreads = 20;

// Exit statuses of the asking process.
enum Told { kOnTheProcessor = 0, kNoWindow = 2, kNotOnTheProcessor = 3 };

// Keeps the processor `one` busy with kBusyThreads threads for kBusySeconds, from a process of
// its own (its id).
pid_t KeepBusy(const cpu_set_t& one) {
  const pid_t busy = fork();
  if (busy != 0) return busy;
  sched_setaffinity(0, sizeof one, &one);
  const double until = Now() + kBusySeconds;
  std::vector<std::thread> threads;
  for (int i = 0; i < kBusyThreads; ++i)
    threads.emplace_back([until] {
      while (Now() < until) {
      }
    });
  for (std::thread& t : threads) t.join();
  _exit(0);
}

// Asks in a window of its own on the display `name`, on the processor `one` alone, kept busy
// from when the window is made.
[[noreturn]] void Ask(const std::string& name, const cpu_set_t& one) {
  setenv("DISPLAY", name.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  SDL_Window* window = SDL_Init(SDL_INIT_VIDEO) == 0
                           ? SDL_CreateWindow("question", 0, 0, 64, 48, SDL_WINDOW_HIDDEN)
                           : nullptr;
  if (!window) _exit(kNoWindow);
  const pid_t busy = KeepBusy(one);
  sched_setaffinity(0, sizeof one, &one);
  char folder[] = "/tmp/mirethorn-devices-XXXXXX";
  const std::string devices = mkdtemp(folder) ? folder : "/nowhere";
  std::filesystem::create_directories(devices + "/dri");
  std::ofstream(devices + "/dri/card0").put('\n');
  std::string renderer;
  const bool onProcessor =
      platform_internal::AskRenderer(
          name, std::string(MIRETHORN_GAME_DIR) + "/" + platform_internal::kRendererQuestionHelper,
          devices, renderer) == platform_internal::RendererAnswer::kOnTheProcessor;
  std::error_code ec;
  std::filesystem::remove_all(devices, ec);
  if (busy > 0) {
    kill(busy, SIGKILL);
    waitpid(busy, nullptr, 0);
  }
  std::printf("the renderer: %s\n", renderer.c_str());
  std::fflush(stdout);
  _exit(onProcessor ? kOnTheProcessor : kNotOnTheProcessor);
}

TEST(RendererQuestion, AnAnswerThatWaitedLongForAProcessorStillChoosesTheRenderer) {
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

  std::fflush(nullptr);
  const double start = Now();
  const pid_t asking = fork();
  if (asking == 0) Ask(display.Name(), one);
  int status = 0;
  if (asking > 0) waitpid(asking, &status, 0);
  ASSERT_GT(asking, 0);
  std::printf("answered after %.1f s\n", Now() - start);
  ASSERT_TRUE(WIFEXITED(status)) << "the asking process died of signal " << WTERMSIG(status);
  ASSERT_NE(WEXITSTATUS(status), kNoWindow) << "no window on the display";
  EXPECT_EQ(WEXITSTATUS(status), kOnTheProcessor)
      << "Mesa's llvmpipe, which draws on the processor, was not told";
}

}  // namespace
