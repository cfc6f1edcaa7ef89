#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/NetworkSender.h"

namespace kelvo {

// A network with the listeners a test sets up. Bytes sent to a listening host and port are kept;
// a host that does not answer or a port where nothing listens fails the way a real connection
// does. A listener asked a question answers what answers holds for its "host:port" (nothing,
// when it holds nothing).
class FakeNetworkSender : public NetworkSender {
 public:
  struct Delivery {
    std::string host;
    uint16_t port;
    std::string bytes;
    uint32_t connectTimeoutMs;
  };

  // "host:port" of each listener ("[fd00::12]:9100" for an IPv6 address).
  std::vector<std::string> listening;
  // Hosts that are off: a connection to them is given up after its time-out.
  std::vector<std::string> silent;
  std::vector<Delivery> deliveries;
  std::map<std::string, std::string> answers;

  DeviceResult Send(const std::string& host, uint16_t port, const std::string& bytes,
                    uint32_t timeoutMs) override {
    const std::string address = HostAndPort(host, port);
    for (const std::string& off : silent) {
      if (off == host) {
        return DeviceResult::Failed("connecting to " + address + ": no answer within " +
                                    std::to_string(timeoutMs) + " ms");
      }
    }
    for (const std::string& listener : listening) {
      if (listener == address) {
        deliveries.push_back({host, port, bytes, timeoutMs});
        return {};
      }
    }
    return DeviceResult::Failed("connecting to " + address +
                                ": Error 10061: the connection was refused");
  }

  DeviceResult Ask(const std::string& host, uint16_t port, const std::string& question,
                   uint32_t timeoutMs, uint32_t readTimeoutMs, uint32_t most,
                   std::string& answer) override {
    answer.clear();
    DeviceResult sent = Send(host, port, question, timeoutMs);
    if (!sent.Succeeded()) return sent;
    answer = answers[HostAndPort(host, port)].substr(0, most);
    if (answer.empty()) {
      return DeviceResult::Failed("no answer from " + HostAndPort(host, port) + " within " +
                                  std::to_string(readTimeoutMs) + " ms");
    }
    return sent;
  }
};

}  // namespace kelvo
