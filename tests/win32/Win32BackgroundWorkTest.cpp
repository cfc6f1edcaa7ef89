#include "platform/win32/Win32BackgroundWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageWait.h"
#include "platform/win32/Win32MessagePump.h"

namespace kelvo {
namespace {

// Jobs run one after another on one thread of their own; their completions come back to the
// thread that gave them, in the same order, while it dispatches its messages.
TEST(Win32BackgroundWork, JobsRunInOrderOnTheirThreadAndCompleteOnTheCallers) {
  Win32MessagePump pump;
  Win32BackgroundWork work([](const std::string&) {});
  const DWORD caller = GetCurrentThreadId();
  std::vector<DWORD> jobThreads(3);
  std::vector<std::string> events;
  for (int i = 0; i < 3; ++i) {
    work.Run([&jobThreads, i] { jobThreads[i] = GetCurrentThreadId(); },
             [&events, caller, i] {
               EXPECT_EQ(GetCurrentThreadId(), caller);
               events.push_back("done " + std::to_string(i));
             });
  }
  for (int wait = 0; wait < 100 && events.size() < 3; ++wait) WaitWithMessages(pump, 10);
  EXPECT_EQ(events, (std::vector<std::string>{"done 0", "done 1", "done 2"}));
  EXPECT_NE(jobThreads[0], caller);
  EXPECT_EQ(jobThreads[1], jobThreads[0]);
  EXPECT_EQ(jobThreads[2], jobThreads[0]);
}

// A job that never returns (a vendor's code that hangs) does not keep the program from ending:
// destruction gives it its time, then gives up on it (a destruction that waited for ever would
// hang this test).
TEST(Win32BackgroundWork, AStuckJobIsAbandonedAtTheEnd) {
  auto stuck = std::make_shared<std::atomic<bool>>(true);
  const DWORD start = GetTickCount();
  {
    Win32BackgroundWork work([](const std::string&) {});
    work.Run(
        [stuck] {
          while (*stuck) Sleep(10);
        },
        [] {});
    Sleep(50);
  }
  const DWORD took = GetTickCount() - start;
  EXPECT_GE(took + 50, Win32BackgroundWork::kFinishTimeoutMs);
  *stuck = false;  // lets the abandoned thread end
}

}  // namespace
}  // namespace kelvo
