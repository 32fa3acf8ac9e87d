// The restart between two tests of one process (headless::Restart) while the saver thread is still
// at work for the test that ended: what that work holds goes only once it has ended.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/files/files.h"
#include "platform/files/saver.h"
#include "platform/headless/headless.h"
#include "support/test_support.h"

namespace {

// Waits, a yield at a time, until a look at a folder is held.
bool UntilALookIsHeld() {
  for (int look = 0; look < 1000000; ++look) {
    if (saver_holds::FolderLooksHeld() > 0) return true;
    std::this_thread::yield();
  }
  return false;
}

}  // namespace

// A test ends while the saver thread looks at a file's locked folder, before the player's delete
// or rename of it: held at the folder's stat or at its listing, as on a home that does not answer.
// The restart lets the hold go and waits for the look to end before the file's state and the
// locked folders' records go: the saver thread writes into them as the look ends.
TEST(HeadlessRestart, ALookOfTheSaverThreadEndsBeforeWhatItUsesGoes) {
  const struct {
    const char* what;
    void (*hold)(bool);
  } cases[] = {
      {"the folder's stat", saver_holds::HoldFolderLooks},
      {"the folder's listing", saver_holds::HoldFolderListings},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = test_support::TempHome() + "/locked-" + std::to_string(&c - cases);
    ASSERT_TRUE(CreateDir(folder, false));
    ASSERT_EQ(HoldFolderLock(folder, folder + "/.lock"), LOCK_HELD);
    const std::string file = folder + "/ann.dat";
    SetSavesInBackground(true);
    KeepRoomToHandOver({file});  // the saver thread runs
    c.hold(true);
    EXPECT_FALSE(ReadyToChange(file));
    ASSERT_TRUE(UntilALookIsHeld());
    headless::Restart();
    EXPECT_EQ(saver_holds::FolderLooksHeld(), 0) << "the restart did not wait for the look";
    EXPECT_EQ(LockedFolderState(folder), FOLDER_NOT_LOCKED);
    EXPECT_TRUE(EverySaveOnDisk());
  }
}
