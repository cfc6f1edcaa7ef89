#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "platform/MessagePump.h"

namespace kelvo {

// The thread's clock and queue on virtual time, for tests that never sleep. A test posts messages
// ("at t = 50 ms deliver this request") and the code under test meets them inside its own waits,
// exactly where a real message would be dispatched.
//
// Virtual time only moves inside WaitForMessages and the loop helpers below, and when the code
// under test calls ProcessMessages or WaitForMessages a thousand times in a row without time
// passing: then the clock moves on by a millisecond, as real time would under a loop that spins. A
// wait that spins instead of blocking, or waits again and again while a message is due without
// dispatching it, therefore ends (and fails its test) instead of hanging it; the second kind is
// also named on the standard error. The 32-bit tick count is the start value plus the virtual time,
// so it can start anywhere and wrap.
class FakeMessagePump : public MessagePump {
 public:
  using MessageId = uint64_t;

  explicit FakeMessagePump(uint32_t startTick = 0) : startTick_(startTick) {}

  uint32_t TickCount() override;
  void ProcessMessages() override;
  void WaitForMessages(uint32_t timeoutMs) override;
  // The clock moves on; messages falling due meanwhile wait for the next dispatch.
  void Pause(uint32_t milliseconds) override { Elapse(milliseconds); }

  // Virtual milliseconds since construction.
  uint64_t Now() const { return now_; }

  // A message that arrives at virtual time atMs (now, when earlier) and runs when it is dispatched.
  // Messages due at the same time run in the order they were posted.
  MessageId PostAt(uint64_t atMs, std::function<void()> message);
  MessageId Post(std::function<void()> message) { return PostAt(now_, std::move(message)); }
  MessageId PostAfter(uint64_t delayMs, std::function<void()> message) {
    return PostAt(now_ + delayMs, std::move(message));
  }
  // Withdraws a message that has not run yet; unknown ids are ignored.
  void Cancel(MessageId id);

  // Time spent inside a call that blocks without dispatching anything (a device call waiting out
  // its own time-out): the clock moves on, and messages falling due meanwhile wait for the next
  // dispatch.
  void Elapse(uint64_t ms) { AdvanceTo(now_ + ms); }

  // The main message loop for delayMs of virtual time: dispatches every message that falls due, at
  // its time, then leaves the clock at now + delayMs.
  void RunFor(uint64_t delayMs);

  // How often the code under test dispatched and blocked: a wait that spins instead of blocking
  // shows up as many dispatch rounds.
  int ProcessCalls() const { return processCalls_; }
  int WaitCalls() const { return waitCalls_; }

 private:
  struct Key {
    uint64_t at;
    MessageId id;
    bool operator<(const Key& other) const {
      return at != other.at ? at < other.at : id < other.id;
    }
  };

  bool RunOneDue();
  void AdvanceTo(uint64_t t);
  // A call of ProcessMessages or WaitForMessages that let no time pass.
  void RoundWithoutTime();

  uint32_t startTick_;
  uint64_t now_ = 0;
  MessageId nextId_ = 1;
  std::map<Key, std::function<void()>> queue_;
  std::map<MessageId, uint64_t> timeOf_;
  int processCalls_ = 0;
  int waitCalls_ = 0;
  int roundsWithoutTime_ = 0;
  bool stallReported_ = false;
};

}  // namespace kelvo
