// The back buffer stretched to the window's picture with linear filtering, pixel for pixel as
// SDL 2's software stretch (SDL_SoftStretchLinear) makes it: 7-bit fixed-point weights, each
// source pair blended down the column first and then along the row, the sum taken down to 8 bits
// only at the end, the edges held. SDL works out where every destination pixel falls anew for
// each pixel of each frame and blends both source rows for both columns of it; here the places
// and weights are worked out once for a size, and each source row pair is blended down once a
// destination row.
#pragma once
#include <cstdint>
#include <vector>

namespace gfx {

// Where a destination row or column takes its source pair: the first of the two (the second
// follows it, or is the same at a held edge) and the second's weight, 0 to 128.
struct LinearStretchPlace {
  int index = 0;
  int next = 0;  // 1 where the pair is two pixels, 0 where an edge holds one
  uint32_t weight = 0;
};

class LinearStretch {
 public:
  // Ready for pictures of srcW x srcH stretched to dstW x dstH (each at least 1).
  void Prepare(int srcW, int srcH, int dstW, int dstH);
  bool PreparedFor(int srcW, int srcH, int dstW, int dstH) const {
    return srcW == srcW_ && srcH == srcH_ && dstW == dstW_ && dstH == dstH_;
  }
  // Stretches `src` (32-bit pixels, `srcPitch` bytes a row) into `dst` (`dstPitch` bytes a row),
  // the destination rows [firstRow, endRow) only.
  void Stretch(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int firstRow,
               int endRow);
  void Stretch(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch) {
    Stretch(src, srcPitch, dst, dstPitch, 0, dstH_);
  }

 private:
  static std::vector<LinearStretchPlace> Places(int srcCount, int dstCount);

  int srcW_ = 0, srcH_ = 0, dstW_ = 0, dstH_ = 0;
  std::vector<LinearStretchPlace> rows_, columns_;
  std::vector<uint16_t> down_;  // one source row pair blended down: 16-bit channels, srcW_ + 1 pixels
};

}  // namespace gfx
