// Loaded first into the game (LD_PRELOAD) by the ending tests: a main thread held in the display
// at a moment the test chooses. On the cue (SIGWINCH, which the game leaves alone), the main
// thread's next read from the X server (xcb reads with recvmsg, inside the poll of the system's
// events or Flip):
// - HELD_BUSY_MS set: works that long first, as a main thread that is slow but alive does (it
//   allocates and frees memory and prints, taking the allocator's and standard output's locks
//   again and again), then reads;
// - else: takes the locks of standard output and standard error and never returns, as a thread
//   stuck in a print to a pipe nobody reads does.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "../support/busy_work_preload.h"

static volatile sig_atomic_t cued = 0;

static void Cue(int sig) {
  (void)sig;
  cued = 1;
}

__attribute__((constructor)) static void TakeTheCue(void) {
  struct sigaction action = {0};
  action.sa_handler = Cue;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, NULL);
}

ssize_t recvmsg(int fd, struct msghdr* message, int flags) {
  if (cued && syscall(SYS_gettid) == getpid()) {
    cued = 0;
    const char* busy = getenv("HELD_BUSY_MS");
    if (busy && *busy) {
      Work(strtol(busy, NULL, 10));
    } else {
      flockfile(stdout);
      flockfile(stderr);
      for (;;) pause();
    }
  }
  ssize_t (*real)(int, struct msghdr*, int) =
      (ssize_t(*)(int, struct msghdr*, int))dlsym(RTLD_NEXT, "recvmsg");
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd, message, flags);
}
