// The program's own threads beside the main thread (the words' writers, the ending's watch, bound
// and sweeper): each is started with every signal blocked, and waits for its work on a semaphore.
#pragma once
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>

// Starts a detached thread that runs `body(context)` with every signal blocked: the signals that
// end the program are the ending's watch's to take (it unblocks them itself), and a terminal's
// stop for background writers (SIGTTOU) is no thread's. The caller's own mask is left as it was.
// False when no thread can be made (a process limit, no memory left).
inline bool StartThreadTakingNoSignal(void* (*body)(void*), void* context) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_t thread;
  const bool made = pthread_create(&thread, nullptr, body, context) == 0;
  if (made) pthread_detach(thread);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return made;
}

// Waits until `wakes` is posted; a signal handled meanwhile does not end the wait.
inline void WaitOn(sem_t& wakes) {
  while (sem_wait(&wakes) != 0) {
  }
}
