#include "display/DisplayCharset.h"

namespace kelvo {

std::string ConvertDisplayText(const std::string& text, CharacterTable table) {
  std::string result = text;
  for (char& c : result) c = static_cast<char>(ToTableByte(table, static_cast<uint8_t>(c)));
  return result;
}

std::string DisplayRowText(const std::string& text, CharacterTable table) {
  std::string result = text;
  for (char& c : result) {
    const auto code = static_cast<uint8_t>(c);
    c = code < 0x20 || code == 0x7F ? ' ' : static_cast<char>(ToTableByte(table, code));
  }
  return result;
}

}  // namespace kelvo
