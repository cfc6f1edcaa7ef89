#include "web/PageRows.h"

#include "rows/RowLayout.h"
#include "web/JsonText.h"

namespace kelvo {

PageRows BlankPageRows() { return {std::string(kRowWidth, ' '), std::string(kRowWidth, ' ')}; }

PageRows PageRowsOf(const TwoRows& rows) {
  return {LayOutRow(rows.layout, rows.row1, RowKind::kWebPage).text,
          LayOutRow(rows.layout, rows.row2, RowKind::kWebPage).text};
}

std::string PageRowsJson(const PageRows& rows) {
  return "{\"row1\":" + JsonString(rows.row1) + ",\"row2\":" + JsonString(rows.row2) + "}";
}

}  // namespace kelvo
