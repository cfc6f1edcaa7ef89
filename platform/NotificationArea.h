#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace kelvo {

// The desktop's notification area, and the pointer and keyboard as an icon there reads them.
//
// Icons are told apart by an identity of their own (the record's uID); the notification area calls
// back one shared window per process, which hands each notification to the listener attached under
// that identity. Whether a call reached the shell is reported as the shell reports it; callers
// that only change what is shown do not look at it.
class NotificationArea {
 public:
  using Window = uintptr_t;      // the shared callback window, opaque
  using IconHandle = uintptr_t;  // an icon image, opaque; 0 is no picture

  enum class Operation : uint32_t { kAdd = 0, kModify = 1, kDelete = 2, kSetVersion = 4 };

  static constexpr uint32_t kRecordSize = 488;  // the single-byte record with the balloon fields
  static constexpr uint32_t kFlagMessage = 1;   // NIF_MESSAGE
  static constexpr uint32_t kFlagIcon = 2;      // NIF_ICON
  static constexpr uint32_t kFlagTip = 4;       // NIF_TIP
  static constexpr uint32_t kCallbackMessage = 0x800;
  static constexpr uint32_t kTipSize = 128;

  // The fields of the shell's record that an icon fills; every other field (the balloon's) is
  // zero on the way to the shell. szTip ends at its first zero byte.
  struct IconRecord {
    uint32_t cbSize = 0;
    Window hWnd = 0;
    uint32_t uID = 0;
    uint32_t uFlags = 0;
    uint32_t uCallbackMessage = 0;
    IconHandle hIcon = 0;
    std::array<char, kTipSize> szTip{};
    uint32_t uVersion = 0;
    bool operator==(const IconRecord&) const = default;
  };

  // Which modifier keys are down, read from the keyboard at the moment of the call.
  struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
  };

  // The notification code: the mouse message (0x200 ...), WM_CONTEXTMENU or an NIN_ code.
  using Listener = std::function<void(uint32_t notification)>;

  virtual ~NotificationArea() = default;

  // Routes the notifications of identity id to listener and returns the shared callback window;
  // the first attachment creates that window. Raises KelvoError when it cannot be created.
  virtual Window Attach(uint32_t id, Listener listener) = 0;
  // Stops the routing of id; the last detachment destroys the shared window. Unknown ids are
  // ignored.
  virtual void Detach(uint32_t id) = 0;

  // One call of the shell with the record. False when the shell refused it (an icon that is
  // already there or not there, no notification area running).
  virtual bool Notify(Operation operation, const IconRecord& record) = 0;

  // The pointer's screen position; false when it cannot be read.
  virtual bool CursorPos(int32_t& x, int32_t& y) = 0;
  virtual Modifiers KeyState() = 0;
  // The longest time between the two clicks of a double click, in milliseconds.
  virtual uint32_t DoubleClickTime() = 0;
};

}  // namespace kelvo
