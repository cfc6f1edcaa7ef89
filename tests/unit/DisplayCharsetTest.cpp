#include "rows/DisplayCharset.h"

#include <gtest/gtest.h>

#include <string>

#include "display/serial/HexText.h"

namespace kelvo {
namespace {

TEST(ConvertDisplayText, Cases) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {"", ""},
      {"Kelvo", "Kelvo"},
      {"\xC4\xC5\xD6\xE4\xE5\xF6", "\x8E\x8F\x99\x84\x86\x94"},
      // The last byte is converted like the others.
      {"R\xE4kna h\xF6", "R\x84kna h\x94"},
      {"\xC5", "\x8F"},
      // Other letters go to their code page 437 places, never as their code page 1252 bytes.
      {"Caf\xE9", "Caf\x82"},
      {"Cr\xE8me br\xFBl\xE9"
       "e",
       "Cr\x8Ame br\x96l\x82"
       "e"},
      {"\xFC\xE6\xF1\xE7\xA3", "\x81\x91\xA4\x87\x9C"},
      // Letters code page 437 lacks are their base letters; other characters blanks.
      {"\xC3\xF5\x8A\x9A\x8C\x9C\x9F", "AoSsOoY"},
      {"25,00 \x80", "25,00  "},
      {"\x93"
       "citat\x94",
       " citat "},
      // Embedded zero bytes are text like any other.
      {std::string("a\0\xE4", 3), std::string("a\0\x84", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertDisplayText(c.text), c.expected) << c.text;
}

// Every byte of code page 1252 in each table, from the code pages' published Unicode mappings:
// the table's own code, else the base letter, else a blank. Below 0x80 every byte is itself.
TEST(ConvertDisplayText, EveryCodePage1252ByteInEachTable) {
  const struct {
    CharacterTable table;
    const char* upperHalf;  // the display bytes of 0x80..0xFF, as hex text
  } tables[] = {
      {CharacterTable::k437,
       "2020209F20202020202053204F205A202020202020202020202073206F207A59"
       "FFAD9B9C209D20202020A6AEAA202020F8F1FD2020E620FA2020A7AFACAB20A8"
       "414141418E8F9280459045454949494944A54F4F4F4F99204F5555559A5920E1"
       "85A08361848691878A8288898DA18C8B64A495A2936F94F66F97A39681792098"},
      {CharacterTable::k850,
       "2020209F20202020202053204F205A202020202020202020202073206F207A59"
       "FFADBD9CCFBEDDF5F9B8A6AEAAF0A9EEF8F1FDFCEFE6F4FAF7FBA7AFACABF3A8"
       "B7B5B6C78E8F9280D490D2D3DED6D7D8D1A5E3E0E2E5999E9DEBE9EA9AEDE8E1"
       "85A083C6848691878A8288898DA18C8BD0A495A293E494F69B97A39681ECE798"},
      {CharacterTable::k858,
       "D520209F20202020202053204F205A202020202020202020202073206F207A59"
       "FFADBD9CCFBEDDF5F9B8A6AEAAF0A9EEF8F1FDFCEFE6F4FAF7FBA7AFACABF3A8"
       "B7B5B6C78E8F9280D490D2D3DED6D7D8D1A5E3E0E2E5999E9DEBE9EA9AEDE8E1"
       "85A083C6848691878A8288898DA18C8BD0A495A293E494F69B97A39681ECE798"},
      {CharacterTable::k865,
       "2020209F20202020202053204F205A202020202020202020202073206F207A59"
       "FFAD209CAF2020202020A6AEAA202020F8F1FD2020E620FA2020A720ACAB20A8"
       "414141418E8F9280459045454949494944A54F4F4F4F99209D5555559A5920E1"
       "85A08361848691878A8288898DA18C8B64A495A2936F94F69B97A39681792098"},
  };
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (const auto& t : tables) {
    const std::string converted = ConvertDisplayText(all, t.table);
    ASSERT_EQ(converted.size(), 256u);
    EXPECT_EQ(converted.substr(0, 0x80), all.substr(0, 0x80)) << CodePageOf(t.table);
    const std::string expected = HexTextToBytes(t.upperHalf);
    for (int b = 0x80; b < 0x100; ++b) {
      EXPECT_EQ(static_cast<uint8_t>(converted[b]), static_cast<uint8_t>(expected[b - 0x80]))
          << "code page " << CodePageOf(t.table) << ", byte " << b;
    }
    // The six Swedish letters sit where code page 437 has them in every table.
    EXPECT_EQ(ConvertDisplayText("\xC4\xC5\xD6\xE4\xE5\xF6", t.table), "\x8E\x8F\x99\x84\x86\x94");
  }
}

TEST(DisplayRowText, ControlBytesAreBlanksAndTheRestIsConvertedForTheTable) {
  EXPECT_EQ(DisplayRowText("\x1B@\x0C\x7F\xE9\x80", CharacterTable::k858), " @  \x82\xD5");
  EXPECT_EQ(DisplayRowText("\x1B@\x0C\x7F\xE9\x80"), " @  \x82 ");
}

TEST(Utf8From1252, TheUndefinedBytesKeepTheirNumbers) {
  EXPECT_EQ(Utf8From1252("\x81\x8D\x9F\xA0\xFF"), "\xC2\x81\xC2\x8D\xC5\xB8\xC2\xA0\xC3\xBF");
}

}  // namespace
}  // namespace kelvo
