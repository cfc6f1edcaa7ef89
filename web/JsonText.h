#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace kelvo {

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped; the rest,
// letters beyond ASCII included, as it is.
std::string JsonString(const std::string& text);

// A moment as a JSON string in UTC, "2026-12-13T14:32:05Z"; null for none.
std::string JsonTime(const std::optional<std::chrono::system_clock::time_point>& at);

}  // namespace kelvo
