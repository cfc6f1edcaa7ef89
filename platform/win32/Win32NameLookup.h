#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/NameLookup.h"
#include "platform/win32/WinsockSession.h"

namespace kelvo {

// Names looked up through Windows Sockets (getaddrinfo), each on a thread of its own. An address
// written as such is read at once.
//
// A lookup's thread owns everything it uses: its own copy of the name, its own Windows Sockets
// session (the drawer thread may end, and end its own, first), and, shared with its Pending only,
// the place its answer goes. It holds nothing of anyone else's and is never joined: it ends when
// the system's lookup returns, by putting its answer there, which goes with the last of the two to
// let go of it. A lookup still running when the program ends ends with the process.
class Win32NameLookup : public NameLookup {
 public:
  Win32NameLookup();
  ~Win32NameLookup() override;
  Win32NameLookup(const Win32NameLookup&) = delete;
  Win32NameLookup& operator=(const Win32NameLookup&) = delete;

  bool ReadAddress(const std::string& host, std::vector<std::string>& addresses) override;
  std::unique_ptr<Pending> Start(const std::string& host, std::string& why) override;

 private:
  WinsockSession winsock_;
};

}  // namespace kelvo
