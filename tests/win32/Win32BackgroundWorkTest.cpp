#include "platform/win32/Win32BackgroundWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageWait.h"
#include "platform/win32/Handles.h"
#include "platform/win32/VendorCall.h"
#include "platform/win32/Win32MessagePump.h"

namespace kelvo {
namespace {

// Devices that note the thread of everything done to them, and may start a timer of their thread.
struct ThreadNotes : BackgroundWork::Devices {
  struct Notes {
    DWORD made = 0;
    DWORD destroyed = 0;
    std::vector<DWORD> used;
    DWORD ticked = 0;
  };
  ThreadNotes(Notes& notes, TimerHost& timers) : notes_(notes), timers_(timers) {
    notes_.made = GetCurrentThreadId();
  }
  ~ThreadNotes() override {
    if (timer_ != TimerHost::kNoTimer) timers_.StopTimer(timer_);
    notes_.destroyed = GetCurrentThreadId();
  }
  void Use() { notes_.used.push_back(GetCurrentThreadId()); }
  void StartTimer(std::function<void()> onTick) { timer_ = timers_.StartTimer(10, onTick); }

  Notes& notes_;
  TimerHost& timers_;
  TimerHost::TimerId timer_ = TimerHost::kNoTimer;
};

bool WaitFor(Win32MessagePump& pump, const std::function<bool()>& done) {
  return WaitWithMessagesUntil(pump, 5000, done);
}

// The devices are made, used and destroyed on the work's own thread; jobs run there one after
// another; their completions, and the thread's end, come back to the thread that gave them, in
// order, while it dispatches its messages.
TEST(Win32BackgroundWork, DevicesLiveAndDieOnTheirThreadAndCompletionsComeBackInOrder) {
  Win32MessagePump pump;
  ThreadNotes::Notes notes;
  const DWORD caller = GetCurrentThreadId();
  std::vector<std::string> events;
  {
    Win32BackgroundWork work(
        [&notes](MessagePump&, TimerHost& timers) {
          return std::make_unique<ThreadNotes>(notes, timers);
        },
        [](const std::string&) {}, Win32BackgroundWork::Apartment::kSingleThreaded);
    for (int i = 0; i < 3; ++i) {
      RunOn<ThreadNotes>(
          work, "using", [](ThreadNotes& devices) { devices.Use(); },
          [&events, caller, i] {
            EXPECT_EQ(GetCurrentThreadId(), caller);
            events.push_back("done " + std::to_string(i));
          });
    }
    work.Finish([&events, caller] {
      EXPECT_EQ(GetCurrentThreadId(), caller);
      events.push_back("ended");
    });
    work.Run(
        "after the finish", [&events](BackgroundWork::Devices&) { events.push_back("ran"); },
        nullptr);
    EXPECT_TRUE(WaitFor(pump, [&] { return events.size() == 4; }));
  }
  EXPECT_EQ(events, (std::vector<std::string>{"done 0", "done 1", "done 2", "ended"}));
  EXPECT_NE(notes.made, caller);
  EXPECT_EQ(notes.used, (std::vector<DWORD>{notes.made, notes.made, notes.made}));
  EXPECT_EQ(notes.destroyed, notes.made);
}

// The work's thread has timers of its own, which tick there between jobs; an error a timer's
// callback raises reaches the owner's error report on the owner's thread.
TEST(Win32BackgroundWork, TimersTickOnTheWorkersThreadAndTheirErrorsComeBack) {
  Win32MessagePump pump;
  ThreadNotes::Notes notes;
  std::vector<std::string> errors;
  std::atomic<bool> ticked = false;
  Win32BackgroundWork work(
      [&notes](MessagePump&, TimerHost& timers) {
        return std::make_unique<ThreadNotes>(notes, timers);
      },
      [&errors](const std::string& text) { errors.push_back(text); });
  RunOn<ThreadNotes>(
      work, "starting a timer",
      [&ticked](ThreadNotes& devices) {
        devices.StartTimer([&devices, &ticked] {
          devices.notes_.ticked = GetCurrentThreadId();
          ticked = true;
          throw KelvoError("the timer failed");
        });
      },
      nullptr);
  EXPECT_TRUE(WaitFor(pump, [&] { return ticked && !errors.empty(); }));
  EXPECT_EQ(notes.ticked, notes.made);
  EXPECT_EQ(errors.front(), "the timer failed");
}

// What the thread is busy with: the vendor's call a job is in, else the job's name; nothing once
// it is idle. A job that does not return holds the thread's end, never the owner.
TEST(Win32BackgroundWork, BusyNamesTheVendorsCallAJobIsIn) {
  Win32MessagePump pump;
  UniqueHandle inside(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Win32BackgroundWork work(
      [](MessagePump&, TimerHost&) { return std::make_unique<BackgroundWork::Devices>(); },
      [](const std::string&) {});
  EXPECT_EQ(work.Busy(), "");
  bool done = false;
  bool ended = false;
  work.Run(
      "showing rows",
      [&](BackgroundWork::Devices&) {
        CallVendor("DisplayTextAt", [&] {
          SetEvent(inside.get());
          WaitForSingleObject(release.get(), INFINITE);
        });
      },
      [&done] { done = true; });
  work.Finish([&ended] { ended = true; });
  ASSERT_EQ(WaitForSingleObject(inside.get(), 5000), WAIT_OBJECT_0);
  EXPECT_EQ(work.Busy(), "DisplayTextAt");
  WaitWithMessages(pump, 100);
  EXPECT_FALSE(done);
  EXPECT_FALSE(ended);
  SetEvent(release.get());
  EXPECT_TRUE(WaitFor(pump, [&] { return ended; }));
  EXPECT_TRUE(done);
  EXPECT_EQ(work.Busy(), "");
}

}  // namespace
}  // namespace kelvo
