/*
 * Tests VirtualDisplay, a display with two rows of 20 columns that is fed raw bytes through Feed.
 * Each test builds a new display, feeds it a byte stream, and then checks the rows, the cursor,
 * the mode, the counters and the log. Row gives the text as shown, after the character table.
 * RawRow gives the stored bytes. Table-driven cases cover cursor moves, wrapping, clearing and
 * scroll mode of the default command set, and other command sets and tables chosen through the
 * constructor. The split tests cut a stream at every point and need the same state as one Feed, so
 * the parser must keep a partial command between calls.
 */
#include "tools/virtual-display/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestRows.h"

namespace kelvo {
namespace {

using Mode = VirtualDisplay::Mode;

const std::string kEpsonInit = "\x1B@";
// Switches to horizontal scroll mode, which the log in LogDescribesTheCommandStream describes as
// "US MD3".
const std::string kScrollMode = "\x1F\x03";

// Builds US $ with a 1-based column and row as raw binary bytes, so Cursor(5, 2) gives 1F 24 05
// 02. Values outside 1..20 and 1..2 are kept, so that tests can check they are ignored.
std::string Cursor(int column, int row) {
  return std::string{'\x1F', '$', static_cast<char>(column), static_cast<char>(row)};
}

// Turns each log entry into its Describe text, so that a whole log compares with a vector of
// strings.
std::vector<std::string> LogLines(const VirtualDisplay& display) {
  std::vector<std::string> lines;
  for (const auto& entry : display.Log()) lines.push_back(VirtualDisplay::Describe(entry));
  return lines;
}

TEST(VirtualDisplay, StartsBlankWithTheCursorHomeInOverwriteMode) {
  VirtualDisplay display;
  EXPECT_EQ(display.RawRow(1), std::string(20, ' '));
  EXPECT_EQ(display.Row(2), std::string(20, ' '));
  EXPECT_EQ(display.CursorRow(), 1);
  EXPECT_EQ(display.CursorColumn(), 1);
  EXPECT_EQ(display.CurrentMode(), Mode::kOverwrite);
}

// Each case gets a new display, and its expected rows are padded by Pad to 20 columns. In
// "overwrite wraps from row 2 to row 1", X lands at column 20 of row 2 and the cursor wraps to row
// 1, column 1. Y lands there, leaving the cursor at row 1, column 2.
TEST(VirtualDisplay, Commands) {
  const struct {
    const char* name;
    std::string bytes;
    std::string row1, row2;
    int cursorRow, cursorColumn;
    Mode mode;
  } cases[] = {
      {"text goes to the cursor", "Kelvo", "Kelvo", "", 1, 6, Mode::kOverwrite},
      {"cursor command", Cursor(5, 2) + "AB", "", "    AB", 2, 7, Mode::kOverwrite},
      {"overwrite wraps from row 1 to row 2", std::string(20, 'a') + "b", std::string(20, 'a'), "b",
       2, 2, Mode::kOverwrite},
      {"overwrite wraps from row 2 to row 1", Cursor(20, 2) + "XY", "Y", std::string(19, ' ') + "X",
       1, 2, Mode::kOverwrite},
      {"characters overwrite", "Kelvo" + Cursor(1, 1) + "S", "Selvo", "", 1, 2, Mode::kOverwrite},
      {"positions outside the display are ignored",
       "AB" + Cursor(0, 1) + Cursor(21, 1) + Cursor(1, 0) + Cursor(1, 3) + "C", "ABC", "", 1, 4,
       Mode::kOverwrite},
      {"ESC @ clears, homes and leaves scroll mode",
       "Kelvo" + Cursor(3, 2) + "xy" + kScrollMode + kEpsonInit, "", "", 1, 1, Mode::kOverwrite},
      {"FF clears and homes but keeps the mode", kScrollMode + Cursor(4, 2) + "A\x0C", "", "", 1, 1,
       Mode::kHorizontalScroll},
      {"CAN clears the cursor's row only",
       "Kelvo" + Cursor(1, 2) + "Vovovozudar" + Cursor(5, 2) + "\x18", "Kelvo", "", 2, 1,
       Mode::kOverwrite},
      {"CAN in row 1", "Kelvo" + Cursor(1, 2) + "Vovo" + Cursor(3, 1) + "\x18", "", "Vovo", 1, 1,
       Mode::kOverwrite},
      {"scroll mode fills a row and then stands past its end", kScrollMode + "ABCDEFGHIJKLMNOPQRST",
       "ABCDEFGHIJKLMNOPQRST", "", 1, 21, Mode::kHorizontalScroll},
      {"scroll mode moves the row left and never leaves it", kScrollMode + "ABCDEFGHIJKLMNOPQRSTUV",
       "CDEFGHIJKLMNOPQRSTUV", "", 1, 21, Mode::kHorizontalScroll},
      {"scroll mode on row 2 from column 15", kScrollMode + Cursor(15, 2) + "123456789", "",
       std::string(11, ' ') + "123456789", 2, 21, Mode::kHorizontalScroll},
      {"CAN restarts a scrolling row at column 1",
       kScrollMode + std::string(25, 'x') + "\x18" + "ab", "ab", "", 1, 3, Mode::kHorizontalScroll},
      {"a cursor command brings the cursor back into the row",
       kScrollMode + std::string(22, 'x') + Cursor(1, 1) + "ab", "ab" + std::string(18, 'x'), "", 1,
       3, Mode::kHorizontalScroll},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualDisplay display;
    display.Feed(c.bytes);
    EXPECT_EQ(display.Row(1), Pad(c.row1));
    EXPECT_EQ(display.Row(2), Pad(c.row2));
    EXPECT_EQ(display.CursorRow(), c.cursorRow);
    EXPECT_EQ(display.CursorColumn(), c.cursorColumn);
    EXPECT_EQ(display.CurrentMode(), c.mode);
    // Every case's bytes must parse completely: nothing is counted unknown and no command is left
    // half read.
    EXPECT_EQ(display.Counts().unknown, 0u);
    EXPECT_FALSE(display.InCommand());
  }
}

// RawRow keeps the bytes as fed, while Row converts them through code page 437 to UTF-8. Seven
// spaces pad the 13 characters to 20 columns.
TEST(VirtualDisplay, ShowsCodePage437) {
  VirtualDisplay display;
  display.Feed("\x8E\x8F\x99\x84\x86\x94 \x80\x7F\xB0\xE1\xFF~");
  EXPECT_EQ(display.RawRow(1), Pad("\x8E\x8F\x99\x84\x86\x94 \x80\x7F\xB0\xE1\xFF~"));
  EXPECT_EQ(display.Row(1), "ÄÅÖäåö Ç⌂░ß\u00A0~" + std::string(7, ' '));
}

TEST(VirtualDisplay, UnknownBytesAndSequencesAreCountedAndLoggedNotActedOn) {
  VirtualDisplay display;
  // BEL, ESC A, US MD1, ESC ESC (the second ESC is part of the unknown pair, so '@' is text).
  display.Feed(
      "Ke\x07lvo\x1B"
      "A\x1F\x01\x1B\x1B@");
  // The unknown ESC ESC pair consumes both ESC bytes, so '@' is written as text and ESC @ never
  // clears the row.
  EXPECT_EQ(display.Row(1), Pad("Kelvo@"));
  EXPECT_EQ(display.CurrentMode(), Mode::kOverwrite);
  // BEL, ESC A, US 01 and ESC ESC make four unknowns. The six characters are K, e, l, v, o and
  // '@', and the 13 bytes are every byte fed.
  EXPECT_EQ(display.Counts().unknown, 4u);
  EXPECT_EQ(display.Counts().commands, 0u);
  EXPECT_EQ(display.Counts().characters, 6u);
  EXPECT_EQ(display.Counts().bytes, 13u);
  const std::vector<std::string> expected = {
      "text \"Ke\"",   "unknown 07",    "text \"lvo\"", "unknown 1B 41",
      "unknown 1F 01", "unknown 1B 1B", "text \"@\"",
  };
  EXPECT_EQ(LogLines(display), expected);
}

// Consecutive text bytes form one log entry. With nine entries and one of them text, eight
// commands are counted, including the cursor command that was ignored for being outside the
// display.
TEST(VirtualDisplay, LogDescribesTheCommandStream) {
  VirtualDisplay display;
  display.Feed(kEpsonInit + "\x0C" + Cursor(1, 1) + Cursor(8, 1) + "R\x84kna" + Cursor(1, 2) +
               Cursor(0, 2) + kScrollMode + "\x18");
  const std::vector<std::string> expected = {
      "ESC @  initialise: clear, cursor home, overwrite mode",
      "FF  clear display, cursor home",
      "US $ 1 1  cursor to column 1, row 1",
      "US $ 8 1  cursor to column 8, row 1",
      "text \"Räkna\"",
      "US $ 1 2  cursor to column 1, row 2",
      "US $ 0 2  cursor outside the display, ignored",
      "US MD3  horizontal scroll mode",
      "CAN  clear the cursor's row",
  };
  EXPECT_EQ(LogLines(display), expected);
  EXPECT_EQ(display.Counts().commands, 8u);

  // TakeLog hands over the entries and empties the log, so the next Feed starts a new log with
  // only "ab".
  auto taken = display.TakeLog();
  EXPECT_EQ(taken.size(), expected.size());
  EXPECT_TRUE(display.Log().empty());
  display.Feed("ab");
  ASSERT_EQ(display.Log().size(), 1u);
  EXPECT_EQ(display.Log().front().bytes, "ab");
}

TEST(VirtualDisplay, LogKeepsTheNewestEntriesAndCutsLongTexts) {
  VirtualDisplay display;
  // A text run one byte longer than kMaxTextPerEntry splits into two entries, the second holding a
  // single 'x'.
  display.Feed(std::string(VirtualDisplay::kMaxTextPerEntry + 1, 'x'));
  ASSERT_EQ(display.Log().size(), 2u);
  EXPECT_EQ(display.Log()[1].bytes, "x");

  // Together with the two text entries and "end", this feeds more entries than kLogCapacity. The
  // log keeps only the newest, with "end" last, while the command counter still counts every FF.
  for (size_t i = 0; i < VirtualDisplay::kLogCapacity; ++i) display.Feed("\x0C");
  display.Feed("end");
  EXPECT_EQ(display.Log().size(), VirtualDisplay::kLogCapacity);
  EXPECT_EQ(display.Log().back().bytes, "end");
  EXPECT_EQ(display.Counts().commands, VirtualDisplay::kLogCapacity);
}

// A writer's bytes may reach the display in any pieces: every split of a stream must give what the
// whole stream gives.
TEST(VirtualDisplay, BytesSplitAnywhereGiveTheSameResult) {
  // Mixes init, cursor, text, scroll mode, the unknowns BEL and ESC B, CAN, an out-of-range cursor
  // and a trailing US 02 pair. The splits therefore cross every kind of sequence.
  const std::string stream = kEpsonInit + "\x0C" + Cursor(1, 1) + "Kelvo" + Cursor(1, 2) +
                             kScrollMode + "\x07" + std::string(23, 'v') + "\x1B" + "B\x18\x99" +
                             Cursor(30, 1) + Cursor(7, 1) + "\x1F\x02!";
  VirtualDisplay whole;
  whole.Feed(stream);
  // CAN clears row 2 after its scrolled text and 0x99 lands at column 1. Cursor(30, 1) is ignored
  // and Cursor(7, 1) puts '!' at column 7.
  ASSERT_EQ(whole.Row(1), Pad("Kelvo !"));
  ASSERT_EQ(whole.RawRow(2), Pad("\x99"));
  // With a ≤ b, every pair of cut points is tried, including empty pieces at either end, which
  // makes a quadratic number of displays.
  for (size_t a = 0; a <= stream.size(); ++a) {
    for (size_t b = a; b <= stream.size(); ++b) {
      VirtualDisplay pieces;
      pieces.Feed(stream.substr(0, a));
      pieces.Feed(stream.substr(a, b - a));
      pieces.Feed(stream.substr(b));
      ASSERT_EQ(pieces.RawRow(1), whole.RawRow(1)) << a << "/" << b;
      ASSERT_EQ(pieces.RawRow(2), whole.RawRow(2)) << a << "/" << b;
      ASSERT_EQ(pieces.CursorRow(), whole.CursorRow()) << a << "/" << b;
      ASSERT_EQ(pieces.CursorColumn(), whole.CursorColumn()) << a << "/" << b;
      ASSERT_EQ(pieces.CurrentMode(), whole.CurrentMode()) << a << "/" << b;
      ASSERT_EQ(pieces.Counts().commands, whole.Counts().commands) << a << "/" << b;
      ASSERT_EQ(pieces.Counts().unknown, whole.Counts().unknown) << a << "/" << b;
    }
  }
}

// After "ab" the cursor stands at column 3. US $ 05 still waits for its row byte and leaves the
// cursor alone until that byte arrives.
TEST(VirtualDisplay, AnIncompleteCommandWaitsForItsLastByte) {
  VirtualDisplay display;
  display.Feed("ab\x1F$\x05");
  EXPECT_TRUE(display.InCommand());
  EXPECT_EQ(display.CursorColumn(), 3);
  display.Feed("\x02");
  EXPECT_FALSE(display.InCommand());
  EXPECT_EQ(display.CursorRow(), 2);
  EXPECT_EQ(display.CursorColumn(), 5);
}

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

// The constructor chooses the command set and the character table. Each case names how many of its
// bytes are counted unknown.
TEST(VirtualDisplay, OtherCommandSetsAndTables) {
  using SetKind = CommandSetKind;
  const struct {
    const char* name;
    SetKind kind;
    CharacterTable table;
    std::string bytes;
    std::string row1, row2;
    uint64_t unknown;
  } cases[] = {
      {"Epson ESC t selects a table, ESC @ the one it started with", SetKind::kEpson,
       CharacterTable::k437, "\x1Bt\x13\xD5\x1B@\x1Bt\x02\x1Bt\x07\xD5\x1B@", "", "", 1},
      {"Epson's table from ESC t", SetKind::kEpson, CharacterTable::k865, "\x1Bt\x13\xD5", "€", "",
       0},
      {"CD5220 cursor, CLR and CAN", SetKind::kCd5220, CharacterTable::k437,
       "\x1Bl\x03\x02xy\x1Bl\x01\x01Kelvo\x0C\x1Bl\x05\x02"
       "ab\x1Bl\x01\x01z\x18Q\x1B\x12",
       "Q", "    ab", 1},
      {"Logic Controls writes on row 2 until normal display mode", SetKind::kLogicControls,
       CharacterTable::k437,
       std::string("ab\x11\x10\x00"
                   "cd\x10\x28"
                   "e\x1F"
                   "f",
                   12),
       "", "f", 0},
      {"CD5220: past a scrolling row's end, overwrite mode goes on at the next row",
       SetKind::kCd5220, CharacterTable::k437,
       "\x1B\x13" + std::string(20, 'a') + "\x1B\x11" + "bc", std::string(20, 'a'), "bc", 0},
      {"Logic Controls digit select", SetKind::kLogicControls, CharacterTable::k437,
       std::string("\x1F\x11\x10\x13X\x10\x14Y\x07", 9), "                   X", "Y", 1},
      {"AEDEX lines, both rows, and bytes outside commands not shown", SetKind::kAedex,
       CharacterTable::k858,
       "text!x!#1Caf\x82 \xD5\r!#2R\x84kna\x01\r!#9" + std::string(20, 'a') + "b\r!#7n\r!#2" +
           std::string(30, 'c') + "\r",
       std::string(20, 'a'), std::string(20, 'c'), 7},
      {"AEDEX: the attention code inside a line drops the line and begins a command",
       SetKind::kAedex, CharacterTable::k437, "!#1Kelvo\r!#1Tack!#2Hej\r", "Kelvo", "Hej", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualDisplay display(c.kind, c.table);
    display.Feed(c.bytes);
    // The one case whose row is a multibyte UTF-8 character builds its expected row with 19 spaces
    // directly instead of through Pad.
    EXPECT_EQ(display.Row(1), c.row1 == "€" ? "€" + std::string(19, ' ') : Pad(c.row1));
    EXPECT_EQ(display.Row(2), Pad(c.row2));
    EXPECT_EQ(display.Counts().unknown, c.unknown);
    EXPECT_FALSE(display.InCommand());
  }
}

// Only two-piece splits are tried here, one for each cut point in each command set's stream.
TEST(VirtualDisplay, OtherSetsBytesSplitAnywhereGiveTheSameResult) {
  const struct {
    CommandSetKind kind;
    std::string stream;
  } cases[] = {
      {CommandSetKind::kCd5220,
       "\x1B@\x1B\x11\x0C\x1Bl\x02\x01Kelvo\x1B\x13" + std::string(22, 'v')},
      {CommandSetKind::kLogicControls, std::string("\x1F\x11\x10\x15Vovo\x10\x00K\x04", 12)},
      {CommandSetKind::kAedex, "x!#1Kelvo\r!!#2Vovo\r!#9ab\r!#1c!!#2d\r"},
  };
  for (const auto& c : cases) {
    // Each command set's stream is checked against a whole-stream display of the same kind and the
    // default table.
    VirtualDisplay whole(c.kind);
    whole.Feed(c.stream);
    for (size_t a = 0; a <= c.stream.size(); ++a) {
      VirtualDisplay pieces(c.kind);
      pieces.Feed(c.stream.substr(0, a));
      pieces.Feed(c.stream.substr(a));
      ASSERT_EQ(pieces.RawRow(1), whole.RawRow(1)) << a;
      ASSERT_EQ(pieces.RawRow(2), whole.RawRow(2)) << a;
      ASSERT_EQ(pieces.Counts().unknown, whole.Counts().unknown) << a;
      ASSERT_EQ(pieces.Counts().commands, whole.Counts().commands) << a;
    }
  }
}

}  // namespace
}  // namespace kelvo
