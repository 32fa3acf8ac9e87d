// The build's compiler and linker launcher: runs the command it is given with populate.so
// loaded into it (see populate.c), and with MIRETHORN_BUILD_COSTS naming a file, appends to it
// one line a command: user and system processor seconds, minor and major page faults, the
// output file. The lines summed by kind show where a build's processor time goes.
//   launcher [COMMAND ARGS...]
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef MIRETHORN_POPULATE_LIBRARY
#error "MIRETHORN_POPULATE_LIBRARY: the path of populate.so"
#endif

static void preload(void) {
  // MIRETHORN_POPULATE=0 runs the commands as they are, for comparing.
  const char *choice = getenv("MIRETHORN_POPULATE");
  if ((choice && strcmp(choice, "0") == 0) || access(MIRETHORN_POPULATE_LIBRARY, R_OK) != 0)
    return;
  const char *before = getenv("LD_PRELOAD");
  if (!before || !*before) {
    setenv("LD_PRELOAD", MIRETHORN_POPULATE_LIBRARY, 1);
    return;
  }
  size_t n = strlen(MIRETHORN_POPULATE_LIBRARY) + strlen(before) + 2;
  char *both = malloc(n);
  if (!both)
    return;
  snprintf(both, n, "%s:%s", MIRETHORN_POPULATE_LIBRARY, before);
  setenv("LD_PRELOAD", both, 1);
  free(both);
}

static const char *output_of(int argc, char **argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (strcmp(argv[i], "-o") == 0)
      return argv[i + 1];
  return "?";
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s COMMAND [ARGS...]\n", argv[0]);
    return 2;
  }
  const char *costs = getenv("MIRETHORN_BUILD_COSTS");
  if (!costs || !*costs) {
    preload();
    execvp(argv[1], argv + 1);
    fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], strerror(errno));
    return 127;
  }
  pid_t child = fork();
  if (child < 0) {
    perror("fork");
    return 127;
  }
  if (child == 0) {
    preload();
    execvp(argv[1], argv + 1);
    fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], strerror(errno));
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  while (wait4(child, &status, 0, &usage) < 0)
    if (errno != EINTR) {
      perror("wait4");
      return 127;
    }
  char line[4096];
  int n = snprintf(line, sizeof line, "%ld.%06ld\t%ld.%06ld\t%ld\t%ld\t%s\n",
                   (long)usage.ru_utime.tv_sec, (long)usage.ru_utime.tv_usec,
                   (long)usage.ru_stime.tv_sec, (long)usage.ru_stime.tv_usec, usage.ru_minflt,
                   usage.ru_majflt, output_of(argc, argv));
  int fd = open(costs, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    // One write of one line: lines of commands that end together do not mix.
    if (n > 0 && write(fd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line) < 0)
      perror(costs);
    close(fd);
  }
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
