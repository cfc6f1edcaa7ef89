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

std::string DisplayRowText(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    const auto code = static_cast<unsigned char>(c);
    c = code < 0x20 || code == 0x7F ? ' ' : ToDisplayByte(c);
  }
  return result;
}

}  // namespace kelvo
