#include "display/SerialIdentifier.h"

#include <algorithm>
#include <string_view>

#include "platform/TextUtils.h"

namespace kelvo {

namespace {

constexpr char kWord[] = "comport";
constexpr std::string_view kTableOption = "tecken=";

// "3" -> 3: the text up to any "]", blanks removed, as a whole decimal number with an optional
// sign.
std::optional<int32_t> PortNumberOf(const std::string& text) {
  std::string port = ExtractField(text, 1, ']');
  ReplaceSubstring(" ", port, "", true);
  std::string_view digits = port;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int32_t number = 0;
  if (!ParseWholeNumber(digits, number)) return std::nullopt;
  return number;
}

CommandSetKind CommandSetOf(const std::string& identifier) {
  const std::string low = LowerCase(identifier);
  for (CommandSetKind kind :
       {CommandSetKind::kCd5220, CommandSetKind::kLogicControls, CommandSetKind::kAedex}) {
    if (low.rfind(LowerCase(SerialCommandSet::NameOf(kind)), 0) == 0) return kind;
  }
  return CommandSetKind::kEpson;
}

// Reads the options of text ("/19200/TECKEN=858", blanks removed) into choice; false with the
// reason in choice.refused.
bool ReadOptions(const std::string& text, std::optional<CharacterTable>& table,
                 SerialDisplayChoice& choice) {
  bool speedGiven = false;
  // Field 1 is the empty text before the first "/".
  const auto fields = static_cast<int32_t>(std::count(text.begin(), text.end(), '/')) + 1;
  for (int32_t n = 2; n <= fields; ++n) {
    const std::string option = ExtractField(text, n, '/');
    const std::string low = LowerCase(option);
    uint32_t speed = 0;
    if (option.empty()) {
      choice.refused = "an empty option (a \"/\" with nothing after it)";
      return false;
    }
    if (ParseWholeNumber(std::string_view(option), speed)) {
      if (speedGiven) {
        choice.refused = "the speed is given twice";
        return false;
      }
      if (std::find(std::begin(kSerialDisplaySpeeds), std::end(kSerialDisplaySpeeds), speed) ==
          std::end(kSerialDisplaySpeeds)) {
        choice.refused = "unknown speed /" + option + " (1200 to 115200 bits per second)";
        return false;
      }
      speedGiven = true;
      choice.bitsPerSecond = speed;
    } else if (low.rfind(kTableOption, 0) == 0) {
      if (table) {
        choice.refused = "the character table is given twice";
        return false;
      }
      table = CharacterTableOf(std::string_view(option).substr(kTableOption.size()));
      if (!table) {
        choice.refused = "unknown character table /" + option + " (437, 850, 858 or 865)";
        return false;
      }
    } else {
      choice.refused = "unknown option /" + option;
      return false;
    }
  }
  return true;
}

}  // namespace

SerialDisplayChoice ReadSerialIdentifier(const std::string& identifier) {
  SerialDisplayChoice choice;
  const CommandSetKind kind = CommandSetOf(identifier);
  choice.commandSet = SerialCommandSet(kind);
  const size_t word = identifier.find(kWord);
  if (word == std::string::npos) return choice;
  const std::string rest = identifier.substr(word + sizeof kWord - 1);
  choice.port = PortNumberOf(rest);
  if (choice.port) return choice;

  const size_t slash = rest.find('/');
  if (slash == std::string::npos) return choice;
  choice.port = PortNumberOf(rest.substr(0, slash));
  if (!choice.port) return choice;
  std::string options = rest.substr(slash);
  ReplaceSubstring(" ", options, "", true);
  std::optional<CharacterTable> table;
  if (!ReadOptions(options, table, choice)) return choice;
  choice.commandSet = SerialCommandSet(kind, table);
  return choice;
}

}  // namespace kelvo
