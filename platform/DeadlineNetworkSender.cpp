#include "platform/DeadlineNetworkSender.h"

#include <utility>
#include <vector>

namespace kelvo {

DeadlineNetworkSender::DeadlineNetworkSender(std::unique_ptr<NameLookup> lookup,
                                             std::unique_ptr<NetworkConnector> connector,
                                             MessagePump& clock)
    : resolver_(std::move(lookup), clock), connector_(std::move(connector)), clock_(clock) {}

DeviceResult DeadlineNetworkSender::Send(const std::string& host, uint16_t port,
                                         const std::string& bytes, uint32_t timeoutMs) {
  return Reach(host, port, timeoutMs,
               [&](const std::string& address, uint32_t connectTimeoutMs, std::string& why) {
                 return connector_->Send(address, port, bytes, connectTimeoutMs, why);
               });
}

DeviceResult DeadlineNetworkSender::Ask(const std::string& host, uint16_t port,
                                        const std::string& question, uint32_t timeoutMs,
                                        uint32_t readTimeoutMs, uint32_t most,
                                        std::string& answer) {
  answer.clear();
  DeviceResult asked =
      Reach(host, port, timeoutMs,
            [&](const std::string& address, uint32_t connectTimeoutMs, std::string& why) {
              return connector_->Ask(address, port, question,
                                     {connectTimeoutMs, readTimeoutMs, most}, answer, why);
            });
  if (asked.Succeeded() && answer.empty()) {
    return DeviceResult::Failed("no answer from " + HostAndPort(host, port) + " within " +
                                std::to_string(readTimeoutMs) + " ms");
  }
  return asked;
}

DeviceResult DeadlineNetworkSender::Reach(const std::string& host, uint16_t port,
                                          uint32_t timeoutMs, const Connection& connection) {
  const uint32_t start = clock_.TickCount();
  // The milliseconds of the limit not yet spent (the tick count may wrap in between).
  const auto timeLeft = [&]() -> uint32_t {
    const uint32_t spent = clock_.TickCount() - start;
    return spent < timeoutMs ? timeoutMs - spent : 0;
  };
  const std::string noAnswer = "no answer within " + std::to_string(timeoutMs) + " ms";

  std::vector<std::string> addresses;
  std::string why;
  switch (resolver_.Resolve(host, timeoutMs, addresses, why)) {
    case NameResolver::Outcome::kFound:
      break;
    case NameResolver::Outcome::kNotFound:
      return DeviceResult::Failed("finding " + host + ": " + why);
    case NameResolver::Outcome::kNoAnswer:
      return DeviceResult::Failed("finding " + host + ": " + noAnswer);
  }

  if (addresses.empty()) return DeviceResult::Failed("finding " + host + ": no address");

  const std::string where = HostAndPort(host, port);
  // Whether the last address tried ran out of time, or the limit did before the next (the name's
  // lookup may have spent all of it).
  bool outOfTime = false;
  for (size_t tried = 0; tried < addresses.size(); ++tried) {
    const uint32_t left = timeLeft();
    if (left == 0) {
      outOfTime = true;
      break;
    }
    const auto untried = static_cast<uint32_t>(addresses.size() - tried);
    const uint32_t share = left / untried + (left % untried != 0 ? 1 : 0);
    switch (connection(addresses[tried], share, why)) {
      case NetworkConnector::Outcome::kSent:
        return {};
      case NetworkConnector::Outcome::kNotSent:
        // The printer took the connection: another address of it would not do better, and the
        // drawer may have had the kick already.
        return DeviceResult::Failed("sending to " + where + ": " + why);
      case NetworkConnector::Outcome::kNoAnswer:
        outOfTime = true;
        break;
      case NetworkConnector::Outcome::kNotConnected:
        outOfTime = false;
        break;
    }
  }
  return DeviceResult::Failed("connecting to " + where + ": " + (outOfTime ? noAnswer : why));
}

}  // namespace kelvo
