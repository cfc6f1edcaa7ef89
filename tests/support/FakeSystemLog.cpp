#include "tests/support/FakeSystemLog.h"

#include <cstdio>

namespace kelvo {

std::vector<std::string> FakeSystemLog::Calls() const {
  std::vector<std::string> calls;
  calls.reserve(entries_.size());
  for (const Entry& entry : entries_) calls.push_back(entry.call);
  return calls;
}

std::string FakeSystemLog::Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace kelvo
