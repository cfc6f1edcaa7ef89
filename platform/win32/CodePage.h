#pragma once

#include <optional>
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

// UTF-16 to code page 1252 only when every character has a form of its own there; nullopt
// otherwise (no nearest form, no default character), so that a text never says something else
// than was meant without anyone noticing.
std::optional<std::string> Exactly1252FromWide(std::wstring_view wide);

}  // namespace kelvo
