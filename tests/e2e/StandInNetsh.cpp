// A stand-in for Windows' netsh.exe, which Wine has only as a stub that accepts every firewall
// command and does nothing: it appends its arguments, as one line of UTF-8, to the file named by
// KELVO_NETSH_LOG and ends with the exit code in KELVO_NETSH_EXIT (0 when unset), as netsh ends
// with 1 when a rule cannot be added or no rule matches a deletion.
//
// Since the installer runs it while it installs, it is also the installer test's process that
// tries, meanwhile, to rename each folder in KELVO_NETSH_RENAME (full paths separated by ";") to
// its name with "-moved" added, as someone who would put another folder in its place; each try is
// logged first, "rename PATH: done" or "rename PATH: error N".

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
  std::string line(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), line.data(), bytes,
                      nullptr, nullptr);
  return line;
}

std::wstring Variable(const wchar_t* name) {
  wchar_t value[4096];
  const DWORD length = GetEnvironmentVariableW(name, value, 4096);
  return length > 0 && length < 4096 ? std::wstring(value, length) : std::wstring();
}

}  // namespace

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

  std::string lines;
  const std::wstring renames = Variable(L"KELVO_NETSH_RENAME");
  for (size_t from = 0; from < renames.size();) {
    size_t end = renames.find(L';', from);
    if (end == std::wstring::npos) end = renames.size();
    const std::wstring folder = renames.substr(from, end - from);
    const bool moved = MoveFileW(folder.c_str(), (folder + L"-moved").c_str()) != 0;
    lines += "rename " + Utf8(folder) + ": " +
             (moved ? std::string("done") : "error " + std::to_string(GetLastError())) + "\n";
    from = end + 1;
  }
  lines += Utf8(arguments) + "\n";
  const std::wstring log = Variable(L"KELVO_NETSH_LOG");
  if (!log.empty()) {
    if (FILE* file = _wfopen(log.c_str(), L"ab")) {
      std::fputs(lines.c_str(), file);
      std::fclose(file);
    }
  }
  char code[16];
  const DWORD codeLength = GetEnvironmentVariableA("KELVO_NETSH_EXIT", code, sizeof code);
  return codeLength > 0 && codeLength < sizeof code ? std::atoi(code) : 0;
}
