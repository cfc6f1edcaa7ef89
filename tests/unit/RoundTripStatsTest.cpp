/*
 * Checks that round-trip samples in any order summarise by nearest rank to median, 99th percentile
 * and maximum, for many samples, one sample and none.
 */
#include "tools/kelvo-send/RoundTripStats.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kelvo {
namespace {

TEST(SummariseRoundTrips, MedianP99AndMaxByNearestRank) {
  std::vector<int64_t> samples(1000);
  std::iota(samples.begin(), samples.end(), 1);  // 1..1000 µs
  // Reversed, so the result cannot depend on the samples arriving sorted.
  std::reverse(samples.begin(), samples.end());
  RoundTripStats stats = SummariseRoundTrips(samples);
  // Among 1000 sorted values, the median is rank 500 and p99 is rank 990.
  EXPECT_EQ(stats.medianUs, 500);
  EXPECT_EQ(stats.p99Us, 990);
  EXPECT_EQ(stats.maxUs, 1000);

  stats = SummariseRoundTrips({42});
  EXPECT_EQ(stats.medianUs, 42);
  EXPECT_EQ(stats.p99Us, 42);
  EXPECT_EQ(stats.maxUs, 42);

  stats = SummariseRoundTrips({});
  EXPECT_EQ(stats.maxUs, 0);
}

}  // namespace
}  // namespace kelvo
