#pragma once

#include <windows.h>

#include <string>

#include "app/NoDevices.h"
#include "drawer/DrawerOpener.h"
#include "drawer/Portio.h"
#include "platform/Dialogs.h"
#include "platform/MessagePump.h"
#include "platform/win32/Win32DrawerLibrary.h"
#include "server/MirrorRows.h"
#include "server/RequestIntake.h"
#include "server/ServerState.h"
#include "server/SettingsPanel.h"

namespace kelvo {

// The program's one window, of class TF_Veridazudavuravu: it receives the cash register's
// requests, mirrors the two display rows and owns the program's components. Hidden after
// creation. Everything runs on the thread that created it.
class MainWindow : public MirrorRows {
 public:
  static constexpr wchar_t kClassName[] = L"TF_Veridazudavuravu";
  static constexpr wchar_t kCaption[] = L"Kelvo vovovozudar";

  // The drawer pulses through portio, the module the program's main block started, and waits on
  // pump.
  MainWindow(HINSTANCE instance, Dialogs& dialogs, MessagePump& pump, Portio& portio);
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
  void Paint();

  Dialogs& dialogs_;
  ServerState state_;
  SettingsPanel settings_;
  NoDisplay display_;
  Win32DrawerLibrary drawerLibrary_;
  DrawerOpener drawer_;
  RequestIntake intake_{state_, display_, *this, drawer_};
  std::string row1_;
  std::string row2_;
  HWND window_ = nullptr;
};

}  // namespace kelvo
