#include "tests/support/FakeBackgroundWork.h"

#include <algorithm>
#include <utility>

#include "platform/KelvoError.h"

namespace kelvo {

FakeBackgroundWork::FakeBackgroundWork(FakeMessagePump& owner, MakeDevices makeDevices,
                                       uint32_t workerStartTick)
    : pump(workerStartTick), timers(pump), owner_(owner), makeDevices_(std::move(makeDevices)) {}

FakeBackgroundWork::~FakeBackgroundWork() {
  // The devices go before the worker's timers and pump, as on a real worker thread.
  devices_.reset();
}

void FakeBackgroundWork::Run(const char* what, Job job, Completion completion) {
  if (finishing_) return;
  if (refuseRuns > 0) {
    --refuseRuns;
    throw KelvoError("Starting a thread: Resource temporarily unavailable");
  }
  items_.push_back({what, std::move(job), std::move(completion)});
  if (!held) Schedule();
}

void FakeBackgroundWork::Finish(Completion ended) {
  if (finishing_) return;
  finishing_ = true;
  items_.push_back({nullptr, nullptr, std::move(ended)});
  if (!held) Schedule();
}

std::string FakeBackgroundWork::Busy() {
  if (running_ != nullptr) return running_;
  if (held && !items_.empty() && items_.front().what != nullptr) return items_.front().what;
  return {};
}

BackgroundWork::Devices* FakeBackgroundWork::devices() {
  if (!devices_ && !ended_ && makeDevices_)
    devices_ = std::exchange(makeDevices_, nullptr)(pump, timers);
  return devices_.get();
}

void FakeBackgroundWork::EndNow() {
  items_.clear();
  finishing_ = true;
  devices_.reset();
  ended_ = true;
}

bool FakeBackgroundWork::RunNext() {
  if (items_.empty()) return false;
  Step(owner_.Now());
  return true;
}

void FakeBackgroundWork::Schedule() {
  // One item after another on the one worker thread: each starts when the one before has ended.
  const uint64_t start = std::max(owner_.Now(), freeAt_);
  freeAt_ = start + jobMs;
  owner_.PostAt(start, [this, end = freeAt_] { Step(end); });
}

void FakeBackgroundWork::Step(uint64_t completionAt) {
  if (items_.empty()) return;  // ended meanwhile (EndNow)
  if (pump.Now() < owner_.Now()) pump.RunFor(owner_.Now() - pump.Now());
  Item item = std::move(items_.front());
  items_.pop_front();
  if (item.what == nullptr) {
    devices_.reset();
    ended_ = true;
  } else {
    ++jobsRun;
    running_ = item.what;
    inJob_ = true;
    try {
      if (devices() != nullptr && item.job) item.job(*devices_);
    } catch (...) {
    }
    inJob_ = false;
    running_ = nullptr;
  }
  if (item.completion) owner_.PostAt(completionAt, std::move(item.completion));
}

}  // namespace kelvo
