// Loaded first into the game (LD_PRELOAD) by the start-up tests: every change of a file's mode
// or owner is refused with EPERM, as on a file system that keeps none (FAT, an SMB share
// without Unix extensions, some FUSE mounts), and a flush to disk with EINVAL, as by one that
// has none to give.
#include <errno.h>
#include <sys/types.h>

static int Refused(void) {
  errno = EPERM;
  return -1;
}

int chmod(const char* path, mode_t mode) {
  (void)path;
  (void)mode;
  return Refused();
}

int fchmod(int fd, mode_t mode) {
  (void)fd;
  (void)mode;
  return Refused();
}

int fchmodat(int dirfd, const char* path, mode_t mode, int flags) {
  (void)dirfd;
  (void)path;
  (void)mode;
  (void)flags;
  return Refused();
}

int chown(const char* path, uid_t owner, gid_t group) {
  (void)path;
  (void)owner;
  (void)group;
  return Refused();
}

int fchown(int fd, uid_t owner, gid_t group) {
  (void)fd;
  (void)owner;
  (void)group;
  return Refused();
}

int lchown(const char* path, uid_t owner, gid_t group) {
  (void)path;
  (void)owner;
  (void)group;
  return Refused();
}

int fchownat(int dirfd, const char* path, uid_t owner, gid_t group, int flags) {
  (void)dirfd;
  (void)path;
  (void)owner;
  (void)group;
  (void)flags;
  return Refused();
}

int fsync(int fd) {
  (void)fd;
  errno = EINVAL;
  return -1;
}

int fdatasync(int fd) {
  (void)fd;
  errno = EINVAL;
  return -1;
}
