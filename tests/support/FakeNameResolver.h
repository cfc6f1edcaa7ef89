#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/NameResolver.h"
#include "tests/support/FakeMessagePump.h"

namespace kelvo {

// A name service with the names a test gives it, answering on virtual time: a lookup takes its
// name's answerAfterMs of the clock, or, when that is more than the caller waits, the whole wait
// and no answer. A name it does not know is not found at once, as the system says it.
class FakeNameResolver : public NameResolver {
 public:
  static constexpr uint32_t kNever = std::numeric_limits<uint32_t>::max();

  struct Name {
    std::vector<std::string> addresses;  // none: the system's answer is why
    uint32_t answerAfterMs = 0;
    std::string why = "Error 11001: No such host is known.";
  };
  struct Lookup {
    std::string host;
    uint32_t withinMs;
  };

  explicit FakeNameResolver(FakeMessagePump& clock) : clock_(clock) {}

  std::map<std::string, Name> names;
  std::vector<Lookup> lookups;

  Outcome Resolve(const std::string& host, uint32_t withinMs, std::vector<std::string>& addresses,
                  std::string& why) override {
    lookups.push_back({host, withinMs});
    const auto found = names.find(host);
    const Name name = found != names.end() ? found->second : Name{};
    if (name.answerAfterMs > withinMs) {
      clock_.Elapse(withinMs);
      return Outcome::kNoAnswer;
    }
    clock_.Elapse(name.answerAfterMs);
    if (name.addresses.empty()) {
      why = name.why;
      return Outcome::kNotFound;
    }
    addresses = name.addresses;
    return Outcome::kFound;
  }

 private:
  FakeMessagePump& clock_;
};

}  // namespace kelvo
