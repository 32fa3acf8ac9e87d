// Loaded first into the game (LD_PRELOAD) by the start-up tests: a process limit reached, as a
// user's or a cgroup's can be. Every thread the game asks for is refused (EAGAIN), as
// pthread_create refuses one over the limit.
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
