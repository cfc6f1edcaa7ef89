#pragma once

#include <string>
#include <vector>

#include "platform/ProcessInfo.h"

namespace kelvo {

// A program path, arguments and user name set by the test.
class FakeProcessInfo : public ProcessInfo {
 public:
  std::string moduleFileName = "C:\\Pos\\kelvovfd.exe";
  std::vector<std::string> arguments;
  std::string userName = "anna";

  std::string ModuleFileName() override { return moduleFileName; }
  std::vector<std::string> Arguments() override { return arguments; }
  std::string UserName() override { return userName; }
};

}  // namespace kelvo
