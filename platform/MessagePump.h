#pragma once

#include <cstdint>

namespace kelvo {

// The thread's clock and message queue. Everything in the program runs on one thread; the only
// places where other work can run inside an operation are the calls below that dispatch messages.
// A handler dispatched from here may run any request of the program (nested), so callers must not
// rely on state that such a request can change.
class MessagePump {
 public:
  virtual ~MessagePump() = default;

  // Milliseconds since some start, as a 32-bit counter that wraps every 49.7 days. Only unsigned
  // differences of two readings are meaningful.
  virtual uint32_t TickCount() = 0;

  // Dispatches every message that is waiting now, sent messages included, to its window; returns
  // when the queue is empty. Never blocks.
  virtual void ProcessMessages() = 0;

  // Blocks until a message is waiting or timeoutMs have passed, whichever comes first. Dispatches
  // nothing itself (sent messages excepted, which the system may deliver while blocked).
  virtual void WaitForMessages(uint32_t timeoutMs) = 0;
};

}  // namespace kelvo
