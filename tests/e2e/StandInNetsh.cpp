// A stand-in for Windows' netsh.exe, which Wine has only as a stub that accepts every firewall
// command and does nothing: it appends its arguments, as one line of UTF-8, to the file named by
// KELVO_NETSH_LOG and ends with the exit code in KELVO_NETSH_EXIT (0 when unset), as netsh ends
// with 1 when a rule cannot be added or no rule matches a deletion.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int wmain() {
  std::wstring arguments = GetCommandLineW();
  // The program's own name: quoted, or up to the first blank.
  size_t start = 0;
  if (!arguments.empty() && arguments[0] == L'"') {
    start = arguments.find(L'"', 1);
    start = start == std::wstring::npos ? arguments.size() : start + 1;
  } else {
    start = arguments.find(L' ');
    if (start == std::wstring::npos) start = arguments.size();
  }
  start = arguments.find_first_not_of(L' ', start);
  arguments = start == std::wstring::npos ? L"" : arguments.substr(start);

  wchar_t log[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"KELVO_NETSH_LOG", log, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, arguments.c_str(), static_cast<int>(arguments.size()),
                            nullptr, 0, nullptr, nullptr);
    std::string line(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, arguments.c_str(), static_cast<int>(arguments.size()),
                        line.data(), bytes, nullptr, nullptr);
    if (FILE* file = _wfopen(log, L"ab")) {
      std::fprintf(file, "%s\n", line.c_str());
      std::fclose(file);
    }
  }
  char code[16];
  const DWORD codeLength = GetEnvironmentVariableA("KELVO_NETSH_EXIT", code, sizeof code);
  return codeLength > 0 && codeLength < sizeof code ? std::atoi(code) : 0;
}
