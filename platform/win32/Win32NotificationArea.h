#pragma once

#include <windows.h>

#include <map>
#include <memory>

#include "platform/NotificationArea.h"
#include "platform/win32/Window.h"

namespace kelvo {

// The shell's notification area through Shell_NotifyIconA with the 488-byte record. The shared
// callback window is a hidden top-level window of this object, made with the first attached icon
// and destroyed with the last; it receives message 0x800 with the icon's identity in wParam and
// the notification in lParam, and answers the close, destroy, quit and session-end messages with
// 1 and nothing else, so it neither closes by request nor ever refuses a log-off.
class Win32NotificationArea : public NotificationArea {
 public:
  explicit Win32NotificationArea(kelvo::Window::ErrorReport onError);
  ~Win32NotificationArea() override;
  Win32NotificationArea(const Win32NotificationArea&) = delete;
  Win32NotificationArea& operator=(const Win32NotificationArea&) = delete;

  NotificationArea::Window Attach(uint32_t id, Listener listener) override;
  void Detach(uint32_t id) override;
  bool Notify(Operation operation, const IconRecord& record) override;
  bool CursorPos(int32_t& x, int32_t& y) override;
  Modifiers KeyState() override;
  uint32_t DoubleClickTime() override;

 private:
  class HandlerWindow;

  void Deliver(uint32_t id, uint32_t notification);

  kelvo::Window::ErrorReport onError_;
  std::unique_ptr<HandlerWindow> window_;
  std::map<uint32_t, Listener> listeners_;
};

}  // namespace kelvo
