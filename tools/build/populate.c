// Loaded into the compilers and linkers of the build (by the build launcher, launcher.c): fills
// their fresh heap memory at once instead of page by page. On virtual machines whose page faults
// are expensive a compiler spends a large share of its processor time taking one fault for each
// page it touches, while the kernel fills the same memory in bulk for a fraction of that. Only the
// time changes: the memory's contents stay zero as before, and a kernel without the flags makes
// every call here a harmless no-op.
#define _GNU_SOURCE
#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// Mappings smaller than this are left to fault as they are touched: a small one may never be
// used in full.
enum { kLargeMapping = 256 << 10 };

void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);

static int populate_works = 1;
static uintptr_t heap_filled_to;

static void populate(uintptr_t from, uintptr_t to) {
  long page = 4096;
  from &= ~(uintptr_t)(page - 1);
  if (!populate_works || to <= from)
    return;
  int saved = errno;
  if (madvise((void *)from, to - from, MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
    populate_works = 0;
  errno = saved;
}

// The program's own large anonymous mappings (gcc's garbage-collected arenas).
void *mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset) {
  if ((flags & MAP_ANONYMOUS) && (flags & MAP_PRIVATE) && !(flags & MAP_NORESERVE) &&
      (prot & PROT_WRITE) && length >= kLargeMapping)
    flags |= MAP_POPULATE;
  long r = syscall(SYS_mmap, addr, length, prot, flags, fd, offset);
  if (r < 0 && r > -4096) {
    errno = (int)-r;
    return MAP_FAILED;
  }
  return (void *)r;
}
void *mmap64(void *, size_t, int, int, int, off_t) __attribute__((alias("mmap")));

// After malloc has given a block of `size` bytes: fills what it just took from the system, the
// heap's new end, and the block itself when it is large. Large blocks are mostly mapped for
// themselves, fresh; one that came from the heap instead lies in pages already filled, where the
// call only looks.
static void *filled(void *block, size_t size) {
  uintptr_t end = (uintptr_t)sbrk(0);
  uintptr_t from = __atomic_load_n(&heap_filled_to, __ATOMIC_RELAXED);
  if (end != from && end != (uintptr_t)-1) {
    // Memory given back and taken again is fresh again; the first look only takes the end.
    __atomic_store_n(&heap_filled_to, end, __ATOMIC_RELAXED);
    if (from && end > from)
      populate(from, end);
  }
  if (block && size >= kLargeMapping)
    populate((uintptr_t)block, (uintptr_t)block + size);
  return block;
}

void *malloc(size_t n) { return filled(__libc_malloc(n), n); }
void *calloc(size_t count, size_t n) {
  size_t size;
  if (__builtin_mul_overflow(count, n, &size))
    size = 0;  // refused by calloc below
  return filled(__libc_calloc(count, n), size);
}
void *realloc(void *old, size_t n) { return filled(__libc_realloc(old, n), n); }
void *memalign(size_t alignment, size_t n) { return filled(__libc_memalign(alignment, n), n); }
void *aligned_alloc(size_t alignment, size_t n) {
  return filled(__libc_memalign(alignment, n), n);
}
int posix_memalign(void **out, size_t alignment, size_t n) {
  if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
    return EINVAL;
  void *block = filled(__libc_memalign(alignment, n), n);
  if (!block && n)
    return ENOMEM;
  *out = block;
  return 0;
}
