#pragma once

#include <cstdint>
#include <string>

#include "platform/DeviceResult.h"

namespace kelvo {

// A few bytes sent to a device on the network over a TCP connection of their own: find the host,
// connect, send, close. Blocks for at most the time-outs: made on the drawer thread, never the
// window's. One object may be used from any one thread at a time.
class NetworkSender {
 public:
  virtual ~NetworkSender() = default;

  // Finds host (a name or an address) and connects to it on port, both within timeoutMs together
  // however many addresses the name has, sends bytes and closes the connection. Succeeds when
  // every byte was handed to the connection; a failed result says what failed and why: the name
  // ("finding kvitto.butik.lan: no answer within 300 ms", "finding kvitto.butik.lan: Error 11001:
  // No such host is known."), the connection ("connecting to 10.0.0.9:9100: no answer within
  // 300 ms", "connecting to 10.0.0.9:9100: Error 10061: ...") or the sending ("sending to ...").
  // Raises nothing of its own.
  virtual DeviceResult Send(const std::string& host, uint16_t port, const std::string& bytes,
                            uint32_t timeoutMs) = 0;
  // A short question on a connection of its own, found and connected as Send does within
  // timeoutMs, then the answer read within readTimeoutMs: at most most bytes, into answer. A
  // device that takes the question and says nothing in time fails: "no answer from
  // 10.0.0.9:9100 within 300 ms". Other failures read as Send's. Raises nothing of its own.
  virtual DeviceResult Ask(const std::string& host, uint16_t port, const std::string& question,
                           uint32_t timeoutMs, uint32_t readTimeoutMs, uint32_t most,
                           std::string& answer) = 0;
};

// A host and a port as the log writes them: "10.0.0.9:9100", "kvitto.butik.lan:9100", and an IPv6
// address, whose own colons would make the port ambiguous, in brackets: "[fd00::12]:9100".
inline std::string HostAndPort(const std::string& host, uint16_t port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace kelvo
