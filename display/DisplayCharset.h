#pragma once

#include <string>

namespace kelvo {

// The customer displays keep the Swedish letters where code page 437 has them, while the program's
// texts are code page 1252. Returns text with Ä Å Ö ä å ö moved to their code page 437 bytes
// (0x8E 0x8F 0x99 0x84 0x86 0x94); every other byte, other accented letters included, is copied
// unchanged, so the result has the length of text. None of the six results is itself one of the
// six code page 1252 letters, so converting twice changes nothing more.
std::string ConvertDisplayText(const std::string& text);

// text with every control byte (below 0x20, and 0x7F) a blank, so that no row text can command a
// display (ESC @ resets it, FF clears it, and a display that passes data on to a receipt printer
// would pass ESC sequences on too), and every byte keeps its column.
std::string BlankControlBytes(std::string text);

// A row text as the serial display receives it: BlankControlBytes, then ConvertDisplayText.
std::string DisplayRowText(const std::string& text);

}  // namespace kelvo
