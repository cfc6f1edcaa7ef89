// The drawer's state on the status board, as the watch's events set it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "log/LogEvents.h"
#include "server/StatusBoard.h"

namespace kelvo {
namespace {

using State = TillStatus::DrawerState;
using std::chrono::seconds;

constexpr TillStatus::TimePoint kStateBoardStart{std::chrono::hours(24 * 365 * 50)};
const std::string kDrawer = "Drawer on network printer 127.0.0.1:9100";

// Each event in turn, at one second after the one before, and the state, since when the drawer is
// open (seconds after the start) and how often it was left open after it.
TEST(DrawerStateBoard, TheStateFollowsTheWatchsEvents) {
  auto now = kStateBoardStart;
  StatusBoard board("2.2.0", [&now] { return now; });
  const struct {
    LogEvent event;
    State state;
    std::optional<int> openSince;
    uint64_t leftOpen;
  } steps[] = {
      {DrawerOpened(kDrawer), State::kUnknown, std::nullopt, 0},
      {DrawerSeenOpen(kDrawer), State::kOpen, 2, 0},
      {DrawerLeftOpen(kDrawer, 60), State::kOpen, 2, 1},
      {DrawerClosedAfterLeftOpen(kDrawer, 75), State::kClosed, std::nullopt, 1},
      {DrawerOpened(kDrawer), State::kUnknown, std::nullopt, 1},
      {DrawerSeenOpen(kDrawer), State::kOpen, 6, 1},
      {DrawerStateUnknown(kDrawer, "still open after 600 seconds, no longer watched"),
       State::kUnknown, std::nullopt, 1},
      {DrawerOpened(kDrawer), State::kUnknown, std::nullopt, 1},
      {DrawerClosed(kDrawer, 3), State::kClosed, std::nullopt, 1},
      {DrawerOpened(kDrawer), State::kUnknown, std::nullopt, 1},
      {DrawerSeenOpen(kDrawer), State::kOpen, 11, 1},
      // A new opening that fails has still ended the watch before it.
      {DrawerNotOpened(kDrawer, "connecting to 127.0.0.1:9100: no answer within 300 ms"),
       State::kUnknown, std::nullopt, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.event.Text());
    now += seconds(1);
    board.Changed(step.event);
    const TillStatus::Drawer drawer = board.Status().drawer;
    EXPECT_EQ(drawer.state, step.state);
    EXPECT_EQ(drawer.openSince, step.openSince
                                    ? std::optional(kStateBoardStart + seconds(*step.openSince))
                                    : std::nullopt);
    EXPECT_EQ(drawer.leftOpen, step.leftOpen);
  }
  EXPECT_EQ(board.Status().drawer.opened, 4u);
}

}  // namespace
}  // namespace kelvo
