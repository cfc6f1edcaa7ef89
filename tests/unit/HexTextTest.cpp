#include "display/serial/HexText.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvo {
namespace {

TEST(HexTextToBytes, Cases) {
  const struct {
    std::string hexText, expected;
  } cases[] = {
      {"", ""},
      {"1B40", "\x1B\x40"},
      {"1F03", "\x1F\x03"},
      {"18", "\x18"},
      // The blank before a one-digit parameter makes it one byte of its own.
      {"1F24 1 1", "\x1F\x24\x01\x01"},
      {"1F24 1 2", "\x1F\x24\x01\x02"},
      {"ff", "\xFF"},
      {"aB", "\xAB"},
      // Any character that is not a hex digit counts as 0.
      {"G1", "\x01"},
      {"1z", "\x10"},
      {std::string("00", 2), std::string("\0", 1)},
      // A character left over at the end is a byte of its own value, not shifted up.
      {"ABC", "\xAB\x0C"},
      {"7", "\x07"},
      {"x", std::string("\0", 1)},
  };
  for (const auto& c : cases) EXPECT_EQ(HexTextToBytes(c.hexText), c.expected) << c.hexText;
}

}  // namespace
}  // namespace kelvo
