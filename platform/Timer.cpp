#include "platform/Timer.h"

#include <algorithm>
#include <utility>

#include "platform/KelvoError.h"

namespace kelvo {

Timer::Timer(TimerHost& host) : host_(host) {}

Timer::Timer(TimerHost& host, uint32_t interval, TickHandler onTimer)
    : host_(host), interval_(interval), onTimer_(std::move(onTimer)) {}

Timer::~Timer() { StopPlatformTimer(); }

void Timer::Start(uint32_t intervalMs) {
  interval_ = std::max<uint32_t>(intervalMs, 1);
  StartPlatformTimer();
}

void Timer::SetEnabled(bool enabled) {
  if (!enabled) {
    enabled_ = false;
    StopPlatformTimer();
    return;
  }
  if (interval_ != 0) Restart();
}

void Timer::SetInterval(uint32_t interval) {
  if (interval == interval_) return;
  interval_ = interval;
  if (!enabled_) return;
  if (interval_ == 0) {
    StopPlatformTimer();
  } else {
    Restart();
  }
}

void Timer::SetOnTimer(TickHandler onTimer) {
  onTimer_ = std::move(onTimer);
  if (!enabled_) return;
  if (!onTimer_) {
    StopPlatformTimer();
  } else if (platformTimer_ == TimerHost::kNoTimer && interval_ != 0) {
    // A handler given back to a timer that is still enabled: without this the timer would claim
    // to run and never tick again.
    Restart();
  }
}

void Timer::StartPlatformTimer() {
  StopPlatformTimer();
  enabled_ = false;
  platformTimer_ =
      host_.StartTimer(interval_, [this, generation = generation_] { Tick(generation); });
  enabled_ = true;
}

void Timer::Restart() {
  try {
    StartPlatformTimer();
  } catch (const KelvoError&) {
    // Out of timers: the timer stays disabled, which its owner can see.
  }
}

void Timer::StopPlatformTimer() {
  // A tick of the old platform timer that is already on its way must find nothing to do.
  ++generation_;
  const TimerHost::TimerId id = std::exchange(platformTimer_, TimerHost::kNoTimer);
  if (id != TimerHost::kNoTimer) host_.StopTimer(id);
}

void Timer::Tick(uint32_t generation) {
  if (generation != generation_ || platformTimer_ == TimerHost::kNoTimer) return;
  if (oneShot_) SetEnabled(false);
  // A copy: the handler may replace or clear itself, or stop and restart this timer.
  if (TickHandler onTimer = onTimer_) onTimer(*this);
}

}  // namespace kelvo
