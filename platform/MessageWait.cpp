#include "platform/MessageWait.h"

namespace kelvo {

void WaitWithMessages(MessagePump& pump, int32_t milliseconds) {
  const uint32_t start = pump.TickCount();
  const uint32_t duration = milliseconds > 0 ? static_cast<uint32_t>(milliseconds) : 0;
  pump.ProcessMessages();
  for (;;) {
    const uint32_t elapsed = pump.TickCount() - start;
    if (elapsed >= duration) return;
    pump.WaitForMessages(duration - elapsed);
    pump.ProcessMessages();
  }
}

}  // namespace kelvo
