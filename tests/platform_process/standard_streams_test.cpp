// A program started with standard streams closed: each closed one is taken by /dev/null before
// anything else is opened, so that nothing the program opens later lands on 0, 1 or 2 and takes
// its prints.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "platform/process/system.h"

namespace {

// In a child with `closed` closed: 0 when each of 0, 1 and 2 is open on /dev/null (or as it was)
// afterwards and a new file lands above them, else the number of the first check that failed.
int ChildWithClosed(const std::vector<int>& closed) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (int fd : closed) close(fd);
    KeepStandardStreamsTaken();
    struct stat null {};
    if (stat("/dev/null", &null) != 0) _exit(10);
    for (int fd : closed) {
      struct stat taken {};
      if (fstat(fd, &taken) != 0) _exit(20 + fd);
      if (taken.st_rdev != null.st_rdev) _exit(30 + fd);
      if ((fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDWR) _exit(40 + fd);
    }
    const int opened = open("/dev/zero", O_RDONLY);
    _exit(opened > 2 ? 0 : 50);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(StandardStreams, EachClosedOneIsTakenByTheNullDevice) {
  const std::vector<std::vector<int>> cases = {{}, {0}, {1}, {2}, {1, 2}, {0, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    std::string name;
    for (int fd : closed) name += std::to_string(fd) + " ";
    SCOPED_TRACE("closed: " + name);
    EXPECT_EQ(ChildWithClosed(closed), 0);
  }
}

}  // namespace
