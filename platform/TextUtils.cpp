#include "platform/TextUtils.h"

#include <string_view>

namespace kelvo {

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

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace kelvo
