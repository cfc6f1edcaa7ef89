#pragma once

#include <string>

namespace kelvo {

// The display's fixed commands are kept as readable hex text ("1B40", "1F24 1 1") and turned into
// bytes when sent. The text is read two characters at a time, the first being the high digit;
// 0-9, A-F and a-f count as their value and any other character as 0, which is what lets a blank
// write a one-digit parameter (" 1" is the byte 01). A character left over at the end becomes a
// byte of its own value, not shifted up ("ABC" gives AB 0C). An empty text gives no bytes.
std::string HexTextToBytes(const std::string& hexText);

}  // namespace kelvo
