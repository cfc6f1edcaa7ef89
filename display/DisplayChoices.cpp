#include "display/DisplayChoices.h"

namespace kelvo {

namespace {

constexpr int32_t kFixedEpsonPorts = 10;
constexpr const char* kOtherCommandSets[] = {"CD5220", "Logic Controls", "AEDEX"};

std::string SerialIdentifier(const std::string& commandSet, int32_t port) {
  return commandSet + " kompatibel comport " + std::to_string(port);
}

}  // namespace

std::vector<std::string> FixedDisplayChoices() {
  std::vector<std::string> choices;
  for (int32_t port = 1; port <= kFixedEpsonPorts; ++port) {
    choices.push_back(SerialIdentifier("Epson", port));
  }
  return choices;
}

std::vector<std::string> PortDisplayChoices(const std::vector<int32_t>& existingPorts) {
  std::vector<std::string> choices;
  for (const int32_t port : existingPorts) {
    if (port > kFixedEpsonPorts) choices.push_back(SerialIdentifier("Epson", port));
    for (const char* commandSet : kOtherCommandSets) {
      choices.push_back(SerialIdentifier(commandSet, port));
    }
  }
  return choices;
}

}  // namespace kelvo
