#include "platform/win32/Win32NotificationArea.h"

#include <shellapi.h>

#include <cstddef>
#include <cstring>

namespace kelvo {

namespace {

// The shell's single-byte record in the form that has the balloon fields (488 bytes); the
// program's icons never fill the balloon fields.
struct NotifyIconRecordA {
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
static_assert(sizeof(NotifyIconRecordA) == NotificationArea::kRecordSize);
static_assert(offsetof(NotifyIconRecordA, uVersion) == offsetof(NOTIFYICONDATAA, uVersion));

}  // namespace

class Win32NotificationArea::HandlerWindow : public kelvo::Window {
 public:
  HandlerWindow(Win32NotificationArea& owner, ErrorReport onError)
      : Window(std::move(onError)), owner_(owner) {
    Create({.name = L"KelvoTrayIconHandler"}, 0, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr);
  }

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case NotificationArea::kCallbackMessage:
        return OnIconNotification(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
      case WM_CLOSE:
      case WM_DESTROY:
      case WM_NCDESTROY:
      case WM_QUIT:
      case WM_QUERYENDSESSION:
      case WM_ENDSESSION:
        return 1;
      default:
        return Default(message, wParam, lParam);
    }
  }

  LRESULT OnIconNotification(uint32_t id, uint32_t notification) {
    owner_.Deliver(id, notification);
    return 0;
  }

  Win32NotificationArea& owner_;
};

Win32NotificationArea::Win32NotificationArea(kelvo::Window::ErrorReport onError)
    : onError_(std::move(onError)) {}

Win32NotificationArea::~Win32NotificationArea() = default;

NotificationArea::Window Win32NotificationArea::Attach(uint32_t id, Listener listener) {
  if (!window_) window_ = std::make_unique<HandlerWindow>(*this, onError_);
  listeners_[id] = std::move(listener);
  return reinterpret_cast<NotificationArea::Window>(window_->Handle());
}

void Win32NotificationArea::Detach(uint32_t id) {
  if (listeners_.erase(id) != 0 && listeners_.empty()) window_.reset();
}

void Win32NotificationArea::Deliver(uint32_t id, uint32_t notification) {
  auto found = listeners_.find(id);
  if (found == listeners_.end()) return;
  // A copy: the listener may detach itself.
  Listener listener = found->second;
  listener(notification);
}

bool Win32NotificationArea::Notify(Operation operation, const IconRecord& record) {
  NotifyIconRecordA data{};
  data.cbSize = record.cbSize;
  data.hWnd = reinterpret_cast<HWND>(record.hWnd);
  data.uID = record.uID;
  data.uFlags = record.uFlags;
  data.uCallbackMessage = record.uCallbackMessage;
  data.hIcon = reinterpret_cast<HICON>(record.hIcon);
  std::memcpy(data.szTip, record.szTip.data(), sizeof data.szTip);
  data.uVersion = record.uVersion;
  return Shell_NotifyIconA(static_cast<DWORD>(operation),
                           reinterpret_cast<NOTIFYICONDATAA*>(&data)) != FALSE;
}

bool Win32NotificationArea::CursorPos(int32_t& x, int32_t& y) {
  POINT point;
  if (!GetCursorPos(&point)) return false;
  x = point.x;
  y = point.y;
  return true;
}

NotificationArea::Modifiers Win32NotificationArea::KeyState() {
  return {.shift = GetAsyncKeyState(VK_SHIFT) < 0,
          .ctrl = GetAsyncKeyState(VK_CONTROL) < 0,
          .alt = GetAsyncKeyState(VK_MENU) < 0};
}

uint32_t Win32NotificationArea::DoubleClickTime() { return GetDoubleClickTime(); }

}  // namespace kelvo
