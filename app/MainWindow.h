#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "app/Components.h"
#include "app/SettingsPanelWindow.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Application.h"
#include "platform/win32/Window.h"
#include "server/MirrorRows.h"
#include "ui/MainForm.h"

namespace kelvo {

// F_Veridazudavuravu, the program's one window, of class TF_Veridazudavuravu: a tool window with a
// close button only, client area 399 x 168, white, owned by the application window. It receives
// the cash register's requests, mirrors the two display rows (la_Rad1, la_Rad2), carries the
// settings panel and owns every component of the program (Components) and its logic (MainForm).
//
// Hidden after creation. Its creation adds the icon, loads the configuration, connects the
// display and greets, which may show the connection failure box and dispatch messages meanwhile.
// Everything runs on the thread that created it; COM must have been joined on that thread first.
class MainWindow : public Window, public MirrorRows {
 public:
  static constexpr wchar_t kClassName[] = L"TF_Veridazudavuravu";
  static constexpr wchar_t kCaption[] = L"Kelvo vovovozudar";

  // The drawer pulses through portio, the module the program's main block started. Waits dispatch
  // through pump; the marquee, the serial poll and the icon's timers run on timers.
  MainWindow(Win32Application& application, Dialogs& dialogs, MessagePump& pump, TimerHost& timers,
             NotificationArea& notificationArea, MenuDisplay& menus, ProcessInfo& process,
             Portio& portio, HICON icon);
  ~MainWindow() override;

  void SetRow1Caption(const std::string& text) override;
  void SetRow2Caption(const std::string& text) override;

  // Offers a queued message to the settings panel's keyboard handling first; true when handled.
  bool TranslateDialogMessage(MSG& msg);

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCopyData(LPARAM lParam);
  LRESULT OnClose();
  LRESULT OnQueryEndSession();
  LRESULT OnEndSession(WPARAM wParam);
  LRESULT OnContextMenu(LPARAM lParam);
  LRESULT OnShowWindow(WPARAM wParam, LPARAM lParam);
  LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
  LRESULT OnCtlColorStatic(WPARAM wParam, LPARAM lParam);
  LRESULT OnPaint();

  HWND AddRow(int top);

  Win32Application& application_;
  UniqueFont windowFont_;  // MS Sans Serif, 11 pixels (8 points at 96 dots per inch)
  UniqueFont labelFont_;   // Arial bold, 13 pixels: the maker and version labels
  HWND la_Rad1_ = nullptr;
  HWND la_Rad2_ = nullptr;
  HWND focusedControl_ = nullptr;  // the panel's control that had the focus when the window lost it
  std::unique_ptr<Components> components_;
  std::unique_ptr<SettingsPanelWindow> pa_Installningar_;
  std::unique_ptr<MainForm> form_;
};

}  // namespace kelvo
