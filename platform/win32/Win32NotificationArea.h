#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/NotificationArea.h"
#include "platform/win32/Window.h"

namespace kelvo {

// The shell's notification area through Shell_NotifyIconA with the 488-byte single-byte record.
//
// Every icon's events come to one hidden top-level window of this object, made with the first
// attached icon and destroyed with the last: message 0x800 with the icon's identity in wParam and
// the shell's notification in lParam. The same window receives the shell's restart broadcast
// ("TaskbarCreated", registered when this object is made, before the program's windows exist) and
// hands it to every attached icon. It answers the close, destroy, quit and session-end messages
// with 1 and nothing else, so it neither closes by request nor ever refuses a log-off.
class Win32NotificationArea : public NotificationArea {
 public:
  static constexpr UINT kCallbackMessage = 0x800;

  explicit Win32NotificationArea(ErrorReport onError);
  ~Win32NotificationArea() override;
  Win32NotificationArea(const Win32NotificationArea&) = delete;
  Win32NotificationArea& operator=(const Win32NotificationArea&) = delete;

  IconId Attach(Listener listener) override;
  void Detach(IconId id) override;
  bool Add(IconId id, const IconLook& look, Convention convention) override;
  bool Change(IconId id, const IconLook& look) override;
  bool Remove(IconId id) override;
  bool SetConvention(IconId id, Convention convention) override;
  bool CursorPos(int32_t& x, int32_t& y) override;
  Modifiers KeyState() override;
  uint32_t DoubleClickTime() override;

  // The shell's single-byte record in the form that has the balloon fields (488 bytes); the
  // program's icons never fill the balloon fields.
  struct Record {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    CHAR szInfo[256];
    UINT uVersion;  // shares its place with the balloon's time-out
    CHAR szInfoTitle[64];
    DWORD dwInfoFlags;
  };
  // The record of an icon of window with its look (image, hint cut to 127 characters) and its
  // callback; for setting the version, the version of convention.
  static Record MakeRecord(HWND window, IconId id, const IconLook& look, Convention convention);
  // The event of a notification the shell sends in lParam; none for those the program ignores.
  static std::optional<Event> EventOf(UINT notification);

 private:
  class HandlerWindow;

  void Deliver(IconId id, Event event);
  void ShellRestarted();
  bool Call(DWORD message, IconId id, const IconLook& look, Convention convention);

  ErrorReport onError_;
  const UINT taskbarCreated_;
  std::unique_ptr<HandlerWindow> window_;
  std::map<IconId, Listener> listeners_;
  IconId nextId_ = 1;
};

}  // namespace kelvo
