#pragma once

#include <string>

#include "rows/CharacterTable.h"

namespace kelvo {

// The program's texts are code page 1252; a customer display shows the characters of its own
// table (code page 437 unless it is told otherwise). Returns text with every byte from 0x80 on
// replaced by the table's code of the same character: Ä Å Ö ä å ö go to 0x8E 0x8F 0x99 0x84 0x86
// 0x94 in every table, é to 0x82, £ to 0x9C, and so on. A letter the table lacks is written as its
// base letter (Ã as A, š as s), any other character it lacks (€ outside code page 858, the
// typographic quotes) as a blank, never as a byte the table shows as something else. Bytes below
// 0x80 are copied unchanged, so the result has the length of text.
//
// Converting twice is not converting once: a display byte is itself a code page 1252 byte of
// another character (0x82, é in code page 437, is the low quote of code page 1252). Convert once,
// on the way to the device.
std::string ConvertDisplayText(const std::string& text,
                               CharacterTable table = CharacterTable::k437);

// text with every control byte (below 0x20, and 0x7F) a blank, so that no row text can command a
// display (ESC @ resets it, FF clears it, and a display that passes data on to a receipt printer
// would pass ESC sequences on too), and every byte keeps its column.
std::string BlankControlBytes(std::string text);

// A row text as the serial display receives it: BlankControlBytes, then ConvertDisplayText.
std::string DisplayRowText(const std::string& text, CharacterTable table = CharacterTable::k437);

// text, in code page 1252, as UTF-8: how a browser is given it. The five bytes that code page 1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the code points of the same number, as
// Windows' own conversion makes them.
std::string Utf8From1252(const std::string& text);

}  // namespace kelvo
