#pragma once

#include <string>
#include <vector>

namespace kelvo {

// What the running program knows about itself and its user. Texts are code page 1252.
class ProcessInfo {
 public:
  virtual ~ProcessInfo() = default;

  // The full path of the running program.
  virtual std::string ModuleFileName() = 0;
  // The command-line arguments after the program's name, in order, split the way cash registers
  // write them (SplitCommandLine: quotes group, backslashes are ordinary characters).
  virtual std::vector<std::string> Arguments() = 0;
  // The logged-on user's name as the platform reports it (at most 254 characters); empty when it
  // cannot say.
  virtual std::string UserName() = 0;

  // The folder of the running program, with its closing separator ("C:\\Pos\\"); empty when the
  // path names none.
  std::string ProgramFolder() {
    const std::string path = ModuleFileName();
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
  }
};

}  // namespace kelvo
