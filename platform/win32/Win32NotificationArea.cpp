#include "platform/win32/Win32NotificationArea.h"

#include <shellapi.h>

#include <cstddef>
#include <vector>

namespace kelvo {

namespace {

using Record = Win32NotificationArea::Record;
static_assert(sizeof(Record) == 488);
static_assert(offsetof(Record, uVersion) == offsetof(NOTIFYICONDATAA, uVersion));

constexpr UINT kShellVersion3 = 3;

}  // namespace

class Win32NotificationArea::HandlerWindow : public kelvo::Window {
 public:
  HandlerWindow(Win32NotificationArea& owner, ErrorReport onError)
      : Window(std::move(onError)), owner_(owner) {
    Create({.name = L"KelvoTrayIconHandler"}, 0, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr);
  }

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == owner_.taskbarCreated_ && message != 0) return OnShellRestarted();
    switch (message) {
      case kCallbackMessage:
        return OnIconNotification(static_cast<IconId>(wParam), static_cast<UINT>(lParam));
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

  LRESULT OnIconNotification(IconId id, UINT notification) {
    if (const std::optional<Event> event = EventOf(notification)) owner_.Deliver(id, *event);
    return 0;
  }

  LRESULT OnShellRestarted() {
    owner_.ShellRestarted();
    return 0;
  }

  Win32NotificationArea& owner_;
};

Win32NotificationArea::Win32NotificationArea(ErrorReport onError)
    : onError_(std::move(onError)), taskbarCreated_(RegisterWindowMessageA("TaskbarCreated")) {}

Win32NotificationArea::~Win32NotificationArea() = default;

Win32NotificationArea::Record Win32NotificationArea::MakeRecord(HWND window, IconId id,
                                                                const IconLook& look,
                                                                Convention convention) {
  Record record{};
  record.cbSize = sizeof record;
  record.hWnd = window;
  record.uID = id;
  record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record.uCallbackMessage = kCallbackMessage;
  record.hIcon = reinterpret_cast<HICON>(look.image);
  look.hint.copy(record.szTip, kHintLength);
  record.uVersion = convention == Convention::kVersion3 ? kShellVersion3 : 0;
  return record;
}

std::optional<NotificationArea::Event> Win32NotificationArea::EventOf(UINT notification) {
  switch (notification) {
    case WM_MOUSEMOVE:
      return Event::kPointerMoved;
    case WM_LBUTTONDOWN:
      return Event::kLeftButtonDown;
    case WM_LBUTTONUP:
      return Event::kLeftButtonUp;
    case WM_LBUTTONDBLCLK:
      return Event::kLeftDoubleClick;
    case WM_RBUTTONDOWN:
      return Event::kRightButtonDown;
    case WM_RBUTTONUP:
      return Event::kRightButtonUp;
    case WM_MBUTTONDOWN:
      return Event::kMiddleButtonDown;
    case WM_MBUTTONUP:
      return Event::kMiddleButtonUp;
    case WM_CONTEXTMENU:
      return Event::kMenuAsked;
    case NIN_SELECT:
      return Event::kSelected;
    case NIN_KEYSELECT:
      return Event::kKeySelected;
    case NIN_BALLOONSHOW:
      return Event::kBalloonShown;
    case NIN_BALLOONHIDE:
      return Event::kBalloonHidden;
    case NIN_BALLOONTIMEOUT:
      return Event::kBalloonTimedOut;
    case NIN_BALLOONUSERCLICK:
      return Event::kBalloonClicked;
    default:
      return std::nullopt;
  }
}

NotificationArea::IconId Win32NotificationArea::Attach(Listener listener) {
  if (!window_) window_ = std::make_unique<HandlerWindow>(*this, onError_);
  const IconId id = nextId_++;
  listeners_[id] = std::move(listener);
  return id;
}

void Win32NotificationArea::Detach(IconId id) {
  if (listeners_.erase(id) != 0 && listeners_.empty()) window_.reset();
}

void Win32NotificationArea::Deliver(IconId id, Event event) {
  auto found = listeners_.find(id);
  if (found == listeners_.end()) return;
  // A copy: the listener may detach itself.
  Listener listener = found->second;
  listener(event);
}

void Win32NotificationArea::ShellRestarted() {
  // A listener may detach icons, its own included, while it hears of the restart.
  std::vector<IconId> ids;
  for (const auto& [id, listener] : listeners_) ids.push_back(id);
  for (IconId id : ids) Deliver(id, Event::kShellRestarted);
}

bool Win32NotificationArea::Call(DWORD message, IconId id, const IconLook& look,
                                 Convention convention) {
  if (!window_) return false;
  Record record = MakeRecord(window_->Handle(), id, look, convention);
  return Shell_NotifyIconA(message, reinterpret_cast<NOTIFYICONDATAA*>(&record)) != FALSE;
}

bool Win32NotificationArea::Add(IconId id, const IconLook& look, Convention convention) {
  if (!Call(NIM_ADD, id, look, convention)) return false;
  // The shell forgets the version with the icon: each new icon starts in the classic convention.
  Call(NIM_SETVERSION, id, look, convention);
  return true;
}

bool Win32NotificationArea::Change(IconId id, const IconLook& look) {
  return Call(NIM_MODIFY, id, look, Convention::kClassic);
}

bool Win32NotificationArea::Remove(IconId id) {
  return Call(NIM_DELETE, id, {}, Convention::kClassic);
}

bool Win32NotificationArea::SetConvention(IconId id, Convention convention) {
  return Call(NIM_SETVERSION, id, {}, convention);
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
