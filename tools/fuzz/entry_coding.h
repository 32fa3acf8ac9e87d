// The packer's coding of one archive entry, for the game-level fuzzers' copies of the archives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz_game {

// `content` coded as the packer codes an entry in blocks of `blockSize` bytes: the same bytes as
// bca::EncodeEntry gives.
std::vector<uint8_t> EncodeEntry(const std::vector<uint8_t>& content, size_t blockSize);

}  // namespace fuzz_game
