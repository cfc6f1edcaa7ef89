#include "display/serial/SerialCommandSet.h"

#include "display/serial/HexText.h"
#include "rows/RowLayout.h"

namespace kelvo {

namespace {

// Epson's fixed commands, in the hex text they are kept as.
const std::string kEpsonInitialize = HexTextToBytes("1B40");        // ESC @
const std::string kEpsonHorizontalScroll = HexTextToBytes("1F03");  // US MD3
const std::string kClearRow = HexTextToBytes("18");                 // CAN (Epson, CD5220)
constexpr char kFormFeed = '\x0C';                                  // FF, CD5220's CLR too

// CD5220's.
const std::string kCd5220Initialize = HexTextToBytes("1B40");        // ESC @
const std::string kCd5220Overwrite = HexTextToBytes("1B11");         // ESC DC1
const std::string kCd5220HorizontalScroll = HexTextToBytes("1B13");  // ESC DC3

// Logic Controls': US (reset: blank, settings as at power-on, which is vertical scroll mode), then
// DC1 (normal display mode, in which rows are written where the cursor is).
const std::string kLogicControlsReset = HexTextToBytes("1F11");
constexpr char kLogicControlsDigitSelect = '\x10';  // DLE p, p = 0x00..0x27

// AEDEX's attention code; a command is the code, its function digit, the data and CR.
constexpr char kAedexAttention[] = "!#";
constexpr char kAedexEnd = '\x0D';

// Epson's ESC t page of each table.
char EpsonPage(CharacterTable table) {
  switch (table) {
    case CharacterTable::k437:
      return 0;
    case CharacterTable::k850:
      return 2;
    case CharacterTable::k858:
      return 19;
    case CharacterTable::k865:
      return 5;
  }
  return 0;
}

std::string AedexCommand(char function, const std::string& data) {
  return kAedexAttention + std::string(1, function) + data + kAedexEnd;
}

}  // namespace

std::string SerialCommandSet::Initialize() const {
  std::string bytes;
  switch (kind_) {
    case CommandSetKind::kEpson:
      bytes = kEpsonInitialize;
      break;
    case CommandSetKind::kCd5220:
      bytes = kCd5220Initialize + kCd5220Overwrite;
      break;
    case CommandSetKind::kLogicControls:
      bytes = kLogicControlsReset;
      break;
    case CommandSetKind::kAedex:
      // No reset is common to AEDEX displays, and none is needed: there is no mode to set, and a
      // line command replaces its whole line.
      return {};
  }
  if (chosenTable_) bytes += SelectTable(*chosenTable_);
  return bytes;
}

std::string SerialCommandSet::Clear() const {
  switch (kind_) {
    case CommandSetKind::kEpson:
    case CommandSetKind::kCd5220:
      return std::string(1, kFormFeed);
    case CommandSetKind::kLogicControls:
      return kLogicControlsReset;
    case CommandSetKind::kAedex:
      return AedexCommand('9', std::string(2 * kRowWidth, ' '));
  }
  return {};
}

std::string SerialCommandSet::SelectTable(CharacterTable table) const {
  if (kind_ != CommandSetKind::kEpson) return {};
  return {'\x1B', 't', EpsonPage(table)};
}

std::string SerialCommandSet::CursorTo(int column, int row) const {
  const char c = static_cast<char>(column);
  const char r = static_cast<char>(row);
  switch (kind_) {
    case CommandSetKind::kEpson:
      return {'\x1F', '$', c, r};
    case CommandSetKind::kCd5220:
      return {'\x1B', 'l', c, r};
    case CommandSetKind::kLogicControls:
      return {kLogicControlsDigitSelect,
              static_cast<char>((row - 1) * static_cast<int>(kRowWidth) + column - 1)};
    case CommandSetKind::kAedex:
      break;
  }
  return {};
}

std::string SerialCommandSet::Line(int row, const std::string& text) const {
  // A row's "!#" would be the attention code, and a display that resynchronises on it would take
  // the rest of the row as a command: its "#" goes out as a blank.
  std::string line = text;
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '#' && line[i - 1] == '!') line[i] = ' ';
  }
  return AedexCommand(row == 1 ? '1' : '2', line);
}

std::string SerialCommandSet::RowAnew(int row, const std::string& text) const {
  return WritesWholeLines() ? Line(row, text) : CursorTo(1, row) + text;
}

std::string SerialCommandSet::HorizontalScroll() const {
  return kind_ == CommandSetKind::kCd5220 ? kCd5220HorizontalScroll : kEpsonHorizontalScroll;
}

std::string SerialCommandSet::ClearCursorRow() const { return kClearRow; }

const char* SerialCommandSet::NameOf(CommandSetKind kind) {
  switch (kind) {
    case CommandSetKind::kEpson:
      return "Epson";
    case CommandSetKind::kCd5220:
      return "CD5220";
    case CommandSetKind::kLogicControls:
      return "Logic Controls";
    case CommandSetKind::kAedex:
      return "AEDEX";
  }
  return "Epson";
}

}  // namespace kelvo
