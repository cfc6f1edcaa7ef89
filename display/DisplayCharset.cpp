#include "display/DisplayCharset.h"

namespace kelvo {

namespace {

char ToDisplayByte(char c) {
  switch (static_cast<unsigned char>(c)) {
    case 0xC4:  // Ä
      return '\x8E';
    case 0xC5:  // Å
      return '\x8F';
    case 0xD6:  // Ö
      return '\x99';
    case 0xE4:  // ä
      return '\x84';
    case 0xE5:  // å
      return '\x86';
    case 0xF6:  // ö
      return '\x94';
    default:
      return c;
  }
}

}  // namespace

std::string ConvertDisplayText(const std::string& text) {
  std::string result = text;
  for (char& c : result) c = ToDisplayByte(c);
  return result;
}

std::string BlankControlBytes(std::string text) {
  for (char& c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) c = ' ';
  }
  return text;
}

std::string DisplayRowText(const std::string& text) {
  return ConvertDisplayText(BlankControlBytes(text));
}

}  // namespace kelvo
