#include "web/PageRows.h"

#include <cstdio>

#include "rows/RowLayout.h"

namespace kelvo {

namespace {

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped; the rest,
// letters beyond ASCII included, as it is.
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

}  // namespace

PageRows BlankPageRows() { return {std::string(kRowWidth, ' '), std::string(kRowWidth, ' ')}; }

PageRows PageRowsOf(const TwoRows& rows) {
  return {LayOutRow(rows.layout, rows.row1, RowKind::kWebPage).text,
          LayOutRow(rows.layout, rows.row2, RowKind::kWebPage).text};
}

std::string PageRowsJson(const PageRows& rows) {
  return "{\"row1\":" + JsonString(rows.row1) + ",\"row2\":" + JsonString(rows.row2) + "}";
}

}  // namespace kelvo
