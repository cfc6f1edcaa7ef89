// The text routines on arbitrary texts and arguments: fields, replacing, padding, lower case, the
// hex text of the display's commands and the display's character conversion for each table.
//
// Input (libFuzzer's FuzzedDataProvider): the text, what to find and its replacement, each ended
// by a backslash and one more byte ("\\" is a backslash of the string; find and replacement end
// after 16 bytes anyway); then, taken from the end of the input, the field number, the separator,
// the replace-all flag, the width and the display's character table.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/serial/HexText.h"
#include "platform/TextUtils.h"
#include "rows/DisplayCharset.h"
#include "rows/RowLayout.h"
#include "tests/fuzz/FuzzCheck.h"

namespace kelvo {
namespace {

// Texts longer than a request's are not needed to reach every path, and replacing all is
// quadratic in the text.
constexpr size_t kMaxText = 1024;
constexpr size_t kMaxPattern = 16;
// ExtractField walks field by field, past the last too; callers ask for fields 1 to 4 and for user
// names of at most 255 characters.
constexpr int32_t kMaxFieldNumber = 1024;
constexpr int32_t kMaxWidth = 4096;

void CheckFields(const std::string& text, char separator, int32_t n) {
  std::vector<std::string> fields{""};
  for (char c : text) {
    if (c == separator) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  const std::string field = ExtractField(text, n, separator);
  const bool inside = n >= 1 && static_cast<size_t>(n) <= fields.size();
  KELVO_FUZZ_CHECK(field == (inside ? fields[static_cast<size_t>(n) - 1] : ""),
                   "ExtractField gave another field");
  // Joined again with their separators, the fields are the text.
  std::string joined;
  for (int32_t k = 1; k <= static_cast<int32_t>(fields.size()); ++k) {
    if (k > 1) joined += separator;
    joined += ExtractField(text, k, separator);
  }
  KELVO_FUZZ_CHECK(joined == text, "the fields do not make up the text");
  KELVO_FUZZ_CHECK(ExtractField(text, static_cast<int32_t>(fields.size()) + 1, separator).empty(),
                   "a field after the last");
}

void CheckReplace(const std::string& find, const std::string& text, const std::string& replacement,
                  bool replaceAll) {
  std::string result = text;
  ReplaceSubstring(find, result, replacement, replaceAll);
  const size_t first = find.empty() ? std::string::npos : text.find(find);
  if (first == std::string::npos) {
    KELVO_FUZZ_CHECK(result == text, "a text without the pattern changed");
  } else if (!replaceAll) {
    KELVO_FUZZ_CHECK(
        result == text.substr(0, first) + replacement + text.substr(first + find.size()),
        "the first occurrence was not replaced alone");
  } else if (replacement.size() < find.size()) {
    KELVO_FUZZ_CHECK(result.find(find) == std::string::npos, "an occurrence was left");
  } else {
    // One pass from left to right over the text as it was.
    std::string once;
    size_t from = 0;
    for (size_t p = first; p != std::string::npos; p = text.find(find, from)) {
      once += text.substr(from, p - from) + replacement;
      from = p + find.size();
    }
    KELVO_FUZZ_CHECK(result == once + text.substr(from), "not one pass over the text");
  }
}

void CheckPadding(const std::string& text, int32_t width) {
  const std::string padded = PadToWidth(width, text);
  if (width <= 0) {
    KELVO_FUZZ_CHECK(padded.empty(), "padding to no width");
    return;
  }
  KELVO_FUZZ_CHECK(padded.size() == static_cast<size_t>(width), "padding to the wrong width");
  const size_t kept = std::min(text.size(), padded.size());
  KELVO_FUZZ_CHECK(padded.compare(0, kept, text, 0, kept) == 0, "padding changed the text");
  KELVO_FUZZ_CHECK(padded.find_first_not_of(' ', kept) == std::string::npos, "padding not blank");
}

void CheckLowerCase(const std::string& text) {
  const std::string lower = LowerCase(text);
  KELVO_FUZZ_CHECK(lower.size() == text.size(), "lower case changed the length");
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    KELVO_FUZZ_CHECK(lower[i] == (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c), "lower case byte");
  }
}

void CheckHexText(const std::string& text) {
  KELVO_FUZZ_CHECK(HexTextToBytes(text).size() == (text.size() + 1) / 2, "hex text byte count");
  // Any bytes written as hex text in either case come back.
  for (const char* digits : {"0123456789ABCDEF", "0123456789abcdef"}) {
    std::string hex;
    for (unsigned char b : text) {
      hex += digits[b >> 4];
      hex += digits[b & 0x0F];
    }
    KELVO_FUZZ_CHECK(HexTextToBytes(hex) == text, "hex text round trip");
  }
}

// Each display byte shows the character of its code page 1252 byte, or that letter's base letter,
// or a blank; never another character. (Converting twice is not the same as once: a display byte
// is itself the code page 1252 byte of another character.)
void CheckDisplayText(const std::string& text, CharacterTable table) {
  const std::string converted = ConvertDisplayText(text, table);
  KELVO_FUZZ_CHECK(converted.size() == text.size(), "conversion changed the length");
  const std::string row = DisplayRowText(text, table);
  KELVO_FUZZ_CHECK(row.size() == text.size(), "row text changed the length");
  for (size_t i = 0; i < text.size(); ++i) {
    const auto in = static_cast<uint8_t>(text[i]);
    const auto out = static_cast<uint8_t>(row[i]);
    KELVO_FUZZ_CHECK(out >= 0x20 && out != 0x7F, "a control byte in a row");
    if (in < 0x80) {
      KELVO_FUZZ_CHECK(static_cast<uint8_t>(converted[i]) == in, "an ASCII byte changed");
      KELVO_FUZZ_CHECK(out == (in < 0x20 || in == 0x7F ? ' ' : in), "an ASCII row byte changed");
      continue;
    }
    KELVO_FUZZ_CHECK(converted[i] == row[i], "row text and conversion differ above 0x7F");
    const char16_t shown = TableCharacter(table, out);
    KELVO_FUZZ_CHECK(shown == Cp1252Character(in) || shown == u' ' ||
                         (BaseLetter(in) != 0 && shown == static_cast<char16_t>(BaseLetter(in))),
                     "a display byte shows another character");
  }
}

void Run(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string text = input.ConsumeRandomLengthString(kMaxText);
  const std::string find = input.ConsumeRandomLengthString(kMaxPattern);
  const std::string replacement = input.ConsumeRandomLengthString(kMaxPattern);
  const auto n = input.ConsumeIntegralInRange<int32_t>(-2, kMaxFieldNumber);
  const auto separator = input.ConsumeIntegral<char>();
  const bool replaceAll = input.ConsumeBool();
  const auto width = input.ConsumeIntegralInRange<int32_t>(-2, kMaxWidth);
  const auto tableIndex = input.ConsumeIntegralInRange<size_t>(0, kCharacterTables.size() - 1);

  CheckFields(text, separator, n);
  CheckReplace(find, text, replacement, replaceAll);
  CheckPadding(text, width);
  CheckLowerCase(text);
  CheckHexText(text);
  CheckDisplayText(text, kCharacterTables[tableIndex]);
}

}  // namespace
}  // namespace kelvo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvo::Run(data, size);
  return 0;
}
