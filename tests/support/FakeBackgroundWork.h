#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/BackgroundWork.h"
#include "tests/support/FakeMessagePump.h"
#include "tests/support/FakeTimerHost.h"

namespace kelvo {

// A worker thread on virtual time, for tests that never sleep (FakeWorker gives it its devices).
// The worker has a clock and queue of its own (pump) with timers on it, as a real worker thread
// has; its owner makes its devices on them when first needed (its first task, or Start). The
// owner's thread is the test's window thread, the pump given.
//
// Two ways to run the tasks:
// - automatic (the default): each task runs when its turn comes, as a message of the owner's pump
//   (at once when nothing runs), and takes jobMs of the owner's time without blocking it; its
//   completion is a message of the owner's pump at the end of that time.
// - held: tasks wait until the test runs them with RunNext, one at a time; the oldest one counts as
//   the task in progress (Busy names it). Its completion is a message of the owner's pump at the
//   owner's time of that moment. A task that is never run is a call that never returns.
// Work of the owner that is to happen while a task runs (another thread meanwhile) is done from
// inside the task through the fake devices it calls. Time passes for an idle worker as for its
// owner: before each task, the worker's clock catches up with the owner's, its timers ticking
// meanwhile as an idle worker thread's do. (A task's own waits may leave the worker's clock ahead.)
class FakeBackgroundWork : public BackgroundWork {
 public:
  // The worker's tick count starts at workerStartTick (near 2^32 to see it wrap). The owner of the
  // devices must outlive the object.
  FakeBackgroundWork(FakeMessagePump& ownerPump, Owner& owner, uint32_t workerStartTick = 0);
  ~FakeBackgroundWork() override;
  FakeBackgroundWork(const FakeBackgroundWork&) = delete;
  FakeBackgroundWork& operator=(const FakeBackgroundWork&) = delete;

  // The worker thread's own clock and queue, and its timers.
  FakeMessagePump pump;
  FakeTimerHost timers;

  bool held = false;
  uint64_t jobMs = 0;
  // The next this many Runs fail as when the system has no thread left to start.
  int refuseRuns = 0;
  int jobsRun = 0;
  // The vendor's call the task in progress is in (a string literal), which Busy names as the
  // program's threads name theirs; none: the task's own name.
  const char* vendorCall = nullptr;

  void Run(const char* what, std::unique_ptr<Task> task) override;
  void Finish(std::function<void()> ended) override;
  std::string Busy() override;

  // The thread starts now: its devices are made, unless they are already or it has ended.
  void Start();
  // Held: runs the oldest task waiting (or the thread's end, once it is its turn); false when
  // nothing waits.
  bool RunNext();
  // Held: runs every task waiting, those the tasks give included.
  void RunAll() {
    while (RunNext()) {
    }
  }
  size_t Waiting() const { return items_.size(); }
  bool Ended() const { return ended_; }
  // The thread ends now: tasks still waiting are dropped and the devices destroyed. For a fixture
  // whose devices refer to its other members, before those go.
  void EndNow();
  // Whether a task of this worker is running now: for fake devices that check the thread they are
  // called on.
  bool InJob() const { return inJob_; }

 private:
  struct Item {
    const char* what;  // none: the thread's end
    std::unique_ptr<Task> task;
    std::function<void()> ended;
  };

  void Schedule();
  void Step(uint64_t completionAt);
  void EndThread();

  FakeMessagePump& ownerPump_;
  Owner& owner_;
  std::deque<Item> items_;
  uint64_t freeAt_ = 0;
  bool started_ = false;
  bool finishing_ = false;
  bool ended_ = false;
  bool inJob_ = false;
  const char* running_ = nullptr;
};

}  // namespace kelvo
