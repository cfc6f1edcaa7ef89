#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// The program's texts are code page 1252 bytes; the wide Win32 calls take UTF-16. These convert at
// that boundary.

// Code page 1252 bytes to UTF-16, every byte one character.
std::wstring WideFrom1252(const std::string& text);

// UTF-16 to the bytes of codePage (1252, or CP_ACP for the system's ANSI code page); a character
// the code page lacks becomes its nearest form or its default character.
std::string NarrowFromWide(std::wstring_view wide, unsigned codePage);

}  // namespace kelvo
