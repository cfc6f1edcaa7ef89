#include "server/RequestWire.h"

#include "platform/TextUtils.h"

namespace kelvo {

std::string RequestText(const std::vector<std::string>& fields) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += kFieldSeparator;
    text += fields[i];
  }
  text += '\0';
  return text;
}

std::string RequestField(const std::string& text, int32_t n) {
  return ExtractField(text, n, kFieldSeparator);
}

}  // namespace kelvo
