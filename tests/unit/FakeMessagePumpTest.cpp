#include "tests/support/FakeMessagePump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace kelvo {
namespace {

// A wait broken so that it spins at one instant, by polling or by waiting over a due message
// without dispatching it, must make its test fail rather than hang: the fake's clock moves on as
// real time would, and the loop ends; a message waited over is named on the standard error. Each
// loop is capped here, so that a broken guard fails this test instead of hanging it.
TEST(FakeMessagePump, ALoopThatSpinsAtOneInstantStillSeesTimePass) {
  const struct {
    const char* loop;
    std::function<void(FakeMessagePump&, uint32_t remaining)> round;
  } cases[] = {
      {"polls", [](FakeMessagePump& pump, uint32_t) { pump.ProcessMessages(); }},
      {"waits without dispatching",
       [](FakeMessagePump& pump, uint32_t remaining) { pump.WaitForMessages(remaining); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loop);
    FakeMessagePump pump(0xFFFFFFFFu - 3);  // across the wrap, as a real wait may be
    int handled = 0;
    pump.Post([&] { ++handled; });
    const uint32_t start = pump.TickCount();
    long rounds = 0;
    ::testing::internal::CaptureStderr();
    while (pump.TickCount() - start < 10 && rounds < 1'000'000) {
      c.round(pump, 10 - (pump.TickCount() - start));
      ++rounds;
    }
    const std::string note = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(pump.Now(), 10u);
    EXPECT_LT(rounds, 1'000'000);
    const bool waitedOver = c.loop != cases[0].loop;  // waiting alone dispatches nothing
    EXPECT_EQ(handled, waitedOver ? 0 : 1);
    EXPECT_EQ(note.find("a wait that does not dispatch") != std::string::npos, waitedOver) << note;
  }
}

}  // namespace
}  // namespace kelvo
