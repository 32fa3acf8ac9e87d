// Loaded first into the game (LD_PRELOAD) by the start-up tests: flock fails on every file, as
// on a file system that keeps no locks.
#include <errno.h>

int flock(int fd, int operation) {
  (void)fd;
  (void)operation;
  errno = EOPNOTSUPP;
  return -1;
}
