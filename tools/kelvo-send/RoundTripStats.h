#pragma once

#include <cstdint>
#include <vector>

namespace kelvo {

struct RoundTripStats {
  int64_t medianUs = 0;
  int64_t p99Us = 0;
  int64_t maxUs = 0;
};

// Median, 99th percentile (nearest rank) and maximum of round-trip times in microseconds; all 0
// for no samples.
RoundTripStats SummariseRoundTrips(std::vector<int64_t> samplesUs);

}  // namespace kelvo
