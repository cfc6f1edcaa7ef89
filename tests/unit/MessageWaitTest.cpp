#include "platform/MessageWait.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/FakeMessagePump.h"

namespace kelvo {
namespace {

// The wait returns no earlier than asked, whatever the tick count is, the wrap included.
TEST(WaitWithMessages, ReturnsAfterTheTimeWhereverTheCounterStands) {
  for (uint32_t startTick : {0u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu - 50, 0xFFFFFFFFu}) {
    FakeMessagePump pump(startTick);
    WaitWithMessages(pump, 100);
    EXPECT_EQ(pump.Now(), 100u) << startTick;
  }
}

TEST(WaitWithMessages, ProcessesTheQueueAtLeastOnce) {
  for (int ms : {0, -5}) {
    FakeMessagePump pump;
    int handled = 0;
    pump.Post([&] { ++handled; });
    WaitWithMessages(pump, ms);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(pump.Now(), 0u);
  }
}

TEST(WaitWithMessages, DispatchesEachMessageWhenItArrivesAndRunsNestedWork) {
  FakeMessagePump pump(0xFFFFFFFFu - 30);  // the counter wraps during the wait
  std::vector<uint64_t> handledAt;
  pump.PostAt(50, [&] {
    handledAt.push_back(pump.Now());
    // A request handled inside the wait may wait itself.
    WaitWithMessages(pump, 20);
    handledAt.push_back(pump.Now());
  });
  pump.PostAt(80, [&] { handledAt.push_back(pump.Now()); });
  WaitWithMessages(pump, 100);
  EXPECT_EQ(handledAt, (std::vector<uint64_t>{50, 70, 80}));
  EXPECT_EQ(pump.Now(), 100u);
}

TEST(WaitWithMessages, BlocksInsteadOfPolling) {
  FakeMessagePump pump;
  WaitWithMessages(pump, 200);
  EXPECT_EQ(pump.Now(), 200u);
  EXPECT_LE(pump.ProcessCalls(), 2);
  EXPECT_LE(pump.WaitCalls(), 1);
}

TEST(WaitWithMessages, AWaitLongerThanHalfTheCounterStillEnds) {
  FakeMessagePump pump(0x90000000u);
  WaitWithMessages(pump, 0x7FFFFFFF);
  EXPECT_EQ(pump.Now(), 0x7FFFFFFFu);
}

}  // namespace
}  // namespace kelvo
