#include "web/PageVisitors.h"

namespace kelvo {

void PageVisitors::Connected(const std::string& address, bool refused, uint64_t now) {
  if (const auto found = addresses_.find(address); found != addresses_.end()) {
    return Count(found->second, refused);
  }
  if (addresses_.size() >= kMostAddresses) return Count(others_, refused);
  addresses_[address].lineAt = now;
  log_.Record("Web page visited from " + address + (refused ? ", refused" : ""));
}

void PageVisitors::Tick(uint64_t now) {
  for (auto it = addresses_.begin(); it != addresses_.end();) {
    Visits& visits = it->second;
    if (now - *visits.lineAt < kLineIntervalMs) {
      ++it;
    } else if (visits.connected + visits.refused == 0) {
      it = addresses_.erase(it);
    } else {
      WriteLine(it->first, visits);
      visits.lineAt = now;
      ++it;
    }
  }
  const bool othersDue = !others_.lineAt || now - *others_.lineAt >= kLineIntervalMs;
  if (othersDue && others_.connected + others_.refused > 0) {
    WriteLine("other addresses", others_);
    others_.lineAt = now;
  }
}

void PageVisitors::Flush() {
  for (auto& [address, visits] : addresses_) {
    if (visits.connected + visits.refused > 0) WriteLine(address, visits);
  }
  if (others_.connected + others_.refused > 0) WriteLine("other addresses", others_);
}

void PageVisitors::Count(Visits& visits, bool refused) {
  ++(refused ? visits.refused : visits.connected);
}

void PageVisitors::WriteLine(const std::string& from, Visits& visits) {
  log_.Record("Web page visits from " + from +
              " in the last minute: " + std::to_string(visits.connected) + " connected, " +
              std::to_string(visits.refused) + " refused");
  visits.connected = 0;
  visits.refused = 0;
}

}  // namespace kelvo
