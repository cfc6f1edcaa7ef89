#pragma once

#include <windows.h>

#include <string>

namespace kelvo {

// The folder of this test program, with its closing backslash; the build puts what the tests load
// or start (kassa.exe, the stand-in libraries) at known places from it.
inline std::wstring TestProgramFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

}  // namespace kelvo
