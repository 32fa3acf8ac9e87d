// SDL 2's linear stretch, worked out once a size: see linear_stretch.h.
#include "platform/video/window/linear_stretch.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gfx {

namespace {

// SDL's fixed point: 16 bits of fraction for the places, 7 for the weights.
constexpr int kPlaceBits = 16;
constexpr int kWeightBits = 7;
constexpr uint32_t kWeightOne = 1u << kWeightBits;

// A source row pair blended down, each of `count` channels a * (128 - weight) + b * weight in
// 16 bits (at most 255 * 128).
void BlendDown(const uint8_t* top, const uint8_t* bottom, uint32_t weight, size_t count,
               uint16_t* down) {
  const auto keep = static_cast<uint16_t>(kWeightOne - weight);
  const auto give = static_cast<uint16_t>(weight);
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), keeps = _mm_set1_epi16(static_cast<short>(keep)),
                gives = _mm_set1_epi16(static_cast<short>(give));
  for (; i + 16 <= count; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
    const __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), keeps),
                                      _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), gives));
    const __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), keeps),
                                       _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), gives));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(down + i), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(down + i + 8), high);
  }
#endif
  for (; i < count; ++i) down[i] = static_cast<uint16_t>(top[i] * keep + bottom[i] * give);
}

// One destination row from the source row pair blended down (`down`: four 16-bit channels a
// pixel, each a * (128 - wy) + b * wy): along the row, c * (128 - wx) + d * wx, taken down to 8
// bits only now (>> 14), as SDL's blend keeps the whole of the first product for the second.
void BlendAlong(const uint16_t* down, const LinearStretchPlace* columns, int count, uint32_t* out) {
  int x = 0;
#if defined(__SSE2__)
  // Both channels of a pair side by side, weighed by one multiply-add (signed 16-bit: the sums
  // down are at most 255 * 128, the weights 128), two destination pixels at a time.
  const auto sums = [down, columns](int at) {
    const LinearStretchPlace& c = columns[at];
    const __m128i both =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(down + 4 * static_cast<size_t>(c.index)));
    const __m128i pairs = _mm_unpacklo_epi16(both, _mm_unpackhi_epi64(both, both));
    const __m128i weights =
        _mm_set1_epi32(static_cast<int>((kWeightOne - c.weight) | (c.weight << 16)));
    return _mm_srli_epi32(_mm_madd_epi16(pairs, weights), 2 * kWeightBits);
  };
  for (; x + 2 <= count; x += 2) {
    const __m128i words = _mm_packs_epi32(sums(x), sums(x + 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(words, words));
  }
#endif
  for (; x < count; ++x) {
    const LinearStretchPlace& c = columns[x];
    const uint16_t* pixel = down + 4 * static_cast<size_t>(c.index);
    uint32_t value = 0;
    for (int channel = 0; channel < 4; ++channel)
      value |= ((pixel[channel] * (kWeightOne - c.weight) + pixel[channel + 4] * c.weight) >>
                (2 * kWeightBits))
               << (8 * channel);
    out[x] = value;
  }
}

}  // namespace

// As SDL places them: a step of (src << 16) / dst, the first destination pixel's centre taken
// back to the source's pixel origin with SDL's rounding; places before the first source pixel
// hold it, places past the last pair hold the last pixel.
std::vector<LinearStretchPlace> LinearStretch::Places(int srcCount, int dstCount) {
  const int step = static_cast<int>((static_cast<uint32_t>(srcCount) << kPlaceBits) /
                                    static_cast<uint32_t>(dstCount));
  constexpr int kHalf = 1 << (kPlaceBits - 1);
  int64_t place = ((static_cast<int64_t>(step) * kHalf + 0x8000) >> kPlaceBits) - kHalf;
  std::vector<LinearStretchPlace> places(static_cast<size_t>(dstCount));
  for (LinearStretchPlace& p : places) {
    const int index = static_cast<int>(static_cast<uint32_t>(place) >> kPlaceBits);
    if (place < 0) {
      p = LinearStretchPlace{0, 0, 0};
    } else if (index > srcCount - 2) {
      p = LinearStretchPlace{srcCount - 1, 0, 0};
    } else {
      p = LinearStretchPlace{index, 1,
                static_cast<uint32_t>(place >> (kPlaceBits - kWeightBits)) & (kWeightOne - 1)};
    }
    place += step;
  }
  return places;
}

void LinearStretch::Prepare(int srcW, int srcH, int dstW, int dstH) {
  srcW_ = std::max(srcW, 1);
  srcH_ = std::max(srcH, 1);
  dstW_ = std::max(dstW, 1);
  dstH_ = std::max(dstH, 1);
  rows_ = Places(srcH_, dstH_);
  columns_ = Places(srcW_, dstW_);
  // The pixel after the last one: a held right edge weighs it for nothing.
  down_.assign(4 * (static_cast<size_t>(srcW_) + 1), 0);
}

void LinearStretch::Stretch(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch,
                            int firstRow, int endRow) {
  const auto* srcBytes = reinterpret_cast<const uint8_t*>(src);
  auto* dstBytes = reinterpret_cast<uint8_t*>(dst);
  firstRow = std::max(firstRow, 0);
  endRow = std::min(endRow, dstH_);
  uint16_t* down = down_.data();
  const size_t channels = 4 * static_cast<size_t>(srcW_);
  for (int y = firstRow; y < endRow; ++y) {
    const LinearStretchPlace& row = rows_[static_cast<size_t>(y)];
    const uint8_t* top = srcBytes + static_cast<size_t>(row.index) * static_cast<size_t>(srcPitch);
    const uint8_t* bottom = top + static_cast<size_t>(row.next) * static_cast<size_t>(srcPitch);
    // Down the column first, once for each source channel of the row.
    BlendDown(top, bottom, row.weight, channels, down);
    BlendAlong(down, columns_.data(), dstW_,
               reinterpret_cast<uint32_t*>(dstBytes + static_cast<size_t>(y) *
                                                          static_cast<size_t>(dstPitch)));
  }
}

}  // namespace gfx
