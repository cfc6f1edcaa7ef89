#include "rows/DisplayCharset.h"

namespace kelvo {

std::string ConvertDisplayText(const std::string& text, CharacterTable table) {
  std::string result = text;
  for (char& c : result) c = static_cast<char>(ToTableByte(table, static_cast<uint8_t>(c)));
  return result;
}

std::string BlankControlBytes(std::string text) {
  for (char& c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) c = ' ';
  }
  return text;
}

std::string DisplayRowText(const std::string& text, CharacterTable table) {
  return ConvertDisplayText(BlankControlBytes(text), table);
}

}  // namespace kelvo
