// A process forked while the game holds its folder's lock (SDL shows a message box from one) keeps
// no hold on it: once the game lets go, the folder can be locked again while that process lives
// on. A box still showing would otherwise keep the player's folder locked against the next start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/files/files.h"
#include "support/test_support.h"

namespace {

TEST(LocksInForkedChildren, AForkedProcessKeepsNoHoldOnTheFoldersLock) {
  const std::string folder = test_support::TempHome() + "/player";
  const std::string lockFile = folder + "/running.lock";
  ASSERT_TRUE(CreateDir(folder));
  ASSERT_EQ(HoldFolderLock(folder, lockFile), LOCK_HELD);
  // The child says it is made (its copy of the process's descriptors as it begins its own
  // work), then lives on, as a box that shows, until the test closes `wake`.
  int ready[2], wake[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(wake), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(wake[1]);
    const char made = 1;
    if (write(ready[1], &made, 1) != 1) _exit(1);
    char byte;
    while (read(wake[0], &byte, 1) < 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(wake[0]);
  char made = 0;
  ASSERT_EQ(read(ready[0], &made, 1), 1);
  close(ready[0]);
  file_locks::LetGoOfEveryLock();
  EXPECT_EQ(HoldFolderLock(folder, lockFile), LOCK_HELD)
      << "the forked process still holds the folder's lock";
  int status = -1;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the forked process ended early";
  close(wake[1]);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
