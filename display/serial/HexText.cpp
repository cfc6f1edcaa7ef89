#include "display/serial/HexText.h"

namespace kelvo {

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

}  // namespace

std::string HexTextToBytes(const std::string& hexText) {
  std::string bytes;
  bytes.reserve((hexText.size() + 1) / 2);
  size_t i = 0;
  for (; i + 1 < hexText.size(); i += 2) {
    bytes.push_back(
        static_cast<char>(HexDigitValue(hexText[i]) * 16 + HexDigitValue(hexText[i + 1])));
  }
  if (i < hexText.size()) bytes.push_back(static_cast<char>(HexDigitValue(hexText[i])));
  return bytes;
}

}  // namespace kelvo
