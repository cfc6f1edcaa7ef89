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
// refuses everything while it is not running. Every call is recorded with a copy of its record.
// A script may decide a call's answer instead (the shown icons then stay as they are).
//
// Pointer, keys and the double-click time are plain settings of the test.
class FakeNotificationArea : public NotificationArea {
 public:
  struct Call {
    Operation operation;
    IconRecord record;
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

  Window Attach(uint32_t id, Listener listener) override;
  void Detach(uint32_t id) override;
  bool Notify(Operation operation, const IconRecord& record) override;
  bool CursorPos(int32_t& x, int32_t& y) override;
  Modifiers KeyState() override { return keys; }
  uint32_t DoubleClickTime() override { return doubleClickTime; }

  // The shared callback window while anything is attached, else 0.
  Window SharedWindow() const { return window_; }
  bool Attached(uint32_t id) const { return listeners_.count(id) != 0; }
  // Hands notification to the listener of id, as the shared window would; false when no listener
  // is attached under id.
  bool Deliver(uint32_t id, uint32_t notification);

  // The icons the shell shows now, by identity, with the record of their last change.
  const std::map<uint32_t, IconRecord>& Icons() const { return icons_; }
  // A restarted shell: every icon is gone.
  void ForgetIcons() { icons_.clear(); }
  // The operations recorded so far, in order.
  std::vector<Operation> Operations() const;

 private:
  bool Answer(Operation operation, const IconRecord& record);

  std::map<uint32_t, Listener> listeners_;
  std::map<uint32_t, IconRecord> icons_;
  Window window_ = 0;
  Window nextWindow_ = 0x10010;
};

}  // namespace kelvo
