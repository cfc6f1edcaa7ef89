#include "platform/fake/FakeMessagePump.h"

namespace kelvo {

namespace {
// A loop that polls the queue without ever blocking would never see virtual time pass. After this
// many rounds at one instant the clock moves on by a millisecond, as real time would, so that such
// a loop ends (and shows up in ProcessCalls) instead of hanging the test.
constexpr int kRoundsPerMillisecond = 1000;
}  // namespace

uint32_t FakeMessagePump::TickCount() { return static_cast<uint32_t>(startTick_ + now_); }

void FakeMessagePump::ProcessMessages() {
  ++processCalls_;
  while (RunOneDue()) {
  }
  if (++roundsWithoutTime_ >= kRoundsPerMillisecond) AdvanceTo(now_ + 1);
}

void FakeMessagePump::WaitForMessages(uint32_t timeoutMs) {
  ++waitCalls_;
  uint64_t until = now_ + timeoutMs;
  if (!queue_.empty() && queue_.begin()->first.at < until) until = queue_.begin()->first.at;
  AdvanceTo(until < now_ ? now_ : until);
}

FakeMessagePump::MessageId FakeMessagePump::PostAt(uint64_t atMs, std::function<void()> message) {
  MessageId id = nextId_++;
  uint64_t at = atMs < now_ ? now_ : atMs;
  queue_.emplace(Key{at, id}, std::move(message));
  timeOf_.emplace(id, at);
  return id;
}

void FakeMessagePump::Cancel(MessageId id) {
  auto it = timeOf_.find(id);
  if (it == timeOf_.end()) return;
  queue_.erase(Key{it->second, id});
  timeOf_.erase(it);
}

void FakeMessagePump::RunFor(uint64_t delayMs) {
  const uint64_t until = now_ + delayMs;
  for (;;) {
    while (RunOneDue()) {
    }
    if (queue_.empty() || queue_.begin()->first.at > until) break;
    AdvanceTo(queue_.begin()->first.at);
  }
  AdvanceTo(until);
}

bool FakeMessagePump::RunOneDue() {
  if (queue_.empty() || queue_.begin()->first.at > now_) return false;
  auto node = queue_.extract(queue_.begin());
  timeOf_.erase(node.key().id);
  node.mapped()();
  return true;
}

void FakeMessagePump::AdvanceTo(uint64_t t) {
  if (t > now_) {
    now_ = t;
    roundsWithoutTime_ = 0;
  }
}

}  // namespace kelvo
