#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/NameResolver.h"
#include "platform/win32/WinsockSession.h"

namespace kelvo {

// Names found through Windows Sockets (getaddrinfo). An address given as such is read at once. A
// name is looked up on a thread of its own, since the system's lookup cannot be cut short and
// may take many seconds with the name server away; Resolve waits for it at most the time given.
//
// The lookup's thread owns everything it uses: its own copy of the name, its own Windows Sockets
// session (the drawer thread may end, and end its own, first), and, shared with the waiting call
// only, the place its answer goes. It holds nothing of anyone else's and is never joined: it ends
// when the system's lookup returns, by putting its answer there; an answer that comes too late is
// dropped with that place when the last of the two lets go of it. While a name's lookup is still
// running, the next request for the same name waits for that one instead of starting another,
// so a name server that is away costs one thread, not one per drawer request; an answer is used
// once, so a later request looks the name up afresh. A lookup still running when the program
// ends ends with the process.
class Win32NameResolver : public NameResolver {
 public:
  Win32NameResolver();
  ~Win32NameResolver() override;
  Win32NameResolver(const Win32NameResolver&) = delete;
  Win32NameResolver& operator=(const Win32NameResolver&) = delete;

  Outcome Resolve(const std::string& host, uint32_t withinMs, std::vector<std::string>& addresses,
                  std::string& why) override;

 private:
  struct Lookup;

  WinsockSession winsock_;
  // The last lookup that had not answered in time, while it may still run.
  std::shared_ptr<Lookup> pending_;
};

}  // namespace kelvo
