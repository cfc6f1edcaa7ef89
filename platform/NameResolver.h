#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessagePump.h"
#include "platform/NameLookup.h"

namespace kelvo {

// Finds the addresses of a host on the network by its name, for a connection to it, waiting for
// the system's answer at most the time it is given, however long the system itself takes. Used on
// the drawer thread; owns the system's lookup, and the clock lives as long as this.
//
// An address written as such is read at once. A name is looked up by the system (NameLookup), and
// the lookup goes on after a wait that gave up on it:
// - while a name's lookup is still running, the next request for the same name waits for that one
//   instead of starting another, so a name server that is away costs one lookup, not one per
//   drawer request;
// - an answer that came after its wait is kept: every request for the name within
//   kLateAnswerKeptMs of the lookup's start uses it at once, so that a name server that is always
//   slower than the drawer's limit still lets the drawer open from the second request on;
// - an answer that came within its wait is used once: the next request looks the name up afresh.
// Another name's lookup is let go of (it ends on its own).
class NameResolver {
 public:
  static constexpr uint32_t kLateAnswerKeptMs = 60000;

  enum class Outcome {
    kFound,     // addresses holds one or more
    kNotFound,  // the system answered that it cannot find the host; why says why
    kNoAnswer,  // the system has not answered within the time given
  };

  NameResolver(std::unique_ptr<NameLookup> lookup, MessagePump& clock);

  // The addresses of host (a name, or an address itself), numeric, in the order the system
  // prefers them, into addresses; waits at most withinMs for them.
  Outcome Resolve(const std::string& host, uint32_t withinMs, std::vector<std::string>& addresses,
                  std::string& why);

 private:
  // The last lookup, while its answer may still be of use.
  struct Lookup {
    std::string host;
    std::unique_ptr<NameLookup::Pending> pending;
    uint32_t startedAt = 0;
  };

  static Outcome Use(const NameLookup::Answer& answer, std::vector<std::string>& addresses,
                     std::string& why);

  std::unique_ptr<NameLookup> lookup_;
  MessagePump& clock_;
  std::unique_ptr<Lookup> last_;
};

}  // namespace kelvo
