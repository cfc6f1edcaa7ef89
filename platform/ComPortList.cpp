#include "platform/ComPortList.h"

#include "platform/TextUtils.h"

namespace kelvo {

std::optional<int32_t> ComPortNumber(std::string_view name) {
  if (name.size() < 4 || LowerCase(std::string(name.substr(0, 3))) != "com") return std::nullopt;
  const std::string_view digits = name.substr(3);
  if (digits.front() < '1' || digits.front() > '9') return std::nullopt;
  int32_t number = 0;
  if (!ParseWholeNumber(digits, number)) return std::nullopt;
  return number;
}

}  // namespace kelvo
