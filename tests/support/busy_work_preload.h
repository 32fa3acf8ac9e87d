// The work of a main thread that is slow but alive, for the preload shims of the ending tests: it
// allocates and frees memory and prints, taking the allocator's and standard output's locks again
// and again, for `ms` milliseconds.
#pragma once
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

static void Work(long ms) {
  const long until = NowMs() + ms;
  unsigned long sum = 0;
  while (NowMs() < until) {
    for (int i = 0; i < 64; ++i) {
      char* block = malloc(64 + (size_t)i * 97);
      if (block) {
        block[0] = (char)i;
        sum += (unsigned char)block[0];
      }
      free(block);
    }
    printf("working %lu\n", sum);
  }
  fflush(stdout);
}
