// Random numbers, maths in degrees and whole numbers read from data files.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/numbers/degrees.h"
#include "platform/numbers/random_numbers.h"
#include "platform/numbers/whole_number.h"

namespace {

// Each value of the range gets 7000 draws on average. For 1..6 that is 42000 draws, with a
// standard deviation of about 76 per count, so ±400 is about five deviations. For 5..5 every one
// of the 7000 draws is 5.
TEST(Numbers, RandCoversBothBoundsInEitherOrderEvenly) {
  struct Case {
    int32_t a, b;
  };
  // These cover reversed bounds, a range across zero, a single value and two values.
  const Case cases[] = {{1, 6}, {6, 1}, {-3, 3}, {5, 5}, {0, 1}};
  for (const Case& c : cases) {
    const int32_t lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
    std::map<int32_t, int> counts;
    const int draws = 7000 * (hi - lo + 1);
    for (int i = 0; i < draws; ++i) {
      int32_t v = Rand(c.a, c.b);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      ++counts[v];
    }
    EXPECT_EQ(static_cast<int>(counts.size()), hi - lo + 1) << c.a << ".." << c.b;
    for (const auto& [value, n] : counts) EXPECT_NEAR(n, 7000, 400) << value;
  }
  for (int i = 0; i < 1000; ++i) {
    int32_t v = Rand(3);  // one bound: from 1 to 3
    ASSERT_TRUE(v >= 1 && v <= 3);
  }
  // Across the full int32 range, hi - lo + 1 would overflow, so this call is not counted; it only
  // has to return a value.
  int32_t extreme = Rand(INT32_MIN, INT32_MAX);
  (void)extreme;
}

TEST(Numbers, RndStaysBelowItsUpperBoundAndSeedsRepeat) {
  for (int i = 0; i < 10000; ++i) {
    double r = Rnd(2.0, 3.0);
    ASSERT_GE(r, 2.0);
    ASSERT_LT(r, 3.0);
    float f = RndFloat();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
  }
  // Reseeding with 77 repeats the same five Rand results.
  SeedRnd(77);
  EXPECT_EQ(RndSeed(), 77);
  std::vector<int32_t> first;
  for (int i = 0; i < 5; ++i) first.push_back(Rand(0, 1000000));
  SeedRnd(77);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Rand(0, 1000000), first[i]);
}

TEST(Numbers, WholeNumbersAreCutTowardZeroAndOutOfRangeGivesZero) {
  struct Case {
    double value;
    int32_t whole;
  };
  // Values are cut toward zero and kept when the cut value fits in int32, so 2147483647.9 gives
  // INT32_MAX and -2147483648.9 gives INT32_MIN. Anything past that, NaN or infinite gives 0.
  const Case cases[] = {
      {1.9, 1},
      {-1.9, -1},
      {-0.5, 0},
      {2147483520.0, 2147483520},  // the largest float below 2^31
      {2147483647.9, INT32_MAX},
      {2147483648.0, 0},
      {3e9, 0},
      {-2147483648.0, INT32_MIN},
      {-2147483648.9, INT32_MIN},
      {-2147483649.0, 0},
      {-3e9, 0},
      {NAN, 0},
      {INFINITY, 0},
      {-INFINITY, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(WholeNumber(c.value), c.whole) << c.value;
  EXPECT_EQ(WholeNumber(3e9f), 0);  // float arguments too
}

TEST(Numbers, TrigonometryTakesDegrees) {
  EXPECT_NEAR(Sin(90), 1.0, 1e-12);
  EXPECT_NEAR(Cos(180), -1.0, 1e-12);
  EXPECT_NEAR(Tan(45), 1.0, 1e-12);
  EXPECT_NEAR(ATan2(1, 0), 90.0, 1e-12);
  // The y argument comes first, and the third quadrant comes back negative: -135, not 225.
  EXPECT_NEAR(ATan2(-1, -1), -135.0, 1e-12);
  // Sqr returns the square root: 16 gives 4.
  EXPECT_DOUBLE_EQ(Sqr(16), 4.0);
}

}  // namespace
