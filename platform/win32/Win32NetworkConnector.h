#pragma once

#include <winsock2.h>

#include "platform/NetworkConnector.h"
#include "platform/win32/WinsockSession.h"

namespace kelvo {

// TCP connections through Windows Sockets. Connecting waits for the connection with a time-out
// of its own (a printer that is off never answers at all); sending gives up after kSendTimeoutMs.
class Win32NetworkConnector : public NetworkConnector {
 public:
  static constexpr DWORD kSendTimeoutMs = 1000;

  Outcome Send(const std::string& address, uint16_t port, const std::string& bytes,
               uint32_t connectTimeoutMs, std::string& why) override;

 private:
  WinsockSession winsock_;
};

}  // namespace kelvo
