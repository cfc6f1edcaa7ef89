#pragma once

#include <functional>
#include <map>

#include "platform/KelvoError.h"
#include "platform/TimerHost.h"
#include "tests/support/FakeMessagePump.h"

namespace kelvo {

// Timers on the fake pump's virtual time: each tick is a message of that pump, due one interval
// after the previous tick was dispatched, as WM_TIMER behaves (ticks never pile up).
class FakeTimerHost : public TimerHost {
 public:
  explicit FakeTimerHost(FakeMessagePump& pump) : pump_(pump) {}
  ~FakeTimerHost() override;

  TimerId StartTimer(uint32_t intervalMs, std::function<void()> onTick) override;
  void StopTimer(TimerId id) override;

  bool IsRunning(TimerId id) const { return timers_.count(id) != 0; }
  int RunningCount() const { return static_cast<int>(timers_.size()); }

 private:
  struct Timer {
    uint32_t intervalMs;
    std::function<void()> onTick;
    FakeMessagePump::MessageId pending;
  };

  void Schedule(TimerId id);

  FakeMessagePump& pump_;
  TimerId nextId_ = 1;
  std::map<TimerId, Timer> timers_;
};

// A host without a timer left: every start fails as SetTimer's does when the system has none.
class NoTimerLeft : public TimerHost {
 public:
  TimerId StartTimer(uint32_t, std::function<void()>) override {
    throw KelvoError("Not enough timers are available");
  }
  void StopTimer(TimerId) override {}
};

}  // namespace kelvo
