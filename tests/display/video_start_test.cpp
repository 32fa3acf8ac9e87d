// SDL's video starts in a test's own process without a fork. With no session bus named in the
// environment, libdbus (which SDL's video start asks for the session bus) forks a child to start
// one; a child forked beside another thread of the test's process that held the sanitizers'
// allocator (not made safe across a fork) waited for it for ever, and the test with it. The
// tests' mains name a session bus that fails at once (support/no_session_bus.h).
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>

#include <SDL.h>

#include <atomic>
#include <string>

#include "support/virtual_display.h"
#include "x_desktop.h"

namespace {

std::atomic<int> g_forks{0};

TEST(VideoStart, SdlsVideoStartsInATestsProcessWithoutAFork) {
  if (!x_desktop::Installed("Xvfb")) GTEST_SKIP() << "needs Xvfb";
  test_support::VirtualDisplay display(320, 240);
  ASSERT_TRUE(display.Running()) << display.Error();
  setenv("DISPLAY", display.Name().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // Every fork of this process from here on, by any library.
  ASSERT_EQ(pthread_atfork([] { ++g_forks; }, nullptr, nullptr), 0);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("a test's window", 0, 0, 64, 64, 0);
  EXPECT_NE(window, nullptr) << SDL_GetError();
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  const char* bus = getenv("DBUS_SESSION_BUS_ADDRESS");
  EXPECT_EQ(g_forks.load(), 0) << "the session bus named: " << (bus ? bus : "none");
}

}  // namespace
