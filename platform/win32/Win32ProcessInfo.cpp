#include "platform/win32/Win32ProcessInfo.h"

#include <windows.h>

#include "platform/CommandLine.h"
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
  std::vector<std::string> arguments = SplitCommandLine(NarrowFromWide(GetCommandLineW(), CP_ACP));
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

std::string Win32ProcessInfo::UserName() {
  char name[255];
  DWORD size = sizeof name;
  if (!GetUserNameA(name, &size) || size == 0) return {};
  return std::string(name, size - 1);  // size counts the NUL
}

}  // namespace kelvo
