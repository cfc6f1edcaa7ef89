// Started by the command-line test as kassa.exe with crafted command lines: prints the arguments
// the program sees, one per line between brackets, then the configuration file it would read.

#include <cstdio>
#include <string>

#include "platform/win32/Win32ProcessInfo.h"
#include "server/Configuration.h"

int main() {
  kelvo::Win32ProcessInfo process;
  for (const std::string& argument : process.Arguments()) std::printf("[%s]\n", argument.c_str());
  std::printf("%s\n", kelvo::ConfigFileName(process).c_str());
  return 0;
}
