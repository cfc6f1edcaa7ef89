// The least a program can do before its first byte reaches a serial display: a window program
// (no console, as kelvovfd.exe) that opens COM<N>, writes the display's initialise command (ESC @,
// the first bytes the server sends) and ends. bench/wine/slow_device_bench.sh starts it as it
// starts the server, and times both from the start to the first byte on the line.
//
//   serial_first_byte N     exit 0 once the bytes are written; 1 when the port does not open or
//                           takes nothing; 2 without a port number

#include <windows.h>

#include <cwchar>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
  const int number = _wtoi(commandLine);
  if (number <= 0) return 2;
  const std::wstring name = L"\\\\.\\COM" + std::to_wstring(number);
  const HANDLE port = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (port == INVALID_HANDLE_VALUE) return 1;
  constexpr char kInitialize[] = {0x1B, 0x40};
  DWORD written = 0;
  const BOOL ok = WriteFile(port, kInitialize, sizeof kInitialize, &written, nullptr);
  CloseHandle(port);
  return ok && written == sizeof kInitialize ? 0 : 1;
}
