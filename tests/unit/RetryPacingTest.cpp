#include "platform/RetryPacing.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kelvo {
namespace {

using namespace std::chrono_literals;

// The first try is at once; after a failure the next one waits the whole interval, counted from
// the last failure, however many tries were refused meanwhile.
TEST(RetryPacing, TriesAgainOnlyAnIntervalAfterTheLastFailure) {
  const RetryPacing::TimePoint start{1h};
  RetryPacing pacing(60s);
  EXPECT_TRUE(pacing.MayTry(start));
  pacing.Failed(start);
  struct Case {
    std::chrono::milliseconds after;
    bool mayTry;
  };
  for (const Case& c : {Case{0ms, false}, Case{1s, false}, Case{59999ms, false}, Case{60s, true},
                        Case{10min, true}}) {
    EXPECT_EQ(pacing.MayTry(start + c.after), c.mayTry) << c.after.count() << " ms";
  }
  pacing.Failed(start + 90s);
  EXPECT_FALSE(pacing.MayTry(start + 149s));
  EXPECT_TRUE(pacing.MayTry(start + 150s));
}

}  // namespace
}  // namespace kelvo
