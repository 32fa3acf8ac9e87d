// The soak's measure of memory growth: the line fitted through all the samples.
#include <gtest/gtest.h>

#include "reliability/soak_fixtures.h"

namespace modes_test {
namespace {

// Memory that climbs a little with every sample fails; a waver of a tenth either way does not.
TEST(SoakGrowth, IsReadOffTheLineThroughAllSamples) {
  EXPECT_NEAR(FittedGrowth({100, 110, 120, 130}), 0.3, 1e-9);
  EXPECT_NEAR(FittedGrowth({500, 560, 450, 550, 460, 540, 470, 555, 455, 500}), 0.0, 0.05);
  EXPECT_GT(FittedGrowth({500, 540, 520, 560, 545, 580, 565, 600, 590, 620}), 0.05);
  EXPECT_NEAR(FittedGrowth({400, 380, 360}), -0.1, 1e-9);
}

}  // namespace
}  // namespace modes_test
