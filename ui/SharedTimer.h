#pragma once

#include <cstdint>
#include <functional>

#include "platform/TimerHost.h"

namespace kelvo {

// A timer without a window of its own: every timer of the process runs on the one hidden window of
// the timer host. Ticks arrive as messages, so a tick runs only where messages are dispatched.
//
// Rules:
// - Enabled := true with Interval 0 does nothing (Enabled stays false). Otherwise a running timer
//   is stopped first and the platform timer set with Interval; Enabled becomes true only if that
//   worked (a host out of timers leaves it false).
// - Enabled := false stops the platform timer.
// - Interval := v changes nothing when v is the current interval. Otherwise v is stored and an
//   enabled timer restarts with it, or, for v = 0, its platform timer stops while Enabled stays
//   true.
// - OnTimer := h stores h; clearing it while enabled stops the platform timer while Enabled stays
//   true.
// - At each tick a OneShot timer is stopped first; then OnTimer runs, if assigned.
// - Destruction stops the timer.
class TSharedTimer {
 public:
  using TNotifyEvent = std::function<void(TSharedTimer& sender)>;

  static constexpr uint32_t kDefaultInterval = 1000;

  explicit TSharedTimer(TimerHost& host);
  TSharedTimer(TimerHost& host, uint32_t interval, TNotifyEvent onTimer);
  ~TSharedTimer();
  TSharedTimer(const TSharedTimer&) = delete;
  TSharedTimer& operator=(const TSharedTimer&) = delete;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t interval);
  bool OneShot() const { return oneShot_; }
  void SetOneShot(bool oneShot) { oneShot_ = oneShot; }
  const TNotifyEvent& OnTimer() const { return onTimer_; }
  void SetOnTimer(TNotifyEvent onTimer);

 private:
  void Start();
  void StopPlatformTimer();
  void Tick(uint32_t generation);

  TimerHost& host_;
  bool enabled_ = false;
  uint32_t interval_ = kDefaultInterval;
  bool oneShot_ = false;
  TNotifyEvent onTimer_;
  TimerHost::TimerId platformTimer_ = TimerHost::kNoTimer;
  // Counts the platform timers this timer has started and stopped, so that each tick can tell
  // whether it still belongs to the running one.
  uint32_t generation_ = 0;
};

}  // namespace kelvo
