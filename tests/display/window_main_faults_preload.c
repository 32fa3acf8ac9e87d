// Loaded first into the window tests' main by its own tests, to fail as a busy or broken machine
// makes it fail: with MIRETHORN_FORKS_ALLOWED=N a process's forks after its first N fail as at a
// process limit, and with MIRETHORN_LISTING_DIES set a process started to list the tests is
// killed as it starts.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static int forks;

pid_t fork(void) {
  const char* allowed = getenv("MIRETHORN_FORKS_ALLOWED");
  if (allowed && forks++ >= atoi(allowed)) {
    errno = EAGAIN;
    return -1;
  }
  static pid_t (*real)(void);
  if (!real) real = (pid_t(*)(void))dlsym(RTLD_NEXT, "fork");
  return real();
}

__attribute__((constructor)) static void DieWhenListing(int argc, char** argv) {
  if (!getenv("MIRETHORN_LISTING_DIES")) return;
  for (int i = 1; i < argc; ++i)
    if (strcmp(argv[i], "--gtest_list_tests") == 0) raise(SIGKILL);
}
