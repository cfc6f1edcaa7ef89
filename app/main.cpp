#include <windows.h>

#include <exception>
#include <string>

#include "KelvoVersion.h"
#include "app/MainWindow.h"
#include "app/Resources.h"
#include "drawer/Portio.h"
#include "platform/FileDiagnosticLog.h"
#include "platform/LoggedDialogs.h"
#include "platform/win32/ComApartment.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Application.h"
#include "platform/win32/Win32Dialogs.h"
#include "platform/win32/Win32MenuDisplay.h"
#include "platform/win32/Win32MessagePump.h"
#include "platform/win32/Win32NotificationArea.h"
#include "platform/win32/Win32PlatformInfo.h"
#include "platform/win32/Win32PortDevice.h"
#include "platform/win32/Win32PortOutput.h"
#include "platform/win32/Win32ProcessInfo.h"
#include "platform/win32/Win32ServiceControl.h"
#include "platform/win32/Win32TimerHost.h"
#include "server/Configuration.h"

namespace {

std::string StartEvent(kelvo::ProcessInfo& process) {
  std::string event = "Started kelvovfd " KELVO_VERSION_TEXT ": " + process.ModuleFileName();
  for (const std::string& argument : process.Arguments()) event += " " + argument;
  return event;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  kelvo::Win32ProcessInfo process;
  kelvo::FileDiagnosticLog log(kelvo::DiagnosticLogFileName(process));
  log.Record(StartEvent(process));
  kelvo::Win32Dialogs windowsDialogs;
  kelvo::LoggedDialogs dialogs(windowsDialogs, log);
  const auto errorReport = kelvo::ErrorReportOf(dialogs);
  kelvo::Win32MessagePump pump;
  // The port module's state is the process's: it starts before the main window exists, whatever
  // drawer is configured, and shuts down after the window is gone.
  kelvo::Win32PlatformInfo platform;
  kelvo::Win32ServiceControl services;
  kelvo::Win32PortDevice portDevice;
  kelvo::Win32PortOutput portOutput;
  kelvo::Portio portio(platform, process, services, portDevice, portOutput);
  portio.StartUp();
  try {
    // OPOS controls live in the thread's apartment: joined before the window makes them, left
    // after they are gone.
    kelvo::ComApartment apartment;
    kelvo::UniqueIcon icon(static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(KELVO_ICON_PROGRAM), IMAGE_ICON, 32, 32, 0)));
    kelvo::Win32TimerHost timers(errorReport);
    kelvo::Win32Application application(kelvo::MainWindow::kCaption, icon.get(), errorReport);
    kelvo::Win32NotificationArea notificationArea(errorReport);
    kelvo::Win32MenuDisplay menus([&application] { return application.MenuOwner(); });
    kelvo::MainWindow mainWindow(application, dialogs, pump, timers, notificationArea, menus,
                                 process, portio, icon.get(), log);
    application.SetMainWindow(mainWindow.Handle());
    windowsDialogs.SetOwner(mainWindow.Handle());
    if (application.ShowMainWindowAtStart()) application.SetMainWindowVisible(true);

    // A WM_QUIT may also be met inside a wait that dispatches messages; the pump remembers it.
    MSG msg;
    while (!pump.QuitRequested()) {
      BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == -1) break;
      if (got == 0) {
        pump.NoteQuit(static_cast<int>(msg.wParam));
        break;
      }
      if (mainWindow.TranslateDialogMessage(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    windowsDialogs.SetOwner(nullptr);
  } catch (const std::exception& error) {
    dialogs.ShowErrorReport(error.what());
    portio.ShutDown();
    log.Record("Ended after an error");
    return 1;
  }
  portio.ShutDown();
  log.Record("Ended");
  return pump.ExitCode();
}
