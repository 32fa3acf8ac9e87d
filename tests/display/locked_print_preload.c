// Loaded first into the game (LD_PRELOAD) by the ending tests: a main thread that blocks for
// good while it holds the locks of standard output and standard error, as one stuck in a print to
// a pipe nobody reads does. On the cue (SIGWINCH, which the game leaves alone), the main thread's
// next read from the X server (xcb reads with recvmsg, inside the poll of the system's events or
// Flip) takes both locks and never returns.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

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
    flockfile(stdout);
    flockfile(stderr);
    for (;;) pause();
  }
  ssize_t (*real)(int, struct msghdr*, int) =
      (ssize_t(*)(int, struct msghdr*, int))dlsym(RTLD_NEXT, "recvmsg");
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd, message, flags);
}
