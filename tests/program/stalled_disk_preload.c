// Loaded first into the game (LD_PRELOAD) by the ending tests: a disk that stalls, and the
// signal that ends the game sent at a moment the game itself marks.
// - STALL_OPEN_FILE: the first open of a path ending so sends the game SIGTERM, then waits
//   STALL_OPEN_MS milliseconds (-1: for ever) before it opens the file; or, with STALL_OPEN_BUSY_MS,
//   works that long first, as a main thread that is slow but alive does (it allocates and frees
//   memory and prints, taking the allocator's and standard output's locks again and again).
//   With STALL_OPEN_MASKED set, the load waits taking no signal, as a thread that the kernel holds
//   in a request to a FUSE server runs no handler until the server answers.
// - From then on every fsync (and fdatasync) of a file waits STALL_FSYNC_MS milliseconds first,
//   and of a folder STALL_DIR_FSYNC_MS (-1: for ever; -2: it fails at once, as a disk's error).
//   With STALL_FSYNC_FROM_START set, the flushes do so from the start (a first start's saves
//   fail), the other stalls still from the signal.
// - Once the signal is sent, the exit waits STALL_EXIT_MS milliseconds (-1: for ever) after the
//   destructors of the game's own objects, as a library's teardown that does not come back.
// - STALL_NO_THREADS set: from the signal on, every thread the game asks for is refused
//   (EAGAIN), as a process or cgroup limit reached while the game runs refuses it.
// - STALL_NO_MEMORY set: from the signal on, a thread the signal wakes from a semaphore (the
//   ending's own threads, parked until then) is refused every allocation, as a process out of
//   memory refuses it.
// - STALL_SIGNAL_FILE: the moment the signal is sent (the monotonic clock, in ms) is written there.
// - STALL_FROM_FILE: once a file stands at this path, the stalls above that follow the signal
//   follow it too, without a signal (the test makes the file when the game should meet them).
// - STALL_STAT_PATH: from the signal (or STALL_FROM_FILE) on, every stat of exactly this path
//   waits STALL_STAT_MS milliseconds (-1: for ever), or with STALL_STAT_EIO_MS fails with EIO for
//   that long and then answers, as a network or FUSE home that stops answering or fails.
// - STALL_ERR_WRITE_MS: from the signal (or STALL_FROM_FILE) on, every write to standard error
//   when it is a file (`2>>log` with the log on a network home that stops answering), through any
//   descriptor of that file, waits so long first (-1: for ever).
// - STALL_STREAMS_MS: from the signal (or STALL_FROM_FILE) on, every fstat, every statx that asks
//   the server (without AT_STATX_DONT_SYNC) and every write of a descriptor of the files standard
//   output and standard error were as the game started waits so long first (-1: for ever), as
//   both on a mount whose server stopped answering; a statx that takes what the kernel already
//   knows answers at once, as it does there.
// - STALL_EXIT_CALL_FILE: the game's own call of _exit (the ending's, not the C library's exit)
//   writes this file and never finishes, as the exit of a process one of whose threads the kernel
//   holds in a flush (a FUSE or network home) cannot: the process, its descriptors and its
//   connections stay until it is killed. Only in the game itself: not in a child it forks, nor in
//   another program it starts.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "../support/busy_work_preload.h"

static long Setting(const char* name) {
  const char* value = getenv(name);
  return value && *value ? strtol(value, NULL, 10) : 0;
}

// Waits `ms` milliseconds, whatever signal comes meanwhile; -1: for ever.
static void Stall(long ms) {
  if (ms < 0) {
    for (;;) pause();
  }
  struct timespec left = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

static volatile sig_atomic_t done = 0;

// The moment the stalls began (the signal, or the test's file), in ms; 0: not yet.
static volatile long stallsSince = 0;

static int Stalling(void) {
  if (done) {
    if (stallsSince == 0) stallsSince = NowMs();
    return 1;
  }
  const char* from = getenv("STALL_FROM_FILE");
  if (!from || !*from || access(from, F_OK) != 0) return 0;
  if (stallsSince == 0) stallsSince = NowMs();
  return 1;
}

static void StallOpen(const char* path) {
  const char* file = getenv("STALL_OPEN_FILE");
  if (done || !path || !file || !*file) return;
  const size_t n = strlen(path), m = strlen(file);
  if (n < m || strcmp(path + n - m, file) != 0) return;
  done = 1;
  const int saved = errno;
  const char* mark = getenv("STALL_SIGNAL_FILE");
  FILE* marked = mark && *mark ? fopen(mark, "w") : NULL;
  if (marked) {
    fprintf(marked, "%ld\n", NowMs());
    fclose(marked);
  }
  stallsSince = NowMs();
  if (Setting("STALL_OPEN_MASKED") > 0) {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, NULL);
  }
  kill(getpid(), SIGTERM);
  if (Setting("STALL_OPEN_BUSY_MS") > 0)
    Work(Setting("STALL_OPEN_BUSY_MS"));
  else
    Stall(Setting("STALL_OPEN_MS"));
  errno = saved;
}

typedef int (*OpenFn)(const char*, int, ...);

static int OpenThrough(const char* name, const char* path, int flags, va_list args) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) mode = (mode_t)va_arg(args, int);
  StallOpen(path);
  OpenFn real = (OpenFn)dlsym(RTLD_NEXT, name);
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  return real(path, flags, mode);
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = OpenThrough("open", path, flags, args);
  va_end(args);
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = OpenThrough("open64", path, flags, args);
  va_end(args);
  return fd;
}

// The C library's own fstat: the one below may hold the streams' files.
static int RealFstat(int fd, struct stat* st) {
  int (*real)(int, struct stat*) = (int (*)(int, struct stat*))dlsym(RTLD_NEXT, "fstat");
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd, st);
}

// The files standard output and standard error were as the library loaded (st_nlink 0: not a
// file).
static struct stat streamsFiles[2];

__attribute__((constructor)) static void NoteTheStreamsFiles(void) {
  for (int i = 0; i < 2; ++i) {
    struct stat st;
    if (RealFstat(STDOUT_FILENO + i, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 0)
      streamsFiles[i] = st;
  }
}

// Holds a call on `fd` while the streams' files stop answering, when it is one of them.
static void HoldTheStreamsFiles(int fd) {
  const long ms = Setting("STALL_STREAMS_MS");
  struct stat st;
  if (ms == 0 || !Stalling() || RealFstat(fd, &st) != 0) return;
  for (int i = 0; i < 2; ++i)
    if (streamsFiles[i].st_nlink > 0 && st.st_dev == streamsFiles[i].st_dev &&
        st.st_ino == streamsFiles[i].st_ino)
      Stall(ms);
}

int fstat(int fd, struct stat* st) {
  HoldTheStreamsFiles(fd);
  return RealFstat(fd, st);
}

int fstat64(int fd, struct stat64* st) {
  HoldTheStreamsFiles(fd);
  int (*real)(int, struct stat64*) = (int (*)(int, struct stat64*))dlsym(RTLD_NEXT, "fstat64");
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd, st);
}

int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* out) {
  if ((flags & AT_STATX_DONT_SYNC) == 0 && (flags & AT_EMPTY_PATH) != 0 && path[0] == '\0')
    HoldTheStreamsFiles(dirfd);
  int (*real)(int, const char*, int, unsigned int, struct statx*) =
      (int (*)(int, const char*, int, unsigned int, struct statx*))dlsym(RTLD_NEXT, "statx");
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  return real(dirfd, path, flags, mask, out);
}

static int SyncThrough(const char* name, int fd) {
  struct stat st;
  if (Setting("STALL_FSYNC_FROM_START") > 0 || Stalling()) {
    const int folder = RealFstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    const long ms = Setting(folder ? "STALL_DIR_FSYNC_MS" : "STALL_FSYNC_MS");
    if (ms == -2) {
      errno = EIO;
      return -1;
    }
    Stall(ms);
  }
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, name);
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd);
}

int fsync(int fd) { return SyncThrough("fsync", fd); }

// A stat of STALL_STAT_PATH once the stalls began: 0 to go on to the real one, else -1 (EIO).
static int StatStall(const char* path) {
  const char* stalled = getenv("STALL_STAT_PATH");
  if (!path || !stalled || !*stalled || strcmp(path, stalled) != 0 || !Stalling()) return 0;
  const long eioMs = Setting("STALL_STAT_EIO_MS");
  if (eioMs > 0) {
    if (NowMs() - stallsSince >= eioMs) return 0;
    errno = EIO;
    return -1;
  }
  Stall(Setting("STALL_STAT_MS"));
  return 0;
}

typedef int (*StatFn)(const char*, struct stat*);

int stat(const char* path, struct stat* st) {
  if (StatStall(path) != 0) return -1;
  StatFn real = (StatFn)dlsym(RTLD_NEXT, "stat");
  return real ? real(path, st) : -1;
}

int stat64(const char* path, struct stat64* st) {
  if (StatStall(path) != 0) return -1;
  int (*real)(const char*, struct stat64*) =
      (int (*)(const char*, struct stat64*))dlsym(RTLD_NEXT, "stat64");
  return real ? real(path, st) : -1;
}
int fdatasync(int fd) { return SyncThrough("fdatasync", fd); }

// `fd` writes to the file that standard error is (only a file: a pipe or a terminal never stalls).
static int StandardErrorsFile(int fd) {
  struct stat st, err;
  return RealFstat(fd, &st) == 0 && RealFstat(STDERR_FILENO, &err) == 0 && S_ISREG(st.st_mode) &&
         st.st_dev == err.st_dev && st.st_ino == err.st_ino;
}

ssize_t write(int fd, const void* data, size_t size) {
  const long ms = Setting("STALL_ERR_WRITE_MS");
  if (ms != 0 && Stalling() && StandardErrorsFile(fd)) Stall(ms);
  HoldTheStreamsFiles(fd);
  ssize_t (*real)(int, const void*, size_t) =
      (ssize_t (*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd, data, size);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                   void* argument) {
  if (done && Setting("STALL_NO_THREADS") > 0) return EAGAIN;
  int (*real)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) =
      (int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*))dlsym(RTLD_NEXT,
                                                                                 "pthread_create");
  if (!real) return ENOSYS;
  return real(thread, attr, start, argument);
}

// Set in a thread the signal woke from sem_wait, with STALL_NO_MEMORY.
static __thread int refused __attribute__((tls_model("initial-exec"))) = 0;

int sem_wait(sem_t* sem) {
  int (*real)(sem_t*) = (int (*)(sem_t*))dlsym(RTLD_NEXT, "sem_wait");
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  const int result = real(sem);
  if (done && Setting("STALL_NO_MEMORY") > 0) refused = 1;
  return result;
}

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) {
  if (refused) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  if (refused) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
  if (refused && size > 0) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_realloc(block, size);
}

void* memalign(size_t alignment, size_t size) {
  if (refused) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** block, size_t alignment, size_t size) {
  if (refused) return ENOMEM;
  void* made = __libc_memalign(alignment, size);
  if (!made) return ENOMEM;
  *block = made;
  return 0;
}

// Run at the exit with the other libraries' teardown, after the game's own.
__attribute__((destructor)) static void StallTheExit(void) {
  if (done) Stall(Setting("STALL_EXIT_MS"));
}

// The process the library loaded into, and whether it is the game (STALL_EXIT_CALL_FILE).
static pid_t loadedInto = 0;
static int inTheGame = 0;

__attribute__((constructor)) static void NoteTheGame(void) {
  loadedInto = getpid();
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return;
  exe[n] = '\0';
  const char* name = strrchr(exe, '/');
  inTheGame = name && strcmp(name, "/mirethorn") == 0;
}

void _exit(int status) {
  const char* file = getenv("STALL_EXIT_CALL_FILE");
  if (file && *file && inTheGame && getpid() == loadedInto) {
    FILE* marked = fopen(file, "w");
    if (marked) {
      fprintf(marked, "%d\n", status);
      fclose(marked);
    }
    for (;;) pause();
  }
  void (*real)(int) = (void (*)(int))dlsym(RTLD_NEXT, "_exit");
  if (real) real(status);
  for (;;) pause();
}
