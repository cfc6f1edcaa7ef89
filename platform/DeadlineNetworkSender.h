#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/MessagePump.h"
#include "platform/NameLookup.h"
#include "platform/NameResolver.h"
#include "platform/NetworkConnector.h"
#include "platform/NetworkSender.h"

namespace kelvo {

// The network sender over a name resolver and a connector, with one time limit for finding the
// host and connecting to it, as a drawer that must open at once needs: the name's lookup waits at
// most the whole limit, and what it leaves goes to the host's addresses in turn. Each address gets
// an even share of the time still left for the addresses not yet tried, so that a dead first
// address (an IPv6 address the network does not route, an old printer's) leaves the others time
// to answer, and one that refuses at once leaves its share to the next. A name that is not found,
// or not in time, is told apart from a printer that refuses or does not answer. Sending, once
// connected, keeps the connector's own time-out.
//
// Owns the name lookup (through its NameResolver) and the connector; the clock (the thread's
// message pump, for its tick count only) lives as long as this. On the drawer thread, as its
// NetworkSender.
class DeadlineNetworkSender : public NetworkSender {
 public:
  DeadlineNetworkSender(std::unique_ptr<NameLookup> lookup,
                        std::unique_ptr<NetworkConnector> connector, MessagePump& clock);
  DeadlineNetworkSender(const DeadlineNetworkSender&) = delete;
  DeadlineNetworkSender& operator=(const DeadlineNetworkSender&) = delete;

  DeviceResult Send(const std::string& host, uint16_t port, const std::string& bytes,
                    uint32_t timeoutMs) override;
  DeviceResult Ask(const std::string& host, uint16_t port, const std::string& question,
                   uint32_t timeoutMs, uint32_t readTimeoutMs, uint32_t most,
                   std::string& answer) override;

 private:
  // One connection's work on an address, within the share of the limit it is given.
  using Connection = std::function<NetworkConnector::Outcome(
      const std::string& address, uint32_t connectTimeoutMs, std::string& why)>;

  // Finds host and gives its addresses in turn to connection, within timeoutMs for both, until
  // one is reached; says why none was.
  DeviceResult Reach(const std::string& host, uint16_t port, uint32_t timeoutMs,
                     const Connection& connection);

  NameResolver resolver_;
  std::unique_ptr<NetworkConnector> connector_;
  MessagePump& clock_;
};

}  // namespace kelvo
