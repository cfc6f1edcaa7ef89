#pragma once

#include <string>

#include "rows/TwoRows.h"

namespace kelvo {

// The two rows as the web page shows them: what the customer sees on the serial display (each row
// laid out for RowKind::kWebPage: 20 characters, blanks included, centred and laid out as there),
// in UTF-8, the letters converted from code page 1252 as they are (not to the display's own code
// page).
struct PageRows {
  std::string row1;
  std::string row2;

  bool operator==(const PageRows&) const = default;
};

// Two blank rows: the page before the first rows come.
PageRows BlankPageRows();

PageRows PageRowsOf(const TwoRows& rows);

// The rows as the update stream carries them: {"row1":"...","row2":"..."}, a JSON object on one
// line.
std::string PageRowsJson(const PageRows& rows);

}  // namespace kelvo
