#include "platform/MessageWait.h"

namespace kelvo {

void WaitWithMessages(MessagePump& pump, int32_t milliseconds) {
  WaitWithMessagesUntil(pump, milliseconds > 0 ? static_cast<uint32_t>(milliseconds) : 0,
                        [] { return false; });
}

bool WaitWithMessagesUntil(MessagePump& pump, uint32_t milliseconds,
                           const std::function<bool()>& done) {
  const uint32_t start = pump.TickCount();
  pump.ProcessMessages();
  for (;;) {
    if (done()) return true;
    const uint32_t elapsed = pump.TickCount() - start;
    if (elapsed >= milliseconds) return false;
    pump.WaitForMessages(milliseconds - elapsed);
    pump.ProcessMessages();
  }
}

}  // namespace kelvo
