#pragma once

#include <mutex>
#include <vector>

#include "platform/SystemEventLog.h"

namespace kelvo {

// Keeps the events reported, in order. Reported on the log writer's thread, read on the test's.
class FakeSystemEventLog : public SystemEventLog {
 public:
  void Report(const SystemEvent& event) override {
    std::lock_guard lock(mutex_);
    reported_.push_back(event);
  }
  std::vector<SystemEvent> Reported() const {
    std::lock_guard lock(mutex_);
    return reported_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<SystemEvent> reported_;
};

}  // namespace kelvo
