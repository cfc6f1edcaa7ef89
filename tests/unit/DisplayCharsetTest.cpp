#include "display/DisplayCharset.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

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
      // Other accented letters keep their code page 1252 bytes.
      {"Caf\xE9 \xFC\xE6\xF8", "Caf\xE9 \xFC\xE6\xF8"},
      // Embedded zero bytes are text like any other.
      {std::string("a\0\xE4", 3), std::string("a\0\x84", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertDisplayText(c.text), c.expected) << c.text;
}

TEST(ConvertDisplayText, OnlyTheSixLettersChangeAndConvertingTwiceChangesNothingMore) {
  const std::map<unsigned char, unsigned char> moved = {{0xC4, 0x8E}, {0xC5, 0x8F}, {0xD6, 0x99},
                                                        {0xE4, 0x84}, {0xE5, 0x86}, {0xF6, 0x94}};
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string original = all;

  const std::string once = ConvertDisplayText(all);
  EXPECT_EQ(all, original) << "the argument is left as it was";
  ASSERT_EQ(once.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    auto it = moved.find(static_cast<unsigned char>(b));
    unsigned char expected = it == moved.end() ? static_cast<unsigned char>(b) : it->second;
    EXPECT_EQ(static_cast<unsigned char>(once[b]), expected) << "byte " << b;
  }
  EXPECT_EQ(ConvertDisplayText(once), once);
}

}  // namespace
}  // namespace kelvo
