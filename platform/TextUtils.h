#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace kelvo {

// Small text routines shared by the server. Texts are code page 1252 byte strings;
// comparisons are byte-exact and case-sensitive.

// Replaces the first occurrence of find in text by replacement, or with replaceAll every
// occurrence. A replacement shorter than find is repeated until find no longer occurs, occurrences
// made by joining the text around a replacement included ("ab" by "a" turns "abb" into "a"). One
// as long or longer could contain find, or make it anew at its joins, without end ("ab" by "bbaa"
// in "aab"): the search then goes on after each inserted replacement, so that the occurrences of
// the text as it was are replaced once, from left to right. An empty find changes nothing.
void ReplaceSubstring(const std::string& find, std::string& text, const std::string& replacement,
                      bool replaceAll);

// The n-th field (from 1) of text split at separator: field 1 is the text before the first
// separator, the last runs to the end, a field beyond the last (and any n <= 0) is empty.
std::string ExtractField(const std::string& text, int32_t n, char separator);

// text with the letters A-Z in lower case; every other byte unchanged.
std::string LowerCase(std::string text);

// text as one line: each CR and LF a blank.
std::string OneLine(std::string text);

// A whole decimal number that is all of text (with a leading minus for a signed type), or false.
template <class Number>
bool ParseWholeNumber(std::string_view text, Number& number) {
  const char* first = text.data();
  const char* last = first + text.size();
  auto [end, error] = std::from_chars(first, last, number);
  return error == std::errc() && end == last && first != last;
}

}  // namespace kelvo
