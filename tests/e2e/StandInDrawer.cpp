// A stand-in for the Sharp terminal's drawer library VctDrawUPV5500.DLL: its OpenDrawer takes one
// 32-bit integer with the stdcall convention, as the vendor's does, and appends a line
// "OpenDrawer(N)" to the file named by KELVO_DRAWER_LOG, or else to VctDrawUPV5500.log beside
// the library. With KELVO_DRAWER_HOLD_MS set to a number, it first holds the call that many
// milliseconds, as a library that keeps the solenoid on until the drawer has opened does. With
// KELVO_DRAWER_FAULT set, it then writes through a null pointer, as a faulty vendor library might.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

HMODULE g_module = nullptr;

std::string LogFileName() {
  char buffer[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("KELVO_DRAWER_LOG", buffer, MAX_PATH);
  if (length > 0 && length < MAX_PATH) return std::string(buffer, length);
  std::string path(buffer, GetModuleFileNameA(g_module, buffer, MAX_PATH));
  return path.substr(0, path.find_last_of('\\') + 1) + "VctDrawUPV5500.log";
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}

extern "C" int32_t WINAPI OpenDrawer(int32_t drawer) {
  char hold[16];
  const DWORD length = GetEnvironmentVariableA("KELVO_DRAWER_HOLD_MS", hold, sizeof hold);
  if (length > 0 && length < sizeof hold) Sleep(static_cast<DWORD>(std::atoi(hold)));
  if (FILE* log = std::fopen(LogFileName().c_str(), "a")) {
    std::fprintf(log, "OpenDrawer(%ld)\n", static_cast<long>(drawer));
    std::fclose(log);
  }
  if (GetEnvironmentVariableA("KELVO_DRAWER_FAULT", nullptr, 0) > 0) {
    volatile int32_t* volatile nowhere = nullptr;
    *nowhere = drawer;
  }
  return 0;
}
