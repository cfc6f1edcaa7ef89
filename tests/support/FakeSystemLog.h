#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FakeMessagePump.h"

namespace kelvo {

// What the fakes of one test's system calls share, as the real calls of one thread do: the order
// in which they were made and the thread's last-error code. Each call is logged as a line in the
// form "Name(arguments) -> result", with the virtual time of the pump given, if any.
class FakeSystemLog {
 public:
  struct Entry {
    uint64_t atMs;
    std::string call;
  };

  explicit FakeSystemLog(const FakeMessagePump* clock = nullptr) : clock_(clock) {}

  void Record(std::string call) {
    if (onRecord) onRecord(call);
    entries_.push_back({clock_ ? clock_->Now() : 0, std::move(call)});
  }
  const std::vector<Entry>& Entries() const { return entries_; }
  std::vector<std::string> Calls() const;
  void Clear() { entries_.clear(); }

  // "0x4B8": the form the fakes log codes, access masks and addresses in.
  static std::string Hex(uint64_t value);

  // The thread's last-error code: set by a failing fake call, left alone by a succeeding one (as
  // many real calls do), and settable by the test to stand for an earlier call's code.
  uint32_t lastError = 0;
  // Runs at each call, as it is made: for a test that checks the thread it is made on.
  std::function<void(const std::string& call)> onRecord;

 private:
  const FakeMessagePump* clock_;
  std::vector<Entry> entries_;
};

}  // namespace kelvo
