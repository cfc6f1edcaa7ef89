#pragma once

#include <cstdint>
#include <functional>

#include "platform/TimerHost.h"

namespace kelvo {

// The program's one kind of timer. Every timer runs on the timer host of the thread that made it
// (each thread with timers has one, with a hidden window of its own); ticks arrive as messages,
// so a tick runs only where that thread dispatches its messages.
// A timer belongs to the object that holds it: its destruction stops it, so an object that goes
// away takes its timers with it, and nobody keeps the host's timer ids.
//
// Two ways to drive it. An owner that runs a timer for one purpose uses Start and Stop. The
// property form (Enabled, Interval, OneShot, OnTimer) follows these rules:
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
class Timer {
 public:
  using TickHandler = std::function<void(Timer& sender)>;

  static constexpr uint32_t kDefaultInterval = 1000;

  explicit Timer(TimerHost& host);
  Timer(TimerHost& host, uint32_t interval, TickHandler onTimer);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // (Re)starts the timer with intervalMs (at least 1 ms): its first tick is one interval from
  // now. Raises KelvoError when the host has no timer left; the timer is then stopped.
  void Start(uint32_t intervalMs);
  // Stops the timer; no tick of it is delivered afterwards.
  void Stop() { SetEnabled(false); }
  // Whether the timer runs (started and not stopped).
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t interval);
  bool OneShot() const { return oneShot_; }
  void SetOneShot(bool oneShot) { oneShot_ = oneShot; }
  const TickHandler& OnTimer() const { return onTimer_; }
  void SetOnTimer(TickHandler onTimer);

 private:
  // Starts the platform timer with Interval; a host out of timers raises KelvoError.
  void StartPlatformTimer();
  // The property form's start: a host out of timers leaves the timer disabled.
  void Restart();
  void StopPlatformTimer();
  void Tick(uint32_t generation);

  TimerHost& host_;
  bool enabled_ = false;
  uint32_t interval_ = kDefaultInterval;
  bool oneShot_ = false;
  TickHandler onTimer_;
  TimerHost::TimerId platformTimer_ = TimerHost::kNoTimer;
  // Counts the platform timers this timer has started and stopped, so that each tick can tell
  // whether it still belongs to the running one.
  uint32_t generation_ = 0;
};

}  // namespace kelvo
