#pragma once

#include <windows.h>

#include <string>

#include "display/serial/KelvoVFD.h"
#include "drawer/DrawerOpener.h"
#include "drawer/Portio.h"
#include "platform/Dialogs.h"
#include "platform/MessagePump.h"
#include "platform/ProcessInfo.h"
#include "platform/TimerHost.h"
#include "platform/win32/OleLineDisplay.h"
#include "platform/win32/Win32DrawerLibrary.h"
#include "platform/win32/Win32ProfileStore.h"
#include "platform/win32/Win32SerialDevice.h"
#include "server/Configuration.h"
#include "server/DisplayConnection.h"
#include "server/DisplayRouter.h"
#include "server/MirrorRows.h"
#include "server/RequestIntake.h"
#include "server/ServerState.h"
#include "server/SettingsPanel.h"
#include "server/opos/SharpVFD.h"

namespace kelvo {

// The program's one window, of class TF_Veridazudavuravu: it receives the cash register's
// requests, mirrors the two display rows (la_Rad1, la_Rad2) and owns the program's components:
// the serial display KVFD, the OPOS control Opos, the Sharp frames, the settings and the drawer.
// Hidden after creation. Its creation loads the configuration, connects the display and greets
// (which may show the connection failure box and dispatch messages meanwhile). Everything runs on
// the thread that created it; COM must have been joined on that thread first.
class MainWindow : public MirrorRows {
 public:
  static constexpr wchar_t kClassName[] = L"TF_Veridazudavuravu";
  static constexpr wchar_t kCaption[] = L"Kelvo vovovozudar";

  // The drawer pulses through portio, the module the program's main block started. Waits dispatch
  // through pump; the marquee and the serial poll run on timers.
  MainWindow(HINSTANCE instance, Dialogs& dialogs, MessagePump& pump, TimerHost& timers,
             ProcessInfo& process, Portio& portio);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND Handle() const { return window_; }

  void SetRow1Caption(const std::string& text) override;
  void SetRow2Caption(const std::string& text) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void FormCreate();
  void WMCopyData(const COPYDATASTRUCT* data);

  Dialogs& dialogs_;
  ServerState state_;
  SettingsPanel settings_;
  Win32SerialDevice serialDevice_;
  TKelvoVFD KVFD_;
  OleLineDisplay Opos_{OleLineDisplay::Kind::kOposLineDisplay};
  SharpFrames sharpFrames_;
  DisplayRouter router_;
  DisplayConnection connection_;
  Win32ProfileStore profileStore_;
  Configuration configuration_;
  Win32DrawerLibrary drawerLibrary_;
  DrawerOpener drawer_;
  RequestIntake intake_{state_, router_, *this, drawer_};
  HWND window_ = nullptr;
  HWND la_Rad1_ = nullptr;
  HWND la_Rad2_ = nullptr;
};

}  // namespace kelvo
