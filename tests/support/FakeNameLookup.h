#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/NameLookup.h"
#include "tests/support/FakeMessagePump.h"

namespace kelvo {

// A name service with the names a test gives it, answering on virtual time: a name's answer comes
// answerAfterMs after its lookup started, and a wait for it takes the clock up to then, or, when
// that is later than the wait allows, the whole wait. A name it does not know is not found at
// once, as the system says it. An address written with digits (or with ':') is read as such.
class FakeNameLookup : public NameLookup {
 public:
  static constexpr uint32_t kNever = std::numeric_limits<uint32_t>::max();

  struct Name {
    std::vector<std::string> addresses;  // none: the system's answer is why
    uint32_t answerAfterMs = 0;
    std::string why = "Error 11001: No such host is known.";
  };

  explicit FakeNameLookup(FakeMessagePump& clock) : clock_(clock) {}

  std::map<std::string, Name> names;
  std::vector<std::string> lookups;  // the names whose lookups started, in order
  std::vector<uint32_t> waits;       // the time each wait for an answer was given, in order

  bool ReadAddress(const std::string& host, std::vector<std::string>& addresses) override {
    if (host.empty() || host.find_first_not_of("0123456789.:abcdef") != std::string::npos ||
        (host.find(':') == std::string::npos &&
         host.find_first_not_of("0123456789.") != std::string::npos)) {
      return false;
    }
    addresses = {host};
    return true;
  }

  std::unique_ptr<Pending> Start(const std::string& host, std::string&) override {
    lookups.push_back(host);
    const auto found = names.find(host);
    const Name name = found != names.end() ? found->second : Name{};
    const std::optional<uint64_t> at =
        name.answerAfterMs == kNever ? std::nullopt
                                     : std::optional<uint64_t>(clock_.Now() + name.answerAfterMs);
    return std::make_unique<FakePending>(*this, Answer{name.addresses, name.why}, at);
  }

 private:
  class FakePending : public Pending {
   public:
    FakePending(FakeNameLookup& service, Answer answer, std::optional<uint64_t> answerAt)
        : service_(service), answer_(std::move(answer)), answerAt_(answerAt) {}

    std::optional<Answer> Await(uint32_t withinMs) override {
      if (withinMs > 0) service_.waits.push_back(withinMs);
      FakeMessagePump& clock = service_.clock_;
      if (answerAt_ && *answerAt_ <= clock.Now() + withinMs) {
        if (*answerAt_ > clock.Now()) clock.Elapse(*answerAt_ - clock.Now());
        return answer_;
      }
      clock.Elapse(withinMs);
      return std::nullopt;
    }

   private:
    FakeNameLookup& service_;
    Answer answer_;
    std::optional<uint64_t> answerAt_;
  };

  FakeMessagePump& clock_;
};

}  // namespace kelvo
