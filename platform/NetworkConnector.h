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

  // A short question's limits: how long to wait for the connection, how long for the answer once
  // the question went, and how many bytes of the answer are wanted.
  struct AskLimits {
    uint32_t connectTimeoutMs;
    uint32_t readTimeoutMs;
    uint32_t most;
  };

  virtual ~NetworkConnector() = default;

  // Connects to address (numeric: "10.0.0.9", "fd00::12") on port, waiting at most
  // connectTimeoutMs for the device to answer, sends bytes and closes the connection.
  virtual Outcome Send(const std::string& address, uint16_t port, const std::string& bytes,
                       uint32_t connectTimeoutMs, std::string& why) = 0;
  // The same connection for a question: connects within the limit, sends question, reads what
  // comes back until limits.most bytes have come, the device closes its side or the read limit
  // has passed, and closes the connection. kSent with answer empty: the device took the question
  // and said nothing in time. A failure of the read after some bytes keeps those bytes and is no
  // failure; one before any is kNotSent.
  virtual Outcome Ask(const std::string& address, uint16_t port, const std::string& question,
                      const AskLimits& limits, std::string& answer, std::string& why) = 0;
};

}  // namespace kelvo
