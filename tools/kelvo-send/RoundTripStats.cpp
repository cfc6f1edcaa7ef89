#include "tools/kelvo-send/RoundTripStats.h"

#include <algorithm>

namespace kelvo {

namespace {
// Nearest-rank percentile of sorted samples: the smallest value with at least p % of the samples
// at or below it.
int64_t Percentile(const std::vector<int64_t>& sorted, int percent) {
  size_t rank = (sorted.size() * static_cast<size_t>(percent) + 99) / 100;
  return sorted[rank == 0 ? 0 : rank - 1];
}
}  // namespace

RoundTripStats SummariseRoundTrips(std::vector<int64_t> samplesUs) {
  RoundTripStats stats;
  if (samplesUs.empty()) return stats;
  std::sort(samplesUs.begin(), samplesUs.end());
  stats.medianUs = Percentile(samplesUs, 50);
  stats.p99Us = Percentile(samplesUs, 99);
  stats.maxUs = samplesUs.back();
  return stats;
}

}  // namespace kelvo
