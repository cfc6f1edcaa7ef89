#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/BackgroundWork.h"
#include "tests/support/FakeMessagePump.h"

namespace kelvo {

// Work on the fake pump's virtual time: each job runs when its turn comes (at once when nothing is
// running), takes jobMs of virtual time without blocking the test's thread, and its completion is
// a message of the pump at the end of that time. Jobs run one at a time, in order.
class FakeBackgroundWork : public BackgroundWork {
 public:
  explicit FakeBackgroundWork(FakeMessagePump& pump) : pump_(pump) {}

  // How long each job takes.
  uint64_t jobMs = 0;
  // Jobs run so far.
  int jobsRun = 0;

  void Run(Job job, Completion completion) override {
    // A job starts when the one before has ended: one after another on the one work thread.
    const uint64_t start = std::max(pump_.Now(), freeAt_);
    freeAt_ = start + jobMs;
    pump_.PostAt(start, [this, job = std::move(job)] {
      ++jobsRun;
      try {
        job();
      } catch (...) {
      }
    });
    pump_.PostAt(freeAt_, std::move(completion));
  }

 private:
  FakeMessagePump& pump_;
  uint64_t freeAt_ = 0;
};

}  // namespace kelvo
