#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rows/TwoRows.h"

namespace kelvo {

// What the settings panel's "Testa displayen" puts on a display, so that the installer sees at
// the display itself that the identifier in the field is the right one: the letters the shop's
// texts need and every column, then the identifier that was tried. Texts are code page 1252, as
// all rows are; the display's own conversion applies on the way out, as for any rows.
//
// The frames, each held kTestPatternHoldMs:
// 1. row 1 the letters "ÅÄÖ åäö é ü € £", row 2 the digits 1 to 0 twice (all 20 columns);
// 2. the identifier, broken at its spaces into rows of at most 20 characters (a longer word is
//    cut into pieces of 20), two rows a frame, at most kTestPatternIdentifierFrames frames; what
//    does not fit is left out. None for an empty identifier.
// No row is centred or scrolls.
inline constexpr char kTestPatternLetters[] = "\xC5\xC4\xD6 \xE5\xE4\xF6 \xE9 \xFC \x80 \xA3";
inline constexpr char kTestPatternDigits[] = "12345678901234567890";
inline constexpr uint32_t kTestPatternHoldMs = 3000;
inline constexpr size_t kTestPatternIdentifierFrames = 3;

std::vector<TwoRows> TestPatternFrames(const std::string& identifier);

}  // namespace kelvo
