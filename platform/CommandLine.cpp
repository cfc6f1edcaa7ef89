#include "platform/CommandLine.h"

namespace kelvo {

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> arguments;
  std::string argument;
  bool inArgument = false;  // true from an argument's first character, quotes included
  bool quoted = false;
  for (char c : commandLine) {
    if (!quoted && (c == ' ' || c == '\t')) {
      if (inArgument) arguments.push_back(std::move(argument));
      argument.clear();
      inArgument = false;
    } else if (c == '"') {
      quoted = !quoted;
      inArgument = true;
    } else {
      argument += c;
      inArgument = true;
    }
  }
  if (inArgument) arguments.push_back(std::move(argument));
  return arguments;
}

}  // namespace kelvo
