#pragma once

#include <windows.h>

#include <string>

#include "platform/Application.h"
#include "platform/win32/Window.h"

namespace kelvo {

// The application window: a zero-size, normally hidden top-level window with the program's
// caption and icon. While it is visible it is the program's one taskbar entry, and it owns the
// main window, which therefore has no entry of its own. Minimising it (from its taskbar entry, or
// by minimising the main window) minimises the program; its close command closes the main window.
class Win32Application : public Application, private Window {
 public:
  Win32Application(const std::wstring& title, HICON icon, ErrorReport onError);

  HWND Handle() const { return Window::Handle(); }
  // The main window, once it has been created (the application's from then on).
  void SetMainWindow(HWND mainWindow) { mainWindow_ = mainWindow; }
  bool ShowMainWindowAtStart() const { return showMainWindowAtStart_; }
  // Minimises the program, as the main window's minimise command does.
  void Minimize();
  // The window a context menu belongs to: the main window while it is shown, else this one.
  HWND MenuOwner() const;

  void Watch(Watcher watcher) override { watcher_ = std::move(watcher); }
  bool HasMainWindow() override { return mainWindow_ != nullptr; }
  bool Minimized() override;
  void Restore() override;
  bool MainWindowMinimized() override;
  void SetMainWindowNormal() override;
  void SetMainWindowVisible(bool visible) override;
  void BringToForeground(bool main) override;
  bool TaskbarEntryVisible() override;
  void HideTaskbarEntry() override;
  void SetShowMainWindowAtStart(bool show) override { showMainWindowAtStart_ = show; }
  void PostEmptyMessage() override;
  void Quit() override;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnSize(WPARAM wParam, LPARAM lParam);
  LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnClose();
  LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
  void Raise(Event event);

  Watcher watcher_;
  HWND mainWindow_ = nullptr;
  bool showMainWindowAtStart_ = true;
};

}  // namespace kelvo
