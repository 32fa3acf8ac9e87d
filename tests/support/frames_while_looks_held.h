// The game's frames played while the saver's look at a folder is held, as a stat that stops
// answering holds it: none of them may wait on the look.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "platform/files/files.h"
#include "platform/files/saver.h"

namespace test_support {

// Plays `frame` `frames` times on a thread of its own, as the game's main thread plays its frames,
// while the looks at the folders are held (HoldFolderLooks(true), which the caller asked for).
// Bound by frames: it ends once they are played, or at once when one of them waits in a look, and
// then lets the looks go and says which frame waited.
inline ::testing::AssertionResult FramesGoOnWhileLooksHeld(const std::function<void()>& frame,
                                                           int frames) {
  std::atomic<int> played{0};
  std::atomic<bool> stop{false};
  std::thread game([&] {
    for (int n = 0; n < frames && !stop; ++n) {
      frame();
      ++played;
    }
  });
  const std::thread::id gameThread = game.get_id();
  while (played < frames && saver_holds::FolderLooksHeld(gameThread) == 0)
    std::this_thread::yield();
  const int drawn = played;
  const bool frameHeld = saver_holds::FolderLooksHeld(gameThread) != 0;
  stop = true;
  if (frameHeld) saver_holds::HoldFolderLooks(false);
  game.join();
  if (frameHeld) {
    SetSavesInBackground(false);
    return ::testing::AssertionFailure() << "frame " << drawn << " waited on the folder's stat";
  }
  if (drawn != frames)
    return ::testing::AssertionFailure() << drawn << " frames of " << frames << " were played";
  return ::testing::AssertionSuccess();
}

}  // namespace test_support
