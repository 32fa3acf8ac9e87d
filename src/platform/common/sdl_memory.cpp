// SDL's memory: large blocks kept for reuse.
//
// Where there is no graphics card, SDL's software renderer draws every blended triangle through
// a temporary picture of the triangle's size, made and freed on the spot: a full-screen quad
// makes two of nearly two megabytes a frame. Asked of the system each time, such blocks are
// fresh pages, and fresh pages are what a frame pays most for on a busy machine. SDL's large
// blocks go back to a small pool when SDL frees them and serve its next request of about their
// size; everything else, and anything past the pool's bound, is the C library's as before.
#include <SDL.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/common/memory.h"

namespace {

// Blocks below this stay with the C library, which keeps small ones for reuse itself.
constexpr size_t kPooledBytes = 1024;
// The pool's bound: so many blocks, so many bytes in all.
constexpr int kMostBlocks = 64;
constexpr size_t kMostBytes = 48u * 1024 * 1024;

struct Pool {
  std::mutex lock;
  void* blocks[kMostBlocks] = {};
  size_t sizes[kMostBlocks] = {};
  int count = 0;
  size_t bytes = 0;
};

Pool& ThePool() {
  // Never destroyed: SDL may free its last blocks while the program's statics are going.
  static Pool* pool = new Pool;
  return *pool;
}

// A kept block of at least `size` bytes and at most about twice that, or null.
void* TakeBlock(size_t size) {
  if (size < kPooledBytes) return nullptr;
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> hold(pool.lock);
  int best = -1;
  for (int k = 0; k < pool.count; ++k) {
    if (pool.sizes[k] >= size && pool.sizes[k] <= size * 2 &&
        (best < 0 || pool.sizes[k] < pool.sizes[best]))
      best = k;
  }
  if (best < 0) return nullptr;
  void* block = pool.blocks[best];
  pool.bytes -= pool.sizes[best];
  --pool.count;
  pool.blocks[best] = pool.blocks[pool.count];
  pool.sizes[best] = pool.sizes[pool.count];
  return block;
}

// True when the pool kept `block`; otherwise the caller frees it.
bool KeepBlock(void* block) {
  const size_t size = malloc_usable_size(block);
  if (size < kPooledBytes) return false;
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> hold(pool.lock);
  if (pool.count == kMostBlocks || pool.bytes + size > kMostBytes) return false;
  pool.blocks[pool.count] = block;
  pool.sizes[pool.count] = size;
  ++pool.count;
  pool.bytes += size;
  return true;
}

void* SdlMalloc(size_t size) {
  if (void* block = TakeBlock(size)) return block;
  void* block = std::malloc(size);
  // SDL writes a large block whole (a surface's pixels, a triangle's picture) as soon as it has it.
  if (block) memory_pages::PopulateForWriting(block, size);
  return block;
}

void* SdlCalloc(size_t count, size_t size) {
  if (size != 0 && count > static_cast<size_t>(-1) / size) return nullptr;
  if (void* block = TakeBlock(count * size)) {
    std::memset(block, 0, count * size);
    return block;
  }
  return std::calloc(count, size);
}

void* SdlRealloc(void* block, size_t size) { return std::realloc(block, size); }

void SdlFree(void* block) {
  if (block && !KeepBlock(block)) std::free(block);
}

// SDL shows a message box from a forked child, which asks for memory too. A fork made while
// another thread held the pool's lock would leave the child a lock that no one releases: the
// fork waits for the lock, and both sides release it.
void BeforeFork() { ThePool().lock.lock(); }
void AfterFork() { ThePool().lock.unlock(); }

}  // namespace

namespace memory_pages {

void PopulateForWriting(void* block, size_t bytes) {
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14; older systems answer EINVAL
#endif
  // Below a few pages the call costs about what it saves.
  constexpr size_t kLeast = 64 * 1024;
  if (!block || bytes < kLeast) return;
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t start = reinterpret_cast<uintptr_t>(block);
  // Only the pages the block covers whole: the parts of its first and last pages may belong to
  // other blocks, which are left as they are (the call would not change their bytes either).
  const uintptr_t first = (start + page - 1) & ~(page - 1);
  const uintptr_t end = (start + bytes) & ~(page - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

void PoolSdlMemory() {
  static std::once_flag once;
  // Every block SDL holds, from before the switch too, came from the C library: either side
  // may free it.
  std::call_once(once, [] {
    pthread_atfork(BeforeFork, AfterFork, AfterFork);
    SDL_SetMemoryFunctions(SdlMalloc, SdlCalloc, SdlRealloc, SdlFree);
  });
}

}  // namespace memory_pages
