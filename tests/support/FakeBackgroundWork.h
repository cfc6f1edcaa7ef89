#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/BackgroundWork.h"
#include "tests/support/FakeMessagePump.h"
#include "tests/support/FakeTimerHost.h"

namespace kelvo {

// A worker thread on virtual time, for tests that never sleep. The worker has a clock and queue of
// its own (pump) with timers on it, as a real worker thread has; its devices are made on them when
// first needed (its first job, or devices()). The owner is the test's window thread, the pump
// given.
//
// Two ways to run the jobs:
// - automatic (the default): each job runs when its turn comes, as a message of the owner's pump
//   (at once when nothing runs), and takes jobMs of the owner's time without blocking it; its
//   completion is a message of the owner's pump at the end of that time.
// - held: jobs wait until the test runs them with RunNext, one at a time; the oldest one counts as
//   the job in progress (Busy names it). Its completion is a message of the owner's pump at the
//   owner's time of that moment. A job that is never run is a call that never returns.
// Work of the owner that is to happen while a job runs (another thread meanwhile) is done from
// inside the job through the fake devices it calls. Time passes for an idle worker as for its
// owner: before each job, the worker's clock catches up with the owner's, its timers ticking
// meanwhile as an idle worker thread's do. (A job's own waits may leave the worker's clock ahead.)
class FakeBackgroundWork : public BackgroundWork {
 public:
  // The worker's tick count starts at workerStartTick (near 2^32 to see it wrap).
  FakeBackgroundWork(FakeMessagePump& owner, MakeDevices makeDevices, uint32_t workerStartTick = 0);
  ~FakeBackgroundWork() override;

  // The worker thread's own clock and queue, and its timers.
  FakeMessagePump pump;
  FakeTimerHost timers;

  bool held = false;
  uint64_t jobMs = 0;
  // The next this many Runs fail as when the system has no thread left to start.
  int refuseRuns = 0;
  int jobsRun = 0;

  void Run(const char* what, Job job, Completion completion) override;
  void Finish(Completion ended) override;
  std::string Busy() override;

  // Held: runs the oldest job waiting (or the thread's end, once it is its turn); false when
  // nothing waits.
  bool RunNext();
  // Held: runs every job waiting, those the jobs give included.
  void RunAll() {
    while (RunNext()) {
    }
  }
  size_t Waiting() const { return items_.size(); }
  // The devices, made now if they are not yet; none once the thread has ended.
  Devices* devices();
  bool Ended() const { return ended_; }
  // The thread ends now: jobs still waiting are dropped and the devices destroyed. For a fixture
  // whose devices refer to its other members, before those go.
  void EndNow();
  // Whether a job of this worker is running now: for fake devices that check the thread they are
  // called on.
  bool InJob() const { return inJob_; }

 private:
  struct Item {
    const char* what;  // none: the thread's end
    Job job;
    Completion completion;
  };

  void Schedule();
  void Step(uint64_t completionAt);

  FakeMessagePump& owner_;
  MakeDevices makeDevices_;
  std::unique_ptr<Devices> devices_;
  std::deque<Item> items_;
  uint64_t freeAt_ = 0;
  bool finishing_ = false;
  bool ended_ = false;
  bool inJob_ = false;
  const char* running_ = nullptr;
};

}  // namespace kelvo
