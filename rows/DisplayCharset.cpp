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

std::string Utf8From1252(const std::string& text) {
  std::string utf8;
  utf8.reserve(text.size() * 3);
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    const char16_t character = Cp1252Character(byte);
    const char16_t code = character != 0 || byte < 0x80 ? character : byte;
    if (code < 0x80) {
      utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
      utf8 += static_cast<char>(0xC0 | (code >> 6));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | (code >> 12));
      utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return utf8;
}

}  // namespace kelvo
