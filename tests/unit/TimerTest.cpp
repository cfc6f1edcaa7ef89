#include "platform/Timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "platform/KelvoError.h"
#include "tests/support/FakeMessagePump.h"
#include "tests/support/FakeTimerHost.h"

namespace kelvo {
namespace {

class TimerTest : public ::testing::Test {
 protected:
  Timer::TickHandler Count() {
    return [this](Timer&) { ++ticks_; };
  }

  FakeMessagePump pump_;
  FakeTimerHost host_{pump_};
  int ticks_ = 0;
};

TEST_F(TimerTest, IntervalZeroLeavesTheTimerDisabled) {
  Timer timer(host_, 0, Count());
  timer.SetEnabled(true);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(host_.RunningCount(), 0);
}

TEST_F(TimerTest, IntervalChangesRestartAnEnabledTimer) {
  Timer timer(host_, 100, Count());
  EXPECT_EQ(host_.RunningCount(), 0) << "created stopped";
  timer.SetEnabled(true);
  pump_.RunFor(250);
  EXPECT_EQ(ticks_, 2);

  // The same interval keeps the running timer: its next tick is still due at 300.
  timer.SetInterval(100);
  pump_.RunFor(50);
  EXPECT_EQ(ticks_, 3);

  // A new interval counts from now (300).
  timer.SetInterval(200);
  pump_.RunFor(199);
  EXPECT_EQ(ticks_, 3);
  pump_.RunFor(1);
  EXPECT_EQ(ticks_, 4);

  // Interval 0 stops the platform timer but the timer stays enabled, and a new interval resumes.
  timer.SetInterval(0);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(host_.RunningCount(), 0);
  pump_.RunFor(1000);
  EXPECT_EQ(ticks_, 4);
  timer.SetInterval(50);
  pump_.RunFor(50);
  EXPECT_EQ(ticks_, 5);

  // A disabled timer only stores the interval.
  timer.SetEnabled(false);
  timer.SetInterval(30);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(host_.RunningCount(), 0);
}

TEST_F(TimerTest, ClearingTheHandlerStopsThePlatformTimerAndAHandlerGivenBackResumes) {
  Timer timer(host_, 100, Count());
  timer.SetEnabled(true);
  timer.SetOnTimer(nullptr);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(host_.RunningCount(), 0);

  timer.SetOnTimer(Count());
  pump_.RunFor(100);
  EXPECT_EQ(ticks_, 1) << "an enabled timer must tick again once it has a handler";
}

TEST_F(TimerTest, OneShotStopsBeforeItsHandlerWhichMayStartItAgain) {
  Timer timer(host_, 100, nullptr);
  timer.SetOneShot(true);
  timer.SetOnTimer([&](Timer& sender) {
    ++ticks_;
    EXPECT_FALSE(sender.Enabled());
    if (ticks_ == 1) sender.SetEnabled(true);
  });
  timer.SetEnabled(true);
  pump_.RunFor(1000);
  EXPECT_EQ(ticks_, 2);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(host_.RunningCount(), 0);
}

TEST_F(TimerTest, AHandlerMayDestroyItsOwnTimer) {
  auto timer = std::make_unique<Timer>(host_, 100, nullptr);
  timer->SetOnTimer([&](Timer&) {
    ++ticks_;
    timer.reset();
  });
  timer->SetEnabled(true);
  pump_.RunFor(1000);
  EXPECT_EQ(ticks_, 1);
  EXPECT_EQ(host_.RunningCount(), 0);
}

TEST_F(TimerTest, DestructionStopsThePlatformTimer) {
  {
    Timer timer(host_, 100, Count());
    timer.SetEnabled(true);
    EXPECT_EQ(host_.RunningCount(), 1);
  }
  EXPECT_EQ(host_.RunningCount(), 0);
}

// A host whose ticks the test delivers itself, also for timers already stopped (a tick that was
// on its way in the queue), and which can run out of timers.
class ManualTimerHost : public TimerHost {
 public:
  bool outOfTimers = false;

  TimerId StartTimer(uint32_t, std::function<void()> onTick) override {
    if (outOfTimers) throw KelvoError("Starting a timer: no timers left");
    ticks_[nextId_] = std::move(onTick);
    running_[nextId_] = true;
    return nextId_++;
  }
  void StopTimer(TimerId id) override { running_[id] = false; }

  void Fire(TimerId id) { ticks_.at(id)(); }
  bool Running(TimerId id) { return running_[id]; }

 private:
  TimerId nextId_ = 1;
  std::map<TimerId, std::function<void()>> ticks_;
  std::map<TimerId, bool> running_;
};

TEST(SharedTimerHostTest, ATickOfAStoppedOrReplacedPlatformTimerIsIgnored) {
  ManualTimerHost host;
  int ticks = 0;
  Timer timer(host, 100, [&](Timer&) { ++ticks; });
  timer.SetEnabled(true);  // platform timer 1
  timer.SetInterval(200);  // platform timer 2
  EXPECT_FALSE(host.Running(1));
  host.Fire(1);
  EXPECT_EQ(ticks, 0);
  host.Fire(2);
  EXPECT_EQ(ticks, 1);

  timer.SetEnabled(false);
  host.Fire(2);
  EXPECT_EQ(ticks, 1);
}

TEST(SharedTimerHostTest, AHostOutOfTimersLeavesTheTimerDisabled) {
  ManualTimerHost host;
  int ticks = 0;
  Timer timer(host, 100, [&](Timer&) { ++ticks; });
  host.outOfTimers = true;
  timer.SetEnabled(true);
  EXPECT_FALSE(timer.Enabled());

  // A restart that fails stops the old platform timer too: nothing claims to run.
  host.outOfTimers = false;
  timer.SetEnabled(true);
  host.outOfTimers = true;
  timer.SetInterval(50);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_FALSE(host.Running(1));
  host.Fire(1);
  EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace kelvo
