#include "tests/support/FakeNotificationArea.h"

#include <utility>

namespace kelvo {

NotificationArea::IconId FakeNotificationArea::Attach(Listener listener) {
  const IconId id = nextId_++;
  listeners_[id] = std::move(listener);
  return id;
}

void FakeNotificationArea::Detach(IconId id) { listeners_.erase(id); }

bool FakeNotificationArea::Add(IconId id, const IconLook& look, Convention convention) {
  return Record({Operation::kAdd, id, look, convention});
}

bool FakeNotificationArea::Change(IconId id, const IconLook& look) {
  return Record({Operation::kChange, id, look, Convention::kClassic});
}

bool FakeNotificationArea::Remove(IconId id) {
  return Record({Operation::kRemove, id, {}, Convention::kClassic});
}

bool FakeNotificationArea::SetConvention(IconId id, Convention convention) {
  return Record({Operation::kSetConvention, id, {}, convention});
}

bool FakeNotificationArea::Record(const Call& call) {
  calls.push_back(call);
  if (script) {
    if (std::optional<bool> answer = script(calls.back())) return *answer;
  }
  return Answer(call);
}

bool FakeNotificationArea::Answer(const Call& call) {
  if (!running) return false;
  auto icon = icons_.find(call.id);
  const bool shown = icon != icons_.end();
  switch (call.operation) {
    case Operation::kAdd:
      if (shown) return false;
      icons_.emplace(call.id, ShownIcon{call.look, call.convention});
      return true;
    case Operation::kChange:
      if (!shown) return false;
      icon->second.look = call.look;
      return true;
    case Operation::kSetConvention:
      if (!shown) return false;
      icon->second.convention = call.convention;
      return true;
    case Operation::kRemove:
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

bool FakeNotificationArea::Deliver(IconId id, Event event) {
  auto it = listeners_.find(id);
  if (it == listeners_.end()) return false;
  // A copy: the listener may detach itself.
  Listener listener = it->second;
  listener(event);
  return true;
}

void FakeNotificationArea::Restart() {
  icons_.clear();
  std::vector<IconId> ids;
  for (const auto& [id, listener] : listeners_) ids.push_back(id);
  for (IconId id : ids) Deliver(id, Event::kShellRestarted);
}

std::vector<FakeNotificationArea::Operation> FakeNotificationArea::Operations() const {
  std::vector<Operation> operations;
  for (const Call& call : calls) operations.push_back(call.operation);
  return operations;
}

}  // namespace kelvo
