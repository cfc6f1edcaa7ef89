#include "platform/win32/Win32Application.h"

namespace kelvo {

Win32Application::Win32Application(const std::wstring& title, HICON icon, ErrorReport onError)
    : Window(std::move(onError)) {
  // Zero-size in the middle of the screen: the window itself is never seen, only its taskbar entry.
  Create({.name = L"KelvoApplication", .icon = icon}, 0, title,
         WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
         GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
         nullptr);
}

void Win32Application::Minimize() { ShowWindow(Handle(), SW_MINIMIZE); }

HWND Win32Application::MenuOwner() const {
  return mainWindow_ != nullptr && IsWindowVisible(mainWindow_) ? mainWindow_ : Handle();
}

bool Win32Application::Minimized() { return IsIconic(Handle()) != FALSE; }

void Win32Application::Restore() { ShowWindow(Handle(), SW_RESTORE); }

bool Win32Application::MainWindowMinimized() {
  return mainWindow_ != nullptr && IsIconic(mainWindow_) != FALSE;
}

void Win32Application::SetMainWindowNormal() {
  if (mainWindow_ != nullptr) ShowWindow(mainWindow_, SW_RESTORE);
}

void Win32Application::SetMainWindowVisible(bool visible) {
  if (mainWindow_ == nullptr) return;
  if (visible) {
    // The taskbar entry comes with the window. SW_SHOWNA and SW_SHOW, not SW_SHOWNORMAL: a start
    // minimised by the desktop must not turn the first showing into a minimised one.
    ShowWindow(Handle(), SW_SHOWNA);
    ShowWindow(mainWindow_, SW_SHOW);
  } else {
    ShowWindow(mainWindow_, SW_HIDE);
  }
}

void Win32Application::BringToForeground(bool main) {
  SetForegroundWindow(Handle());
  // The zero-size application window itself cannot be seen: a shown main window is what the
  // operator means by the program.
  if (mainWindow_ != nullptr && (main || IsWindowVisible(mainWindow_))) {
    SetForegroundWindow(mainWindow_);
  }
}

bool Win32Application::TaskbarEntryVisible() { return IsWindowVisible(Handle()) != FALSE; }

void Win32Application::HideTaskbarEntry() { ShowWindow(Handle(), SW_HIDE); }

void Win32Application::PostEmptyMessage() {
  if (mainWindow_ != nullptr) PostMessageW(mainWindow_, WM_NULL, 0, 0);
}

void Win32Application::Quit() { PostQuitMessage(0); }

LRESULT Win32Application::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      return OnSize(wParam, lParam);
    case WM_SYSCOMMAND:
      return OnSysCommand(wParam, lParam);
    case WM_CLOSE:
      return OnClose();
    case WM_SETFOCUS:
      return OnSetFocus(wParam, lParam);
    default:
      return Default(message, wParam, lParam);
  }
}

LRESULT Win32Application::OnSize(WPARAM wParam, LPARAM lParam) {
  if (wParam == SIZE_MINIMIZED) Raise(Event::kMinimized);
  return Default(WM_SIZE, wParam, lParam);
}

LRESULT Win32Application::OnSysCommand(WPARAM wParam, LPARAM lParam) {
  if ((wParam & 0xFFF0) == SC_RESTORE) Raise(Event::kRestoreCommand);
  return Default(WM_SYSCOMMAND, wParam, lParam);
}

LRESULT Win32Application::OnClose() {
  // "Close window" on the taskbar entry closes the program's window, with its question.
  if (mainWindow_ != nullptr) PostMessageW(mainWindow_, WM_CLOSE, 0, 0);
  return 0;
}

LRESULT Win32Application::OnSetFocus(WPARAM wParam, LPARAM lParam) {
  // Activated from the taskbar: the keyboard belongs to the main window.
  if (mainWindow_ != nullptr && IsWindowVisible(mainWindow_)) {
    SetFocus(mainWindow_);
    return 0;
  }
  return Default(WM_SETFOCUS, wParam, lParam);
}

void Win32Application::Raise(Event event) {
  if (watcher_) {
    // A copy: the watcher may stop the watching.
    Watcher watcher = watcher_;
    watcher(event);
  }
}

}  // namespace kelvo
