#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/NetworkConnector.h"
#include "tests/support/FakeMessagePump.h"

namespace kelvo {

// A network of devices at the addresses a test gives, on virtual time. A device that is off takes
// the whole time-out of the clock; any other answers at once. An address without a device refuses
// the connection, as a machine without a listener does. A printer asked a question answers what
// answers holds for its address (nothing, when it holds nothing: the read's limit passes).
class FakeNetworkConnector : public NetworkConnector {
 public:
  enum class Device {
    kPrinter,      // takes the connection and the bytes
    kOff,          // does not answer
    kTakesNoBytes  // takes the connection, then fails the sending
  };
  struct Attempt {
    std::string address;
    uint16_t port;
    uint32_t connectTimeoutMs;
    uint64_t atMs;  // virtual time
  };

  explicit FakeNetworkConnector(FakeMessagePump& clock) : clock_(clock) {}

  std::map<std::string, Device> devices;
  std::vector<Attempt> attempts;
  std::vector<std::string> bytesReceived;
  std::map<std::string, std::string> answers;

  Outcome Send(const std::string& address, uint16_t port, const std::string& bytes,
               uint32_t connectTimeoutMs, std::string& why) override {
    attempts.push_back({address, port, connectTimeoutMs, clock_.Now()});
    const auto device = devices.find(address);
    if (device == devices.end()) {
      why = "Error 10061: the connection was refused";
      return Outcome::kNotConnected;
    }
    switch (device->second) {
      case Device::kPrinter:
        bytesReceived.push_back(bytes);
        return Outcome::kSent;
      case Device::kOff:
        clock_.Elapse(connectTimeoutMs);
        return Outcome::kNoAnswer;
      case Device::kTakesNoBytes:
        why = "Error 10054: the connection was reset";
        return Outcome::kNotSent;
    }
    return Outcome::kNotConnected;
  }

  Outcome Ask(const std::string& address, uint16_t port, const std::string& question,
              const AskLimits& limits, std::string& answer, std::string& why) override {
    answer.clear();
    const Outcome sent = Send(address, port, question, limits.connectTimeoutMs, why);
    if (sent != Outcome::kSent) return sent;
    answer = answers[address].substr(0, limits.most);
    if (answer.empty()) clock_.Elapse(limits.readTimeoutMs);
    return Outcome::kSent;
  }

 private:
  FakeMessagePump& clock_;
};

}  // namespace kelvo
