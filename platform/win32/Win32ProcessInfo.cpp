#include "platform/win32/Win32ProcessInfo.h"

#include <windows.h>

#include <shellapi.h>

#include "platform/win32/CodePage.h"

namespace kelvo {

std::string Win32ProcessInfo::ModuleFileName() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::vector<std::string> Win32ProcessInfo::Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(NarrowFromWide(argv[i], CP_ACP));
  LocalFree(argv);
  return arguments;
}

std::string Win32ProcessInfo::UserName() {
  char name[255];
  DWORD size = sizeof name;
  if (!GetUserNameA(name, &size) || size == 0) return {};
  return std::string(name, size - 1);  // size counts the NUL
}

}  // namespace kelvo
