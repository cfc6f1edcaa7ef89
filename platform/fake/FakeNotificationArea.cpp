#include "platform/fake/FakeNotificationArea.h"

#include <utility>

namespace kelvo {

NotificationArea::Window FakeNotificationArea::Attach(uint32_t id, Listener listener) {
  // Each new shared window gets a handle of its own, so that a test sees it was made anew.
  if (listeners_.empty()) window_ = nextWindow_++;
  listeners_[id] = std::move(listener);
  return window_;
}

void FakeNotificationArea::Detach(uint32_t id) {
  if (listeners_.erase(id) != 0 && listeners_.empty()) window_ = 0;
}

bool FakeNotificationArea::Notify(Operation operation, const IconRecord& record) {
  calls.push_back({operation, record});
  if (script) {
    if (std::optional<bool> answer = script(calls.back())) return *answer;
  }
  return Answer(operation, record);
}

bool FakeNotificationArea::Answer(Operation operation, const IconRecord& record) {
  if (!running) return false;
  auto icon = icons_.find(record.uID);
  const bool shown = icon != icons_.end();
  switch (operation) {
    case Operation::kAdd:
      if (shown) return false;
      icons_.emplace(record.uID, record);
      return true;
    case Operation::kModify:
    case Operation::kSetVersion:
      if (!shown) return false;
      icon->second = record;
      return true;
    case Operation::kDelete:
      if (!shown) return false;
      icons_.erase(icon);
      return true;
  }
  return false;
}

bool FakeNotificationArea::CursorPos(int32_t& x, int32_t& y) {
  if (!cursorReadable) return false;
  x = cursorX;
  y = cursorY;
  return true;
}

bool FakeNotificationArea::Deliver(uint32_t id, uint32_t notification) {
  auto it = listeners_.find(id);
  if (it == listeners_.end()) return false;
  // A copy: the listener may detach itself.
  Listener listener = it->second;
  listener(notification);
  return true;
}

std::vector<NotificationArea::Operation> FakeNotificationArea::Operations() const {
  std::vector<Operation> operations;
  for (const Call& call : calls) operations.push_back(call.operation);
  return operations;
}

}  // namespace kelvo
