// SDL's large blocks kept for reuse: the software renderer's temporary pictures of every frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/common/memory.h"

namespace {

TEST(SdlMemory, AFreedLargeBlockServesTheNextOfAboutItsSizeZeroedWhenAskedAndNotAFarSmallerOne) {
  memory_pages::PoolSdlMemory();
  const size_t large = 200000;
  auto* first = static_cast<uint8_t*>(SDL_malloc(large));
  ASSERT_NE(first, nullptr);
  std::memset(first, 0x5a, large);
  SDL_free(first);

  // A request of less than half the block is the library's.
  void* farSmaller = SDL_malloc(large / 3);
  EXPECT_NE(farSmaller, first);

  auto* again = static_cast<uint8_t*>(SDL_calloc(1, large - 50000));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again, first) << "the kept block serves";
  size_t nonZero = 0;
  for (size_t k = 0; k < large - 50000; ++k) nonZero += again[k] != 0;
  EXPECT_EQ(nonZero, 0u) << "a kept block given for calloc is cleared";
  SDL_free(again);
  SDL_free(farSmaller);
}

}  // namespace
