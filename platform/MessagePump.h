#pragma once

#include <cstdint>

namespace kelvo {

// A thread's clock and message queue; each thread that has windows, timers or COM objects has its
// own (a worker thread too: see Worker.h). The only places where other work of the same thread can
// run inside an operation are the calls below that dispatch messages: a handler dispatched from
// here may run anything of that thread (nested), so callers must not rely on state that such a
// handler can change.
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

  // Blocks for milliseconds and dispatches nothing, so that nothing else of the thread can run
  // meanwhile and stretch it (a drawer's pulse).
  virtual void Pause(uint32_t milliseconds) = 0;
};

}  // namespace kelvo
