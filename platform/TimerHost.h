#pragma once

#include <cstdint>
#include <functional>

namespace kelvo {

// Window timers without a window of their own: all timers of one host share one hidden window and
// are delivered as messages of the thread's queue, so a tick runs only where messages are
// dispatched (the message loop or a wait that processes messages).
//
// A callback may start or stop timers, its own included. An error it raises does not escape into
// the message loop: the host hands it to the error handler it was built with.
class TimerHost {
 public:
  using TimerId = uint32_t;
  static constexpr TimerId kNoTimer = 0;

  virtual ~TimerHost() = default;

  // Starts a timer that calls onTick every intervalMs (at least 1 ms) until it is stopped. Returns
  // its id, never kNoTimer. Raises KelvoError when the platform has no timer left.
  virtual TimerId StartTimer(uint32_t intervalMs, std::function<void()> onTick) = 0;

  // Stops the timer; an id that is not running (kNoTimer included) is ignored. No tick of a
  // stopped timer is delivered afterwards.
  virtual void StopTimer(TimerId id) = 0;
};

}  // namespace kelvo
