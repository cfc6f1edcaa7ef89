#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rows/CharacterTable.h"

namespace kelvo {

// The command sets that two-row serial customer displays speak.
enum class CommandSetKind : uint8_t {
  kEpson,          // ESC/POS for displays: ESC @, FF, US $ c r, US MD3, CAN, ESC t n
  kCd5220,         // ESC @, ESC DC1, CLR, ESC l x y, ESC DC3, CAN
  kLogicControls,  // single bytes: US reset, DC1 normal display mode, DLE p digit select
  kAedex,          // attention code "!#", a function digit, the line's text and CR
};

// The bytes one command set uses for what the serial display does: initialise, clear, put the
// cursor at a row and column (or write a whole line, where the set addresses lines instead),
// horizontal scroll, clear the cursor's row, and select the character table. A value, cheap to
// copy; it never talks to a device.
//
// Where a set lacks a command the display does the same with what the set has:
// - AEDEX has no cursor: a row is written as a whole line of 20 characters, a centred row with
//   blanks in front, and clearing writes both lines with blanks.
// - Logic Controls and AEDEX have no horizontal scroll mode: the marquee writes its row's window of
//   20 characters anew at each tick (ScrollsRows false).
// - Logic Controls has no clear command of its own that leaves the mode alone: clearing is its
//   reset followed by normal display mode, as initialising is.
// - Only Epson selects a character table with a command of its own (ESC t n); the others hold the
//   table the display was set to (its switches or set-up menu), and the conversion is told which.
//
// The table is selected only when one was chosen: the Epson display given none is sent exactly
// what it always was (ESC @ alone), and keeps the table of its memory switch, code page 437 on a
// display as delivered. A chosen table's command follows every ESC @, which sets the display's
// table back to that of its switches.
class SerialCommandSet {
 public:
  explicit SerialCommandSet(CommandSetKind kind = CommandSetKind::kEpson,
                            std::optional<CharacterTable> chosenTable = std::nullopt)
      : kind_(kind), chosenTable_(chosenTable) {}

  bool operator==(const SerialCommandSet&) const = default;

  CommandSetKind Kind() const { return kind_; }
  // The table the conversion writes for: the chosen one, else code page 437.
  CharacterTable Table() const { return chosenTable_.value_or(CharacterTable::k437); }
  std::optional<CharacterTable> ChosenTable() const { return chosenTable_; }

  // Resets the display to a blank screen in overwrite mode, cursor at row 1 column 1, with the
  // chosen table selected; nothing for AEDEX, which has neither modes nor a cursor.
  std::string Initialize() const;
  // Blanks both rows.
  std::string Clear() const;
  // The command that selects table; empty where the set has none.
  std::string SelectTable(CharacterTable table) const;

  // True for AEDEX: rows are written with Line, never at a cursor.
  bool WritesWholeLines() const { return kind_ == CommandSetKind::kAedex; }
  // Cursor to column 1..20 of row 1..2 (the sets with a cursor).
  std::string CursorTo(int column, int row) const;
  // Row 1..2 written whole with text, its 20 display bytes (AEDEX). The data is text only: a "#"
  // right after a "!" goes out as a blank, so that no row carries the attention code.
  std::string Line(int row, const std::string& text) const;
  // Row 1..2 written anew from column 1 with text, its 20 display bytes, whatever the set.
  std::string RowAnew(int row, const std::string& text) const;

  // True where the display scrolls a row itself (Epson, CD5220): HorizontalScroll and then one
  // character at a time, ClearCursorRow to start again.
  bool ScrollsRows() const {
    return kind_ == CommandSetKind::kEpson || kind_ == CommandSetKind::kCd5220;
  }
  std::string HorizontalScroll() const;
  std::string ClearCursorRow() const;

  // How the identifier names the set ("Epson", "CD5220", "Logic Controls", "AEDEX").
  static const char* NameOf(CommandSetKind kind);

 private:
  CommandSetKind kind_;
  std::optional<CharacterTable> chosenTable_;
};

}  // namespace kelvo
