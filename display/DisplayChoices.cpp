#include "display/DisplayChoices.h"

#include "display/serial/SerialCommandSet.h"

namespace kelvo {

namespace {

constexpr int32_t kFixedEpsonPorts = 10;
constexpr CommandSetKind kOtherCommandSets[] = {
    CommandSetKind::kCd5220, CommandSetKind::kLogicControls, CommandSetKind::kAedex};

std::string SerialIdentifierFor(CommandSetKind commandSet, int32_t port) {
  return std::string(SerialCommandSet::NameOf(commandSet)) + " kompatibel comport " +
         std::to_string(port);
}

}  // namespace

std::vector<std::string> FixedDisplayChoices() {
  std::vector<std::string> choices;
  for (int32_t port = 1; port <= kFixedEpsonPorts; ++port) {
    choices.push_back(SerialIdentifierFor(CommandSetKind::kEpson, port));
  }
  return choices;
}

std::vector<std::string> PortDisplayChoices(const std::vector<int32_t>& existingPorts) {
  std::vector<std::string> choices;
  for (const int32_t port : existingPorts) {
    if (port > kFixedEpsonPorts)
      choices.push_back(SerialIdentifierFor(CommandSetKind::kEpson, port));
    for (const CommandSetKind commandSet : kOtherCommandSets) {
      choices.push_back(SerialIdentifierFor(commandSet, port));
    }
  }
  return choices;
}

}  // namespace kelvo
