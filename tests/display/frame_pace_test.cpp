// The pace of the frames shown: each frame at the screen's rate, the time left of it slept, not
// spent on the processor. A game that waited out its frames busily would use a whole core for as
// long as its window shows, and one that did not wait would show its frames as fast as it can.
// The window is the dummy driver's: showing a frame there costs next to nothing and waits on no
// server, so that nearly all of each frame is the pace's to sleep.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>

#include "platform/video/graphics.h"

namespace {

// What the calling thread has used so far: processor time (ms) and the times it gave up its
// processor of its own accord (a sleep, a wait).
struct ThreadUse {
  double cpuMs;
  long sleeps;
};
ThreadUse ThreadUseNow() {
  rusage use{};
  getrusage(RUSAGE_THREAD, &use);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return {ms(use.ru_utime) + ms(use.ru_stime), use.ru_nvcsw};
}

// Frames at 60 Hz: no faster than the rate (a busy machine only makes them slower), each followed
// by a sleep, the thread on its processor for a small part of the frames' time. A machine that
// keeps the thread waiting past a frame's time leaves the frames after it no time to sleep until
// they have caught up with the rate: a quarter of them sleeping allows it a wait of three frames
// after every sleep. A busy wait sleeps in none, or (napping without a pause, SDL_Delay(0)) many
// times a frame, and spends on the processor all the time it is given.
TEST(FramePace, EachFrameShownSleepsOutTheRestOfItsTime) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  constexpr int kHertz = 60;
  ASSERT_TRUE(Graphics(800, 600, 0, kHertz, 0)) << SDL_GetError();
  for (int i = 0; i < 10; ++i) Flip(-1);
  constexpr int kFrames = 120;
  constexpr double kFrameMs = 1000.0 / kHertz;
  const ThreadUse before = ThreadUseNow();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) Flip(-1);
  const double wallMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const ThreadUse after = ThreadUseNow();
  const long sleeps = after.sleeps - before.sleeps;
  const double cpuMs = after.cpuMs - before.cpuMs;
  std::printf("%d frames in %.0f ms: %ld sleeps, %.1f ms of processor time\n", kFrames, wallMs,
              sleeps, cpuMs);
  // A frame late by more than four frames' time starts the rate afresh from there.
  EXPECT_GE(wallMs, (kFrames - 5) * kFrameMs) << "frames shown faster than " << kHertz << " Hz";
  EXPECT_GE(sleeps, kFrames / 4) << "frames that did not sleep out their time";
  EXPECT_LE(sleeps, kFrames * 3) << "frames that napped over and over";
  EXPECT_LT(cpuMs, kFrames * kFrameMs / 4) << "frames that spent their time on the processor";
  EndGraphics();
}

}  // namespace
