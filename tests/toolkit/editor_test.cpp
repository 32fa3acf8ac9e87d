/*
 * Drives EditDim with scripted key presses on the headless platform to check how it nudges a
 * rectangle's x, y, width and height. Hold schedules presses and releases with headless::KeyAt. It
 * then runs one poll, one edit and one flip per frame, so each edit sees exactly one frame's key
 * state. A final poll takes in the releases, so the next Hold starts with those keys up. Steps
 * repeats the same single-precision additions the editor makes, so 0.1 steps can be compared
 * exactly.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/headless/headless.h"
#include "platform/input/input.h"
#include "platform/process/system.h"
#include "platform/video/graphics.h"
#include "toolkit/dim_editor.h"
#include "toolkit_fixtures.h"

namespace {

class Editor : public ::testing::Test {
 protected:
  // The screen must open, or none of the edits below can be driven.
  void SetUp() override { ASSERT_TRUE(Graphics(800, 600, 0) != nullptr); }

  // Holds the keys from the next frame on for `frames` frames, editing once per frame.
  static void Hold(const DimPtr& dim, std::initializer_list<int> keys, int frames) {
    const int f = headless::FrameNumber();
    for (int k : keys) {
      headless::KeyAt(f, k, true);
      headless::KeyAt(f + frames, k, false);
    }
    for (int i = 0; i < frames; ++i) {
      PollSystem();
      EditDim(dim);
      Flip();
    }
    PollSystem();  // the release
  }
};

// 0.1 added n times in single precision.
float Steps(float start, float step, int n) {
  for (int i = 0; i < n; ++i) start += step;
  return start;
}

TEST_F(Editor, HeldKeysActEveryFrameAndShiftMovesWholePixels) {
  struct Case {
    std::initializer_list<int> keys;
    int frames;
    float x, y, w, h;
  };
  // Arrows move 0.1 per frame, or 1 with shift, and opposite arrows cancel. W and S change width,
  // and Q and A change height, by 1 per frame with or without shift. There is no floor, so A held
  // for 45 frames takes height 40 to -5.
  const Case cases[] = {
      {{KEY_RIGHT}, 60, Steps(10, 0.1f, 60), 20, 30, 40},
      {{KEY_RIGHT, KEY_LSHIFT}, 60, 70, 20, 30, 40},
      {{KEY_UP}, 5, 10, Steps(20, -0.1f, 5), 30, 40},
      {{KEY_DOWN, KEY_LSHIFT}, 5, 10, 25, 30, 40},
      {{KEY_LEFT, KEY_RIGHT, KEY_LSHIFT}, 7, 10, 20, 30, 40},
      {{KEY_W}, 3, 10, 20, 33, 40},
      {{KEY_W, KEY_LSHIFT}, 3, 10, 20, 33, 40},
      {{KEY_S}, 3, 10, 20, 27, 40},
      {{KEY_Q}, 4, 10, 20, 30, 44},
      {{KEY_A, KEY_LSHIFT}, 45, 10, 20, 30, -5},
  };
  for (const Case& c : cases) {
    DimPtr dim = CreateDim(10, 20, 30, 40);
    Hold(dim, c.keys, c.frames);
    EXPECT_EQ(dim->x, c.x) << "case " << (&c - cases);
    EXPECT_EQ(dim->y, c.y) << "case " << (&c - cases);
    EXPECT_EQ(dim->width, c.w) << "case " << (&c - cases);
    EXPECT_EQ(dim->height, c.h) << "case " << (&c - cases);
  }
  // Sixty tenths come to six, give or take the float steps.
  EXPECT_NEAR(Steps(10, 0.1f, 60), 16.0f, 1e-4);
}

TEST_F(Editor, WithControlEachPressActsOnce) {
  DimPtr dim = CreateDim(10, 20, 30, 40);
  const int f = headless::FrameNumber();
  // Control is pressed and never released, so it stays down through both Holds.
  headless::KeyAt(f, KEY_LCONTROL, true);
  Hold(dim, {KEY_UP, KEY_W}, 20);
  // Twenty frames of held UP and W still give a single 0.1 step and a single width step.
  EXPECT_EQ(dim->y, 20 - 0.1f);
  EXPECT_EQ(dim->width, 31.0f);
  Hold(dim, {KEY_UP, KEY_LSHIFT}, 5);
  // With shift, the single step is a whole pixel.
  EXPECT_EQ(dim->y, 20 - 0.1f - 1.0f);
}

TEST_F(Editor, PPrintsTheFourNumbersEvenWithoutAnEdit) {
  DimPtr dim = CreateDim(12.5f, -3, 100, 0.25f);
  testing::internal::CaptureStdout();
  // P prints even when nothing changes. In the second call, shift and RIGHT move x to 13.5 before
  // the print in the same frame, so the edit comes before the printing.
  Hold(dim, {KEY_P}, 1);
  Hold(dim, {KEY_P, KEY_LSHIFT, KEY_RIGHT}, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "X: 12.5\nY: -3\nW: 100\nH: 0.25\nX: 13.5\nY: -3\nW: 100\nH: 0.25\n");
  // Held on, P prints once per press.
  testing::internal::CaptureStdout();
  Hold(dim, {KEY_P}, 10);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "X: 13.5\nY: -3\nW: 100\nH: 0.25\n");
}

}  // namespace
