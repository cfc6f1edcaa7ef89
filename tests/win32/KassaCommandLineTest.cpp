#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/Handles.h"
#include "platform/win32/Win32Error.h"
#include "tests/win32/TestProgramFolder.h"

namespace kelvo {
namespace {

// Starts kassa.exe with the command line "<kassa.exe> tail" and returns what it printed, with its
// line ends as "|".
std::string RunKassa(const std::wstring& program, const std::string& tail) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) throw LastWin32Failure("Making a pipe");
  UniqueHandle reader(readEnd);
  UniqueHandle writer(writeEnd);
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  std::wstring line = L"\"" + program + L"\" " + std::wstring(tail.begin(), tail.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &process)) {
    throw LastWin32Failure("Starting kassa.exe");
  }
  UniqueHandle processHandle(process.hProcess);
  UniqueHandle threadHandle(process.hThread);
  writer.reset();  // the child holds the only write end: the pipe ends with it

  std::string output;
  char buffer[512];
  DWORD read = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    output.append(buffer, read);
  }
  WaitForSingleObject(process.hProcess, 10000);
  std::string lines;
  for (char c : output) {
    if (c == '\n') lines += '|';
    if (c != '\r' && c != '\n') lines += c;
  }
  return lines;
}

// The cash register's program (any path containing kassa.exe) names its configuration folder as
// the last argument. Quotes only group: a quoted folder with a closing backslash is that folder.
TEST(KassaCommandLineTest, TheLastArgumentIsTheFolderTheRegisterMeant) {
  const std::wstring program = TestProgramFolder() + L"kassa\\kassa.exe";
  const std::string own(program.begin(), program.end());
  const std::string ownFolder = own.substr(0, own.size() - 9);
  const struct {
    const char* tail;
    std::string printed;
  } cases[] = {
      {R"(/server "C:\Kassa dir\")", R"([/server]|[C:\Kassa dir\]|C:\Kassa dir\KELVOVFD.INI|)"},
      {R"(/SERVER "C:\Kassa dir\conf\")",
       R"([/SERVER]|[C:\Kassa dir\conf\]|C:\Kassa dir\conf\KELVOVFD.INI|)"},
      {R"(/server C:\Kassa\conf\)", R"([/server]|[C:\Kassa\conf\]|C:\Kassa\conf\KELVOVFD.INI|)"},
      {R"(/server \\srv\conf\)", R"([/server]|[\\srv\conf\]|\\srv\conf\KELVOVFD.INI|)"},
      {R"("\\srv\kassa conf\" /server)", R"([\\srv\kassa conf\]|[/server]|serverKELVOVFD.INI|)"},
      {R"(x /server "D:\")", R"([x]|[/server]|[D:\]|D:\KELVOVFD.INI|)"},
      {"/server", "[/server]|KELVOVFD.INI|"},
      {R"("C:\Kassa dir\")", "[C:\\Kassa dir\\]|" + ownFolder + "KELVOVFD.INI|"},
      {R"(x y /server C:\Kassa\)",
       "[x]|[y]|[/server]|[C:\\Kassa\\]|" + ownFolder + "KELVOVFD.INI|"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunKassa(program, c.tail), c.printed) << c.tail;
}

}  // namespace
}  // namespace kelvo
