// The memory the platform's drawing and SDL take in large blocks: kept for reuse, and made the
// process's own a run of pages at once.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/common/unzeroed_allocator.h"

namespace memory_pages {

// sdl_memory.cpp: SDL's large blocks kept for reuse (before SDL's first call; once is enough).
void PoolSdlMemory();
// sdl_memory.cpp: makes the whole pages of a large block, about to be written, the process's own
// at once. A page first written one at a time is a fault of its own, and on a virtual machine
// that costs ten to fifty times what the same page costs when the system maps a run of them in
// one call. The block's bytes are left as they are; a small block, or a system without the call,
// is left alone.
void PopulateForWriting(void* block, size_t bytes);
// Makes `items` hold at least `count` elements' room, growing as the vector itself grows (to at
// least twice its room), into pages made ready at once.
template <typename T, typename Allocator>
void ReservePopulated(std::vector<T, Allocator>& items, size_t count) {
  if (count <= items.capacity()) return;
  std::vector<T, Allocator> grown;
  grown.reserve(std::max(count, items.capacity() * 2));
  PopulateForWriting(grown.data(), grown.capacity() * sizeof(T));
  grown.assign(items.begin(), items.end());
  items.swap(grown);
}
// The allocator that leaves the elements resize() adds unzeroed (unzeroed_allocator.h).
}  // namespace memory_pages
