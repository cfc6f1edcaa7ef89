#pragma once

#include <winsock2.h>

#include <optional>

#include "platform/NetworkConnector.h"
#include "platform/win32/Handles.h"
#include "platform/win32/WinsockSession.h"

namespace kelvo {

// TCP connections through Windows Sockets. Connecting waits for the connection with a time-out
// of its own (a printer that is off never answers at all); sending gives up after kSendTimeoutMs.
// A question's answer is waited for within its own limit, and the connection closed after it.
class Win32NetworkConnector : public NetworkConnector {
 public:
  static constexpr DWORD kSendTimeoutMs = 1000;

  Outcome Send(const std::string& address, uint16_t port, const std::string& bytes,
               uint32_t connectTimeoutMs, std::string& why) override;
  Outcome Ask(const std::string& address, uint16_t port, const std::string& question,
              const AskLimits& limits, std::string& answer, std::string& why) override;

 private:
  // Connects to address on port within connectTimeoutMs and sends bytes on socket; what failed,
  // or nothing when every byte went.
  std::optional<Outcome> ConnectAndSend(UniqueSocket& socket, const std::string& address,
                                        uint16_t port, const std::string& bytes,
                                        uint32_t connectTimeoutMs, std::string& why);

  WinsockSession winsock_;
};

}  // namespace kelvo
