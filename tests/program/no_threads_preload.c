// Loaded first into the game (LD_PRELOAD) by the start-up tests: a process limit reached, as a
// user's or a cgroup's can be, as far as the game's own calls go. Every thread the game asks for
// is refused (EAGAIN), as pthread_create refuses one over the limit; the threads the C library
// makes for itself are not, so a test that must know how the game fares where no thread at all
// can be had sets a real limit instead (RLIMIT_NPROC, as a player who is not root).
#define _GNU_SOURCE
#include <errno.h>
#include <pthread.h>

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                   void* argument) {
  (void)thread;
  (void)attr;
  (void)start;
  (void)argument;
  return EAGAIN;
}
