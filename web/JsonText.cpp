#include "web/JsonText.h"

#include <cstdio>

namespace kelvo {

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

std::string JsonTime(const std::optional<std::chrono::system_clock::time_point>& at) {
  using namespace std::chrono;
  if (!at) return "null";
  const sys_days day = floor<days>(*at);
  const year_month_day date(day);
  const hh_mm_ss time(floor<seconds>(*at - day));
  char text[40];
  std::snprintf(text, sizeof text, "\"%04d-%02u-%02uT%02d:%02d:%02dZ\"", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                int(time.minutes().count()), int(time.seconds().count()));
  return text;
}

}  // namespace kelvo
