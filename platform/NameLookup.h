#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvo {

// The system's lookup of host names (the seam under NameResolver). The system's lookup cannot be
// cut short and may take many seconds with the name server away, so each runs on a thread of its
// own, which owns its own copy of the name and shares with its Pending only the place its answer
// goes: letting go of a Pending never waits for that thread, which ends when the system answers.
// Used from one thread at a time (the drawer thread).
class NameLookup {
 public:
  // The system's answer: the host's numeric addresses in the order the system prefers them, or
  // none and why, with the system's error ("Error 11001: No such host is known.").
  struct Answer {
    std::vector<std::string> addresses;
    std::string why;
  };

  // A lookup under way, or answered.
  class Pending {
   public:
    virtual ~Pending() = default;
    // The answer, once it has come; waits at most withinMs for it (0: only looks).
    virtual std::optional<Answer> Await(uint32_t withinMs) = 0;
  };

  virtual ~NameLookup() = default;

  // host as an address written as such ("10.0.0.9", "fd00::12"), read without asking anyone;
  // false when host is a name (or nothing can be read now).
  virtual bool ReadAddress(const std::string& host, std::vector<std::string>& addresses) = 0;
  // Starts the system's lookup of the name host; none, and why, when it cannot be started.
  virtual std::unique_ptr<Pending> Start(const std::string& host, std::string& why) = 0;
};

}  // namespace kelvo
