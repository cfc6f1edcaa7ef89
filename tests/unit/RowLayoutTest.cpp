#include "rows/RowLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "display/serial/SerialCommandSet.h"
#include "tests/support/TestRows.h"

namespace kelvo {
namespace {

TEST(PadToWidth, Cases) {
  EXPECT_EQ(PadToWidth(13, "Summa"), "Summa        ");
  EXPECT_EQ(PadToWidth(3, "Kontant"), "Kon");
  EXPECT_EQ(PadToWidth(7, "Kontant"), "Kontant");
  EXPECT_EQ(PadToWidth(0, "Kontant"), "");
  EXPECT_EQ(PadToWidth(-1, "Kontant"), "");
  EXPECT_EQ(PadToWidth(2, ""), "  ");
}

TEST(CentringColumn, Table) {
  const int32_t expected[] = {10, 10, 9, 8, 8, 8, 7, 6, 6, 6, 5, 4, 4, 4, 3, 2, 2, 2, 1, 0, 0};
  for (size_t length = 0; length <= 20; ++length) {
    EXPECT_EQ(CentringColumn(length), expected[length]) << length;
  }
  EXPECT_EQ(CentringColumn(25), 0);
}

// text with blanks to 20 characters (display bytes or code page 1252, one byte a character).
// One row laid out for every kind of display. The serial cursor and the OPOS control get the same
// column number and bytes (the cursor counts from 1, OPOS from 0); a Logic Controls display is
// sent that column as its digit from 0; the AEDEX line and the web page are the row's 20
// characters with the blanks before a centred text, the line in the table's bytes and the page in
// UTF-8 whatever the table.
TEST(LayOutRow, EachKindOfDisplay) {
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  const std::string letters = "\xC5\xC4\xD6\xE5\xE4\xF6 \xE9 \x80";  // ÅÄÖåäö é €
  const std::string lettersPage = "    ÅÄÖåäö é €      ";
  struct Case {
    const char* name;
    TwoRows rows;  // row 1 is laid out
    CharacterTable table;
    int32_t column;                  // the serial cursor's (from 1) and the OPOS control's (from 0)
    std::optional<char> logicDigit;  // Logic Controls' digit select, from 0
    std::string bytes;               // at that column, in the table's bytes
    std::string line;                // the AEDEX line
    std::string page;                // the web page's row, UTF-8
  };
  const std::vector<Case> cases = {
      {"not centred", Texts(Row("Kelvo"), Row("")), CharacterTable::k437, 0, std::nullopt, "Kelvo",
       Pad("Kelvo"), Pad("Kelvo")},
      {"centred", Texts(Row("Kelvo", true), Row("")), CharacterTable::k437, 8, '\x07', "Kelvo",
       Pad("       Kelvo"), Pad("       Kelvo")},
      {"centred at column 1", Texts(Row("Kvitto nummer 1234", true), Row("")), CharacterTable::k437,
       1, '\x00', "Kvitto nummer 1234", Pad("Kvitto nummer 1234"), Pad("Kvitto nummer 1234")},
      {"centred, 19 characters", Texts(Row(twenty.substr(0, 19), true), Row("")),
       CharacterTable::k437, 0, std::nullopt, twenty.substr(0, 19), Pad(twenty.substr(0, 19)),
       Pad(twenty.substr(0, 19))},
      {"centred, long", Texts(Row(twenty + "UVWXY", true), Row("")), CharacterTable::k437, 0,
       std::nullopt, twenty, twenty, twenty},
      {"not centred, long", Texts(Row(twenty + "UVWXY"), Row("")), CharacterTable::k437, 0,
       std::nullopt, twenty, twenty, twenty},
      {"centred but scrolling", Texts(Row("Rullar", true, true), Row("")), CharacterTable::k437, 0,
       std::nullopt, "Rullar", Pad("Rullar"), Pad("Rullar")},
      {"empty and centred", Texts(Row("", true), Row("")), CharacterTable::k437, 10, '\x09', "",
       Pad(""), Pad("")},
      {"control bytes are blanks", Texts(Row("A\x1B@B\x0C\xE4\x7F", true), Row("")),
       CharacterTable::k437, 6, '\x05', "A @B \x84 ", Pad("     A @B \x84 "),
       "     A @B ä         "},
      {"label and value", LabelValues("Summa", "123,50", "", ""), CharacterTable::k437, 0,
       std::nullopt, "Summa         123,50", "Summa         123,50", "Summa         123,50"},
      {"a long label", LabelValues("En mycket l\xE5ng etikett", "5,00", "", ""),
       CharacterTable::k437, 0, std::nullopt, "En mycket l\x86ng  5,00", "En mycket l\x86ng  5,00",
       "En mycket lång  5,00"},
      {"a value longer than the row", LabelValues("Borta", std::string(22, '8'), "", ""),
       CharacterTable::k437, 0, std::nullopt, " " + std::string(19, '8'),
       " " + std::string(19, '8'), " " + std::string(19, '8')},
      {"letters in 437", Texts(Row(letters, true), Row("")), CharacterTable::k437, 5, '\x04',
       "\x8F\x8E\x99\x86\x84\x94 \x82  ", Pad("    \x8F\x8E\x99\x86\x84\x94 \x82  "), lettersPage},
      {"letters in 850", Texts(Row(letters, true), Row("")), CharacterTable::k850, 5, '\x04',
       "\x8F\x8E\x99\x86\x84\x94 \x82  ", Pad("    \x8F\x8E\x99\x86\x84\x94 \x82  "), lettersPage},
      {"letters in 858", Texts(Row(letters, true), Row("")), CharacterTable::k858, 5, '\x04',
       "\x8F\x8E\x99\x86\x84\x94 \x82 \xD5", Pad("    \x8F\x8E\x99\x86\x84\x94 \x82 \xD5"),
       lettersPage},
      {"letters in 865", Texts(Row(letters, true), Row("")), CharacterTable::k865, 5, '\x04',
       "\x8F\x8E\x99\x86\x84\x94 \x82  ", Pad("    \x8F\x8E\x99\x86\x84\x94 \x82  "), lettersPage},
  };
  const SerialCommandSet logicControls(CommandSetKind::kLogicControls);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto laidOut = [&c](RowKind kind) {
      return LayOutRow(c.rows.layout, c.rows.row1, kind, c.table);
    };
    EXPECT_EQ(laidOut(RowKind::kSerialCursor), (LaidOutRow{c.column, c.bytes}));
    EXPECT_EQ(laidOut(RowKind::kOposControl), (LaidOutRow{c.column, c.bytes}));
    EXPECT_EQ(laidOut(RowKind::kSerialLine), (LaidOutRow{0, c.line}));
    EXPECT_EQ(laidOut(RowKind::kWebPage), (LaidOutRow{0, c.page}));
    if (c.logicDigit) {
      EXPECT_EQ(logicControls.CursorTo(c.column, 1), std::string({'\x10', *c.logicDigit}));
    }
  }
}

// The one rule for rows asked to scroll, with each kind's answer: the serial display scrolls row 2
// of two, the OPOS control row 1, the web page shows both as asked; label/value rows never
// scroll. Only the scrolling flags change.
TEST(WithOneScrollingRow, EachKindsAnswer) {
  struct Scrolls {
    bool row1, row2;
    bool operator==(const Scrolls&) const = default;
  };
  const struct {
    const char* what;
    TwoRows rows;
    Scrolls serial, opos, web;
  } cases[] = {
      {"neither", Texts(Row("a", true), Row("b")), {false, false}, {false, false}, {false, false}},
      {"row 1", Texts(Row("a", true, true), Row("b")), {true, false}, {true, false}, {true, false}},
      {"row 2", Texts(Row("a"), Row("b", true, true)), {false, true}, {false, true}, {false, true}},
      {"both",
       Texts(Row("a", true, true), Row("b", true, true)),
       {false, true},
       {true, false},
       {true, true}},
      {"label/value rows",
       [] {
         TwoRows rows = LabelValues("Summa", "1,00", "Tack", "");
         rows.row1.scrolling = rows.row2.scrolling = true;
         return rows;
       }(),
       {false, false},
       {false, false},
       {false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::pair<RowKind, Scrolls> answers[] = {{RowKind::kSerialCursor, c.serial},
                                                   {RowKind::kSerialLine, c.serial},
                                                   {RowKind::kOposControl, c.opos},
                                                   {RowKind::kWebPage, c.web}};
    for (const auto& [kind, expected] : answers) {
      const TwoRows run = WithOneScrollingRow(c.rows, kind);
      EXPECT_EQ((Scrolls{run.row1.scrolling, run.row2.scrolling}), expected)
          << static_cast<int>(kind);
      TwoRows flagsAsAsked = run;
      flagsAsAsked.row1.scrolling = c.rows.row1.scrolling;
      flagsAsAsked.row2.scrolling = c.rows.row2.scrolling;
      EXPECT_EQ(flagsAsAsked, c.rows) << static_cast<int>(kind);
    }
  }
}

}  // namespace
}  // namespace kelvo
