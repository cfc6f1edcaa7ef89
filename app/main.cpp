#include <windows.h>

#include <exception>

#include "app/MainWindow.h"
#include "drawer/Portio.h"
#include "platform/win32/ComApartment.h"
#include "platform/win32/Win32Dialogs.h"
#include "platform/win32/Win32MessagePump.h"
#include "platform/win32/Win32PlatformInfo.h"
#include "platform/win32/Win32PortDevice.h"
#include "platform/win32/Win32PortOutput.h"
#include "platform/win32/Win32ProcessInfo.h"
#include "platform/win32/Win32ServiceControl.h"
#include "platform/win32/Win32TimerHost.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  kelvo::Win32Dialogs dialogs;
  kelvo::Win32MessagePump pump;
  // The port module's state is the process's: it starts before the main window exists, whatever
  // drawer is configured, and shuts down after the window is gone.
  kelvo::Win32PlatformInfo platform;
  kelvo::Win32ProcessInfo process;
  kelvo::Win32ServiceControl services;
  kelvo::Win32PortDevice portDevice;
  kelvo::Win32PortOutput portOutput;
  kelvo::Portio portio(platform, process, services, portDevice, portOutput);
  portio.StartUp();
  try {
    // OPOS controls live in the thread's apartment: joined before the window makes them, left
    // after they are gone.
    kelvo::ComApartment apartment;
    kelvo::Win32TimerHost timers(
        [&dialogs](const std::string& text) { dialogs.ShowErrorReport(text); });
    kelvo::MainWindow mainWindow(instance, dialogs, pump, timers, process, portio);
    dialogs.SetOwner(mainWindow.Handle());

    // A WM_QUIT may also be met inside a wait that dispatches messages; the pump remembers it.
    MSG msg;
    while (!pump.QuitRequested()) {
      BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == -1) break;
      if (got == 0) {
        pump.NoteQuit(static_cast<int>(msg.wParam));
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    dialogs.SetOwner(nullptr);
  } catch (const std::exception& error) {
    dialogs.ShowErrorReport(error.what());
    portio.ShutDown();
    return 1;
  }
  portio.ShutDown();
  return pump.ExitCode();
}
