#pragma once

#include <cstdint>
#include <string>

namespace kelvo {

// One TCP connection to one address of a device on the network: connect, send a few bytes, close.
// Blocks for at most the connection's time-out and then the sending's own: used on the drawer
// thread. One object may be used from any one thread at a time.
class NetworkConnector {
 public:
  enum class Outcome {
    kSent,          // every byte was handed to the connection, which is closed
    kNoAnswer,      // the address has not answered within the time given (a device that is off)
    kNotConnected,  // the connection failed before that; why says why, with the system's error
                    // ("Error 10061: No connection could be made because the target machine
                    // actively refused it.")
    kNotSent,       // connected, but not every byte went; why says why, as above
  };

  virtual ~NetworkConnector() = default;

  // Connects to address (numeric: "10.0.0.9", "fd00::12") on port, waiting at most
  // connectTimeoutMs for the device to answer, sends bytes and closes the connection.
  virtual Outcome Send(const std::string& address, uint16_t port, const std::string& bytes,
                       uint32_t connectTimeoutMs, std::string& why) = 0;
};

}  // namespace kelvo
