#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvo {

// Finds the addresses of a host on the network by its name, for a connection to it. It waits for
// the system's answer at most the time it is given, however long the system itself takes (a name
// server that is away may hold a lookup for many seconds). Used on the drawer thread; one object
// may be used from any one thread at a time.
class NameResolver {
 public:
  enum class Outcome {
    kFound,     // addresses holds one or more
    kNotFound,  // the system answered that it cannot find the host; why says why, with the
                // system's error ("Error 11001: No such host is known.")
    kNoAnswer,  // the system has not answered within the time given
  };

  virtual ~NameResolver() = default;

  // The addresses of host (a name, or an address itself), numeric ("10.0.0.9", "fd00::12"), in the
  // order the system prefers them, into addresses; waits at most withinMs for them.
  virtual Outcome Resolve(const std::string& host, uint32_t withinMs,
                          std::vector<std::string>& addresses, std::string& why) = 0;
};

}  // namespace kelvo
