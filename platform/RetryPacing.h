#pragma once

#include <chrono>
#include <optional>

namespace kelvo {

// When to try again something that failed and costs a call to the system at each try, such as
// opening the system's event log: the first try at once, and after a failure the next one no
// sooner than the interval later. What succeeds is kept by whoever tried, who then stops asking.
//
// Times are those of a steady clock, given by the caller. Not thread-safe: the thread that tries
// alone uses it.
class RetryPacing {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  explicit RetryPacing(std::chrono::steady_clock::duration interval) : interval_(interval) {}

  // Whether a try may be made at now.
  bool MayTry(TimePoint now) const { return !failedAt_ || now - *failedAt_ >= interval_; }
  // The try made at now failed.
  void Failed(TimePoint now) { failedAt_ = now; }

 private:
  const std::chrono::steady_clock::duration interval_;
  std::optional<TimePoint> failedAt_;
};

}  // namespace kelvo
