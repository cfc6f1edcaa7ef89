#include "platform/TextUtils.h"

#include <array>
#include <string_view>

namespace kelvo {

namespace {

// The code points of the bytes 0x80 to 0x9F; the others are their own.
constexpr std::array<char16_t, 32> kWindowsRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

void ReplaceSubstring(const std::string& find, std::string& text, const std::string& replacement,
                      bool replaceAll) {
  if (find.empty()) return;
  // Only a replacement shorter than find shrinks the text at every step; searching again from the
  // start after any other might never end.
  const bool resumeAfterInsert = replacement.size() >= find.size();
  size_t p = text.find(find);
  while (p != std::string::npos) {
    text.replace(p, find.size(), replacement);
    if (!replaceAll) break;
    p = text.find(find, resumeAfterInsert ? p + replacement.size() : 0);
  }
}

std::string ExtractField(const std::string& text, int32_t n, char separator) {
  std::string result;
  std::string_view rest = text;
  for (int32_t i = 0; i < n; ++i) {
    size_t p = rest.find(separator);
    if (p == std::string_view::npos) p = rest.size();
    result.assign(rest.substr(0, p));
    rest = p < rest.size() ? rest.substr(p + 1) : std::string_view();
  }
  return result;
}

std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string PadToWidth(int32_t width, const std::string& text) {
  if (width <= 0) return {};
  std::string result = text;
  result.resize(static_cast<size_t>(width), ' ');
  return result;
}

std::string Utf8From1252(const std::string& text) {
  std::string utf8;
  utf8.reserve(text.size() * 3);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const char16_t code = byte >= 0x80 && byte < 0xA0 ? kWindowsRange[byte - 0x80] : byte;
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
