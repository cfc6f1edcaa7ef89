#include "display/TestPattern.h"

#include <algorithm>
#include <utility>

#include "rows/RowLayout.h"

namespace kelvo {

namespace {

// The words of text, broken into rows of at most kRowWidth characters.
std::vector<std::string> WrappedRows(const std::string& text) {
  std::vector<std::string> rows;
  std::string row;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    const size_t end = std::min(text.find(' ', at), text.size());
    std::string word = text.substr(at, end - at);
    at = end;
    for (;;) {
      const size_t room = row.empty() ? kRowWidth : kRowWidth - std::min(kRowWidth, row.size() + 1);
      if (word.size() <= room) {
        row += (row.empty() ? "" : " ") + word;
        break;
      }
      if (!row.empty()) {
        rows.push_back(std::exchange(row, {}));
        continue;
      }
      // A word longer than a row: its first piece fills this one.
      rows.push_back(word.substr(0, kRowWidth));
      word.erase(0, kRowWidth);
    }
  }
  if (!row.empty()) rows.push_back(row);
  return rows;
}

TwoRows Frame(std::string row1, std::string row2) {
  return {TwoRows::Layout::kTexts, TextRow(std::move(row1), false),
          TextRow(std::move(row2), false)};
}

}  // namespace

std::vector<TwoRows> TestPatternFrames(const std::string& identifier) {
  std::vector<TwoRows> frames{Frame(kTestPatternLetters, kTestPatternDigits)};
  const std::vector<std::string> rows = WrappedRows(identifier);
  for (size_t row = 0; row < rows.size() && frames.size() <= kTestPatternIdentifierFrames;
       row += 2) {
    frames.push_back(Frame(rows[row], row + 1 < rows.size() ? rows[row + 1] : ""));
  }
  return frames;
}

}  // namespace kelvo
