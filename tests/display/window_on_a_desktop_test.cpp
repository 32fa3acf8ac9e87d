// Clicks and the pointer in a real window on a desktop with a window manager: an Xvfb of the
// test's own with openbox, the platform's window on it, and the pointer and buttons sent through
// X as a desktop sends them (xdotool). A click must count however its press and release fall
// between the game's polls, the frame that takes both included; the pointer leaving the window
// must be known, so that the game's cursor can wait for it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/input/input.h"
#include "platform/process/system.h"
#include "platform/video/graphics.h"
#include "platform/video/window/game_window.h"
#include "support/processor_waits.h"
#include "support/virtual_display.h"
#include "x_desktop.h"

namespace {

using x_desktop::Installed;

void Xdotool(const std::string& args) {
  ASSERT_TRUE(x_desktop::Xdotool(args)) << "xdotool " << args;
}

// One frame of a screen: the picture shown, the events taken.
void Frame() {
  Flip(0);
  PollSystem();
}

// Frames for `ms` milliseconds at the game's rate.
void FramesFor(int ms) {
  for (int t = 0; t < ms; t += 16) {
    Frame();
    SDL_Delay(16);
  }
}

class WindowOnADesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool"))
      GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
    display_ = std::make_unique<test_support::VirtualDisplay>(1024, 768);
    ASSERT_TRUE(display_->Running()) << display_->Error();
    // How busy the machine kept the X server and the test, told at the end.
    waits_ = std::make_unique<test_support::ProcessorWaitReport>();
    setenv("DISPLAY", display_->Name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    wm_ = std::make_unique<x_desktop::WindowManager>(display_->Name());
    ASSERT_TRUE(wm_->Running()) << "openbox did not take the display";
    ASSERT_TRUE(Graphics(800, 600, 0, 60, 0)) << SDL_GetError();
    FramesFor(800);  // mapped, placed, focused
    SDL_GetWindowPosition(game_window::Window(), &left_, &top_);
  }
  void TearDown() override {
    if (CurrentGraphics()) EndGraphics();
    wm_.reset();
    waits_.reset();
  }

  // Moves the system's pointer to a point of the window.
  void PointAt(int x, int y) {
    Xdotool("mousemove " + std::to_string(left_ + x) + " " + std::to_string(top_ + y));
  }

  std::unique_ptr<test_support::VirtualDisplay> display_;
  std::unique_ptr<x_desktop::WindowManager> wm_;
  std::unique_ptr<test_support::ProcessorWaitReport> waits_;
  int left_ = 0, top_ = 0;
};

// The screens test a click in two ways: a press counted since the last poll (MouseHit), or the
// button held when they look (MouseDown). Each click, held 20 to 300 ms, comes either while the
// game polls every frame or while one frame takes longer than the click (a frame that loads),
// so that its press and release reach the same poll.
TEST_F(WindowOnADesktop, EveryClickCountsAsAPressAndIsSeenHeld) {
  PointAt(400, 300);
  FramesFor(200);
  struct Case {
    int holdMs;
    bool longFrame;
  };
  const Case cases[] = {{20, false}, {80, false}, {150, false}, {300, false},
                        {20, true},  {80, true},  {150, true},  {300, true}};
  constexpr int kRounds = 3;
  int sent = 0, counted = 0, seenHeld = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE("held " + std::to_string(c.holdMs) + " ms" +
                   (c.longFrame ? " within one long frame" : " over frames"));
      FlushMouse();
      int hits = 0;
      bool held = false;
      auto look = [&] {
        hits += MouseHit(1);
        held = held || MouseDown(1) != 0;
      };
      Xdotool("mousedown 1");
      if (c.longFrame) {
        SDL_Delay(static_cast<Uint32>(c.holdMs));
        Xdotool("mouseup 1");
        SDL_Delay(40);
        Frame();
        look();
      } else {
        for (int t = 0; t < c.holdMs; t += 16) {
          Frame();
          look();
          SDL_Delay(16);
        }
        Xdotool("mouseup 1");
      }
      // A few frames after the release: the button is up again and nothing more is counted.
      for (int i = 0; i < 6; ++i) {
        SDL_Delay(16);
        Frame();
        look();
      }
      ++sent;
      if (hits == 1) ++counted;
      if (held) ++seenHeld;
      EXPECT_EQ(hits, 1);
      EXPECT_TRUE(held);
      EXPECT_EQ(MouseDown(1), 0);
    }
  }
  std::printf("clicks sent %d, counted as a press %d, seen held %d\n", sent, counted, seenHeld);
}

// The pointer leaves the window by each edge and comes back: the platform knows it is outside
// (the game's cursor is not drawn then) and where it came back.
TEST_F(WindowOnADesktop, ThePointerIsKnownOutsideTheWindowAndWhereItComesBack) {
  struct Exit {
    const char* edge;
    int x, y;  // a desktop point outside the window, relative to its top-left corner
  };
  const Exit exits[] = {{"left", -30, 300}, {"right", 830, 300}, {"bottom", 400, 640}};
  for (const Exit& e : exits) {
    SCOPED_TRACE(e.edge);
    PointAt(400, 300);
    FramesFor(150);
    EXPECT_EQ(MouseInWindow(), 1);
    Xdotool("mousemove " + std::to_string(left_ + e.x) + " " + std::to_string(top_ + e.y));
    FramesFor(150);
    EXPECT_EQ(MouseInWindow(), 0);
    PointAt(120, 450);
    FramesFor(150);
    EXPECT_EQ(MouseInWindow(), 1);
    EXPECT_NEAR(MouseX(), 120, 1);
    EXPECT_NEAR(MouseY(), 450, 1);
  }
}

}  // namespace
