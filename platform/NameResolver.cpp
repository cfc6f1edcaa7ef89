#include "platform/NameResolver.h"

#include <optional>
#include <utility>

namespace kelvo {

NameResolver::NameResolver(std::unique_ptr<NameLookup> lookup, MessagePump& clock)
    : lookup_(std::move(lookup)), clock_(clock) {}

NameResolver::Outcome NameResolver::Resolve(const std::string& host, uint32_t withinMs,
                                            std::vector<std::string>& addresses, std::string& why) {
  if (lookup_->ReadAddress(host, addresses)) return Outcome::kFound;
  addresses.clear();
  const uint32_t now = clock_.TickCount();
  if (last_ != nullptr && last_->host != host) last_ = nullptr;
  if (last_ != nullptr) {
    // Answered after an earlier wait had given up on it: kept for a while from the lookup's start.
    if (const std::optional<NameLookup::Answer> late = last_->pending->Await(0)) {
      if (now - last_->startedAt < kLateAnswerKeptMs) return Use(*late, addresses, why);
      last_ = nullptr;
    }
  }
  if (last_ == nullptr) {
    std::unique_ptr<NameLookup::Pending> pending = lookup_->Start(host, why);
    if (pending == nullptr) return Outcome::kNotFound;
    last_ = std::make_unique<Lookup>(Lookup{host, std::move(pending), now});
  }
  const std::optional<NameLookup::Answer> answer = last_->pending->Await(withinMs);
  if (!answer) return Outcome::kNoAnswer;  // kept: its answer may serve the next request
  last_ = nullptr;
  return Use(*answer, addresses, why);
}

NameResolver::Outcome NameResolver::Use(const NameLookup::Answer& answer,
                                        std::vector<std::string>& addresses, std::string& why) {
  if (answer.addresses.empty()) {
    why = answer.why;
    return Outcome::kNotFound;
  }
  addresses = answer.addresses;
  return Outcome::kFound;
}

}  // namespace kelvo
