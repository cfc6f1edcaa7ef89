#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvo {

// The character tables a customer display may hold: IBM code pages 437 (the displays' usual
// default), 850 (Multilingual), 858 (850 with the euro sign at 0xD5 in place of the dotless i) and
// 865 (Nordic). All four are ASCII from 0x20 to 0x7E.
enum class CharacterTable : uint8_t { k437, k850, k858, k865 };

inline constexpr std::array<CharacterTable, 4> kCharacterTables = {
    CharacterTable::k437, CharacterTable::k850, CharacterTable::k858, CharacterTable::k865};

// 437, 850, 858 or 865.
int CodePageOf(CharacterTable table);
// The table of a code page number written in decimal digits ("858"); none for any other text.
std::optional<CharacterTable> CharacterTableOf(std::string_view codePage);

// The Unicode character a display with this table shows for a byte from 0x20 to 0xFF (0x7F is the
// house symbol); 0 below 0x20, where the bytes are commands, not characters.
char16_t TableCharacter(CharacterTable table, uint8_t byte);
// The Unicode character of a code page 1252 byte; 0 for the five bytes the code page leaves
// undefined (0x81 0x8D 0x8F 0x90 0x9D). Below 0x80 the byte itself.
char16_t Cp1252Character(uint8_t byte);
// The ASCII letter a code page 1252 letter is written with when a table lacks it ('A' for À, 's'
// for š, 'O' for Œ); 0 for a character that is no letter, or a letter without one (Þ þ).
char BaseLetter(uint8_t cp1252Byte);

// The display byte of a code page 1252 byte: below 0x80 the byte itself; above, the table's code
// of the same character, else of its base letter, else a blank. Never a byte that the table
// shows as another character.
uint8_t ToTableByte(CharacterTable table, uint8_t cp1252Byte);

}  // namespace kelvo
