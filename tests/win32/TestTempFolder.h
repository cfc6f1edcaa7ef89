#pragma once

#include <windows.h>

#include <string>

namespace kelvo {

// A folder of the test's own under the system's temporary folder, made if it is not there yet,
// named after name and this process, with its closing backslash.
inline std::wstring TestTempFolder(const std::wstring& name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder =
      std::wstring(temp) + L"kelvo-" + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

}  // namespace kelvo
