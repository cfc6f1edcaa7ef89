#include "tests/support/FakeTimerHost.h"

#include <utility>

namespace kelvo {

FakeTimerHost::~FakeTimerHost() {
  for (auto& [id, timer] : timers_) pump_.Cancel(timer.pending);
}

TimerHost::TimerId FakeTimerHost::StartTimer(uint32_t intervalMs, std::function<void()> onTick) {
  TimerId id = nextId_++;
  timers_[id] = Timer{intervalMs == 0 ? 1 : intervalMs, std::move(onTick), 0};
  Schedule(id);
  return id;
}

void FakeTimerHost::StopTimer(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  pump_.Cancel(it->second.pending);
  timers_.erase(it);
}

void FakeTimerHost::Schedule(TimerId id) {
  Timer& timer = timers_.at(id);
  timer.pending = pump_.PostAfter(timer.intervalMs, [this, id] {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // The next tick is due one interval after this one; the callback may stop the timer.
    Schedule(id);
    std::function<void()> onTick = it->second.onTick;
    onTick();
  });
}

}  // namespace kelvo
