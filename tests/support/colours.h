// Colours told apart as the tests judge pictures: by their largest channel difference.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace test_support {

// The largest difference between the red, green and blue of two colours (0xRRGGBB; what lies
// above them, an alpha, is left aside).
inline int ChannelDifference(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16})
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                   static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

}  // namespace test_support
