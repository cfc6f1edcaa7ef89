#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "app/Components.h"
#include "app/SettingsPanelWindow.h"
#include "platform/win32/GdiCanvas.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Application.h"
#include "platform/win32/Window.h"
#include "server/MirrorRows.h"
#include "ui/LEDLabel.h"
#include "ui/MainForm.h"

namespace kelvo {

// F_Veridazudavuravu, the program's one window, of class TF_Veridazudavuravu: a tool window with a
// close button only, client area 399 x 168, white, owned by the application window. It receives
// the cash register's requests, mirrors the two display rows as LED characters (la_Rad1, la_Rad2)
// over a picture of a display, carries the settings panel and owns every component of the program
// (Components) and its logic (MainForm).
//
// The picture, the labels and both rows are painted from one off-screen image, so nothing
// flickers however fast the rows change; a new caption repaints only its row's rectangle.
//
// The rows have no windows of their own. Another program (the end-to-end tests) reads their
// captions by sending the registered message "KelvoMirrorCaptions" (answered with 1): the window
// then puts each row's caption into a hidden child window, the first two children in creation
// order, whose text WM_GETTEXT reads from any process. Requests themselves pay nothing for this.
//
// Hidden after creation. Its creation adds the icon, loads the configuration, connects the
// display and greets, which may show the connection failure box and dispatch messages meanwhile.
// Everything runs on the thread that created it; COM must have been joined on that thread first.
class MainWindow : public Window, public MirrorRows {
 public:
  static constexpr wchar_t kClassName[] = L"TF_Veridazudavuravu";
  static constexpr wchar_t kCaption[] = L"Kelvo vovovozudar";

  // The drawer pulses through portio, the module the program's main block started. Waits dispatch
  // through pump; the marquee, the serial poll and the icon's timers run on timers. Device and
  // settings events go to log.
  MainWindow(Win32Application& application, Dialogs& dialogs, MessagePump& pump, TimerHost& timers,
             NotificationArea& notificationArea, MenuDisplay& menus, ProcessInfo& process,
             Portio& portio, HICON icon, DiagnosticLog& log);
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
  LRESULT OnPaint();
  LRESULT OnCaptionsRequested();

  HWND AddCaptionText();
  void InitRow(TLEDLabel& row);
  void InvalidateRow(const TLEDLabel& row);

  Win32Application& application_;
  UniqueFont labelFont_;  // Arial bold, 13 pixels: the maker and version labels
  GdiCanvas picture_;     // Image1, drawn once
  GdiCanvas frame_;       // the whole client area, composed off-screen at each paint
  GdiCanvas rowSurface_;  // where a row paints itself before it is copied into the frame
  TLEDLabel la_Rad1_{39, 41};
  TLEDLabel la_Rad2_{39, 73};
  HWND captionText1_ = nullptr;
  HWND captionText2_ = nullptr;
  const UINT captionsRequested_ = RegisterWindowMessageW(L"KelvoMirrorCaptions");
  HWND focusedControl_ = nullptr;  // the panel's control that had the focus when the window lost it
  std::unique_ptr<Components> components_;
  std::unique_ptr<SettingsPanelWindow> pa_Installningar_;
  std::unique_ptr<MainForm> form_;
};

}  // namespace kelvo
