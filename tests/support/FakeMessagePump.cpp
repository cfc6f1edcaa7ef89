#include "tests/support/FakeMessagePump.h"

#include <cstdio>

namespace kelvo {

namespace {
// A loop that polls the queue without ever blocking, or that waits while a message is due without
// dispatching it (WaitForMessages then returns at once, as the real one does), would never see
// virtual time pass. After this many rounds at one instant the clock moves on by a millisecond, as
// real time would, so that such a loop ends (and shows up in ProcessCalls or WaitCalls) instead of
// hanging the test.
constexpr int kRoundsPerMillisecond = 1000;
}  // namespace

uint32_t FakeMessagePump::TickCount() { return static_cast<uint32_t>(startTick_ + now_); }

void FakeMessagePump::ProcessMessages() {
  ++processCalls_;
  while (RunOneDue()) {
  }
  RoundWithoutTime();
}

void FakeMessagePump::WaitForMessages(uint32_t timeoutMs) {
  ++waitCalls_;
  uint64_t until = now_ + timeoutMs;
  if (!queue_.empty() && queue_.begin()->first.at < until) until = queue_.begin()->first.at;
  if (until > now_) {
    AdvanceTo(until);
  } else {
    RoundWithoutTime();
  }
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

void FakeMessagePump::RoundWithoutTime() {
  if (++roundsWithoutTime_ < kRoundsPerMillisecond) return;
  // Dispatching empties the due part of the queue, so a message still due here has been waited
  // over, not dispatched.
  if (!stallReported_ && !queue_.empty() && queue_.begin()->first.at <= now_) {
    stallReported_ = true;
    std::fprintf(stderr,
                 "FakeMessagePump: at %llu ms a message due since %llu ms was still not dispatched "
                 "after %d waits and dispatches without time passing: a wait that does not "
                 "dispatch. The clock moves on.\n",
                 static_cast<unsigned long long>(now_),
                 static_cast<unsigned long long>(queue_.begin()->first.at), kRoundsPerMillisecond);
  }
  AdvanceTo(now_ + 1);
}

void FakeMessagePump::AdvanceTo(uint64_t t) {
  if (t > now_) {
    now_ = t;
    roundsWithoutTime_ = 0;
  }
}

}  // namespace kelvo
