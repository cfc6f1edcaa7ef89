#pragma once

#include <cstdint>
#include <functional>

#include "platform/MessagePump.h"

namespace kelvo {

// Waits at least milliseconds (measured as an unsigned 32-bit tick difference, so the wrap of the
// tick counter changes nothing) while dispatching every message as soon as it arrives. The queue is
// processed at least once, also for 0 or a negative time. Blocks between messages instead of
// polling. Any handler, a nested request included, may run inside.
void WaitWithMessages(MessagePump& pump, int32_t milliseconds);

// The same wait, ended early as soon as done() holds after the queue has been processed; tells
// whether it did.
bool WaitWithMessagesUntil(MessagePump& pump, uint32_t milliseconds,
                           const std::function<bool()>& done);

}  // namespace kelvo
