// The coder looks for repeats by comparing byte strings, thousands of times an entry. Every
// memcmp of a fuzzed process reaches libFuzzer's hook, which copied each differing pair into its
// table of compared words: a tenth of each game-level input's processor time went there, and the
// table filled with the coder's own bytes instead of the game's. This file is the harness's and
// not the game's, so its comparisons are plain loops: memcmp is declared, before any header
// declares it, under a name of this file's own, and defined here (see CMakeLists.txt: compiled
// without the fuzzers' coverage and without the compiler's own memcmp).
#include <stddef.h>
extern "C" int memcmp(const void* a, const void* b, size_t n) noexcept
    __asm__("mirethorn_fuzz_entry_coding_memcmp");
extern "C" int memcmp(const void* a, const void* b, size_t n) noexcept {
  const unsigned char* x = static_cast<const unsigned char*>(a);
  const unsigned char* y = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

#include "entry_coding.h"

#include "bca_encoder.h"

namespace fuzz_game {

std::vector<uint8_t> EncodeEntry(const std::vector<uint8_t>& content, size_t blockSize) {
  return bca::EncodeEntry(content, blockSize);
}

}  // namespace fuzz_game
