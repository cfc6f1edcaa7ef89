#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/NotificationArea.h"

namespace kelvo {

// A notification area that behaves like the shell's by default: it keeps the icons added (by
// identity), refuses to add one that is there and to change or remove one that is not, and
// refuses everything while it is not running. Every call is recorded. A script may decide a
// call's answer instead (the shown icons then stay as they are).
//
// Pointer, keys and the double-click time are plain settings of the test.
class FakeNotificationArea : public NotificationArea {
 public:
  enum class Operation { kAdd, kChange, kRemove, kSetConvention };

  struct Call {
    Operation operation;
    IconId id;
    IconLook look;          // kAdd and kChange
    Convention convention;  // kAdd and kSetConvention
  };
  // What the shell shows for an icon.
  struct ShownIcon {
    IconLook look;
    Convention convention;
  };
  // Returns the answer to give, or nullopt to let the fake shell answer.
  using Script = std::function<std::optional<bool>(const Call& call)>;

  std::vector<Call> calls;
  Script script;
  bool running = true;

  int32_t cursorX = 0;
  int32_t cursorY = 0;
  bool cursorReadable = true;
  Modifiers keys;
  uint32_t doubleClickTime = 500;

  IconId Attach(Listener listener) override;
  void Detach(IconId id) override;
  bool Add(IconId id, const IconLook& look, Convention convention) override;
  bool Change(IconId id, const IconLook& look) override;
  bool Remove(IconId id) override;
  bool SetConvention(IconId id, Convention convention) override;
  bool CursorPos(int32_t& x, int32_t& y) override;
  Modifiers KeyState() override { return keys; }
  uint32_t DoubleClickTime() override { return doubleClickTime; }

  bool Attached(IconId id) const { return listeners_.count(id) != 0; }
  size_t AttachedCount() const { return listeners_.size(); }
  // Hands event to the listener of id, as the shell would; false when no listener is attached
  // under id.
  bool Deliver(IconId id, Event event);
  // A restarted shell: every icon is gone, and every attached icon hears of it.
  void Restart();

  // The icons the shell shows now, by identity.
  const std::map<IconId, ShownIcon>& Icons() const { return icons_; }
  // The operations recorded so far, in order.
  std::vector<Operation> Operations() const;

 private:
  bool Record(const Call& call);
  bool Answer(const Call& call);

  std::map<IconId, Listener> listeners_;
  std::map<IconId, ShownIcon> icons_;
  IconId nextId_ = 1;
};

}  // namespace kelvo
