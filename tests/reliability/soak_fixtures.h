// The soak's reading of memory samples.
#pragma once
#include <cstddef>
#include <vector>

namespace modes_test {

// The growth of resident memory over a run, as a fraction of where it stood at the first sample.
// Resident memory wavers by several percent between samples (the allocator hands pages back
// and takes them again), so no one sample is trusted: the growth is that of the straight line
// fitted to all the samples (least squares), from the first sample to the last.
inline double FittedGrowth(const std::vector<long>& samples) {
  const double n = static_cast<double>(samples.size());
  double meanX = 0, meanY = 0;
  for (size_t k = 0; k < samples.size(); ++k) {
    meanX += static_cast<double>(k) / n;
    meanY += static_cast<double>(samples[k]) / n;
  }
  double sxy = 0, sxx = 0;
  for (size_t k = 0; k < samples.size(); ++k) {
    sxy += (static_cast<double>(k) - meanX) * (static_cast<double>(samples[k]) - meanY);
    sxx += (static_cast<double>(k) - meanX) * (static_cast<double>(k) - meanX);
  }
  const double slope = sxx > 0 ? sxy / sxx : 0;
  const double atFirst = meanY - slope * meanX;
  return atFirst > 0 ? slope * (n - 1) / atFirst : 0;
}

}  // namespace modes_test
