#include "ui/SharedTimer.h"

#include <utility>

#include "platform/KelvoError.h"

namespace kelvo {

TSharedTimer::TSharedTimer(TimerHost& host) : host_(host) {}

TSharedTimer::TSharedTimer(TimerHost& host, uint32_t interval, TNotifyEvent onTimer)
    : host_(host), interval_(interval), onTimer_(std::move(onTimer)) {}

TSharedTimer::~TSharedTimer() { StopPlatformTimer(); }

void TSharedTimer::SetEnabled(bool enabled) {
  if (!enabled) {
    enabled_ = false;
    StopPlatformTimer();
    return;
  }
  if (interval_ != 0) Start();
}

void TSharedTimer::SetInterval(uint32_t interval) {
  if (interval == interval_) return;
  interval_ = interval;
  if (!enabled_) return;
  if (interval_ == 0) {
    StopPlatformTimer();
  } else {
    Start();
  }
}

void TSharedTimer::SetOnTimer(TNotifyEvent onTimer) {
  onTimer_ = std::move(onTimer);
  if (!enabled_) return;
  if (!onTimer_) {
    StopPlatformTimer();
  } else if (platformTimer_ == TimerHost::kNoTimer && interval_ != 0) {
    // A handler given back to a timer that is still enabled: without this the timer would claim
    // to run and never tick again.
    Start();
  }
}

void TSharedTimer::Start() {
  StopPlatformTimer();
  enabled_ = false;
  try {
    platformTimer_ =
        host_.StartTimer(interval_, [this, generation = generation_] { Tick(generation); });
  } catch (const KelvoError&) {
    // Out of timers: the timer stays disabled, which its owner can see.
    return;
  }
  enabled_ = true;
}

void TSharedTimer::StopPlatformTimer() {
  // A tick of the old platform timer that is already on its way must find nothing to do.
  ++generation_;
  const TimerHost::TimerId id = std::exchange(platformTimer_, TimerHost::kNoTimer);
  if (id != TimerHost::kNoTimer) host_.StopTimer(id);
}

void TSharedTimer::Tick(uint32_t generation) {
  if (generation != generation_ || platformTimer_ == TimerHost::kNoTimer) return;
  if (oneShot_) SetEnabled(false);
  // A copy: the handler may replace or clear itself, or stop and restart this timer.
  if (TNotifyEvent onTimer = onTimer_) onTimer(*this);
}

}  // namespace kelvo
