#include <windows.h>

#include <exception>

#include "app/MainWindow.h"
#include "platform/win32/Win32Dialogs.h"
#include "platform/win32/Win32MessagePump.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  kelvo::Win32Dialogs dialogs;
  kelvo::Win32MessagePump pump;
  try {
    kelvo::MainWindow mainWindow(instance, dialogs);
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
    return 1;
  }
  return pump.ExitCode();
}
