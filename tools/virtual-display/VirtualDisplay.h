#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "display/serial/SerialCommandSet.h"
#include "rows/CharacterTable.h"

namespace kelvo {

// A customer display with two rows of 20 characters, as far as it can be seen from the bytes it
// receives: the interpreter behind vfd-sim and the oracle of the tests that check what the
// customer would read. It speaks one command set and starts with one character table (the
// table its switches would select), both given when it is made.
//
// Epson (the default):
//   ESC @    (1B 40)       clear both rows, cursor to row 1 column 1, overwrite mode, the table
//                          it started with
//   FF       (0C)          clear both rows, cursor to row 1 column 1, mode unchanged
//   US $ c r (1F 24 c r)   cursor to column c (1-20) of row r (1-2); other positions are ignored
//   US MD3   (1F 03)       horizontal scroll mode
//   CAN      (18)          clear the cursor's row, cursor to its column 1
//   ESC t n  (1B 74 n)     character table: n 0 code page 437, 2 850, 5 865, 19 858 (other n are
//                          unknown)
// CD5220: ESC @, CLR (0C), CAN (18) as above; ESC DC1 (1B 11) overwrite mode; ESC DC3 (1B 13)
//   horizontal scroll mode; ESC l x y (1B 6C x y) cursor to column x of row y.
// Logic Controls: US (1F) reset: clear, cursor home, vertical scroll mode, the table it started
//   with; DC1 (11) normal display (overwrite) mode; DC2 (12) vertical scroll mode, in which
//   characters are written on row 2 only; DLE p (10 p) cursor to digit p, 00-13 on row 1 and
//   14-27 on row 2 (other p are ignored).
// AEDEX: "!#" (21 23), a function digit, data and CR (0D): function 1 writes row 1, 2 row 2, 9
//   both rows (the data's first 20 bytes on row 1, the next 20 on row 2); a row written this way
//   is the data's first 20 bytes with blanks after them. Bytes outside such a command are passed
//   on (to a printer behind the display) and never shown: they count as unknown here. At most
//   kMaxLineData bytes of data are kept. "!#" inside the data begins a new command, as on a
//   display that resynchronises on the attention code: the line so far is dropped, unknown.
//
// Every other byte from 0x20 to 0xFF (for AEDEX: data byte) is a character, written at the cursor
// and shown in the current table. In overwrite mode the cursor then moves right, from the end of
// row 1 to the start of row 2 and from the end of row 2 to the start of row 1. In horizontal scroll
// mode the cursor stays on its row: once a character has been written in column 20 the cursor
// stands past the row (column 21), and each further character moves the row one place left and
// enters at column 20. Leaving scroll mode for overwrite mode there puts the cursor at the start of
// the other row, as a character in column 20 in overwrite mode does.
//
// Any other control byte, and ESC or US followed by a byte that does not make one of the commands
// above (the pair is taken as one unknown command), is counted and logged, never acted on. Bytes
// may arrive split anywhere: an incomplete command waits for the rest in the next Feed.
//
// Not thread-safe; cheap enough to feed at serial, pty or file speed.
class VirtualDisplay {
 public:
  static constexpr int kRows = 2;
  static constexpr int kColumns = 20;
  // The log keeps the newest entries only, so a long session cannot grow it without end; a text
  // entry holds at most kMaxTextPerEntry bytes before a new one starts.
  static constexpr size_t kLogCapacity = 1000;
  static constexpr size_t kMaxTextPerEntry = 256;
  static constexpr size_t kMaxLineData = 64;

  enum class Mode { kOverwrite, kHorizontalScroll, kVerticalScroll };

  struct LogEntry {
    enum class Kind {
      kInitialize,
      kClearDisplay,
      kCursor,
      kCursorIgnored,
      kScrollMode,
      kOverwriteMode,
      kVerticalScrollMode,
      kClearRow,
      kSelectTable,
      kLine,
      kText,
      kUnknown
    };
    Kind kind;
    std::string bytes;  // exactly the bytes received for this entry
  };

  struct Counters {
    uint64_t bytes = 0;       // every byte fed
    uint64_t characters = 0;  // character bytes written to a row
    uint64_t commands = 0;    // commands carried out (an ignored cursor position counts here too)
    uint64_t unknown = 0;     // unknown control bytes and sequences
  };

  explicit VirtualDisplay(CommandSetKind commandSet = CommandSetKind::kEpson,
                          CharacterTable table = CharacterTable::k437);

  void Feed(std::string_view bytes);

  // Row 1 or 2 as the 20 bytes the display holds (blank is 0x20).
  std::string RawRow(int row) const;
  // Row 1 or 2 as UTF-8 text of exactly 20 characters, decoded with the current table.
  std::string Row(int row) const;

  // Where the next character goes: row 1-2, column 1-20 (21 only in horizontal scroll mode, past
  // the end of the row). AEDEX has no cursor: row 1, column 1.
  int CursorRow() const { return cursorRow_ + 1; }
  int CursorColumn() const { return cursorColumn_ + 1; }
  Mode CurrentMode() const { return mode_; }
  CommandSetKind CommandSet() const { return commandSet_; }
  CharacterTable Table() const { return table_; }
  // True while the bytes of a command have begun to arrive but not all of them.
  bool InCommand() const { return state_ != State::kIdle; }
  const Counters& Counts() const { return counters_; }

  // The decoded stream, oldest first; consecutive characters make one text entry. TakeLog hands
  // the entries over and empties the log, so a reader that takes it after every Feed sees each
  // entry once.
  const std::deque<LogEntry>& Log() const { return log_; }
  std::vector<LogEntry> TakeLog();

  // One line for a log entry, for example "US $ 8 1  cursor to column 8, row 1" or
  // "text \"Kelvo\"" (UTF-8, text decoded with table).
  static std::string Describe(const LogEntry& entry, CharacterTable table = CharacterTable::k437);
  // The character of a byte from 0x20 to 0xFF in table, as UTF-8.
  static std::string_view DecodeCharacter(uint8_t byte,
                                          CharacterTable table = CharacterTable::k437);

 private:
  enum class State { kIdle, kEscape, kUnitSeparator, kParameters, kAttention, kFunction, kData };

  void Step(uint8_t byte);
  void StepIdle(uint8_t byte);
  void StepEscape(uint8_t byte);
  void StepUnitSeparator(uint8_t byte);
  void StepAedex(uint8_t byte);
  void AwaitParameters(size_t count);
  void FinishParameters();
  void FinishLine();
  void Reset(Mode mode);
  // Switches mode; a cursor left past its row by horizontal scroll mode goes on to the next row.
  void EnterMode(Mode mode);
  void MoveCursor(int column, int row);
  void WriteCharacter(uint8_t byte);
  void ClearAndHome();
  void Command(LogEntry::Kind kind);
  void Unknown();
  void AddEntry(LogEntry::Kind kind, std::string bytes);

  CommandSetKind commandSet_;
  CharacterTable startTable_;
  CharacterTable table_;
  std::array<std::array<uint8_t, kColumns>, kRows> rows_;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  Mode mode_ = Mode::kOverwrite;
  State state_ = State::kIdle;
  std::string command_;         // the bytes of the command being received
  bool dataAttention_ = false;  // AEDEX: the last data byte was "!", which "#" makes a command
  size_t parametersLeft_ = 0;   // kParameters: bytes still to come
  Counters counters_;
  std::deque<LogEntry> log_;
};

}  // namespace kelvo
