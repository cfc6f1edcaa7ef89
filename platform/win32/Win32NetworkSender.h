#pragma once

#include <winsock2.h>

#include "platform/NetworkSender.h"

namespace kelvo {

// TCP connections through Windows Sockets, started with the object. Connecting waits for the
// connection with a time-out of its own (a printer that is off never answers at all); sending
// gives up after kSendTimeoutMs.
class Win32NetworkSender : public NetworkSender {
 public:
  static constexpr DWORD kSendTimeoutMs = 1000;

  Win32NetworkSender();
  ~Win32NetworkSender() override;
  Win32NetworkSender(const Win32NetworkSender&) = delete;
  Win32NetworkSender& operator=(const Win32NetworkSender&) = delete;

  bool Send(const std::string& host, uint16_t port, const std::string& bytes,
            uint32_t connectTimeoutMs, std::string& failure) override;

 private:
  bool started_ = false;
};

}  // namespace kelvo
