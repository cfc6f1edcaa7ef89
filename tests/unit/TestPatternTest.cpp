#include "display/TestPattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvo {
namespace {

// Each frame as "row 1|row 2".
std::vector<std::string> Frames(const std::string& identifier) {
  std::vector<std::string> frames;
  for (const TwoRows& frame : TestPatternFrames(identifier)) {
    EXPECT_FALSE(frame.row1.centred || frame.row2.centred || frame.row1.scrolling ||
                 frame.row2.scrolling);
    frames.push_back(frame.row1.text + "|" + frame.row2.text);
  }
  return frames;
}

// The letters and every column first; then the identifier broken at its spaces into rows of 20,
// two a frame, a word longer than a row cut into rows, at most three frames of it.
TEST(TestPatternTest, LettersAndDigitsThenTheIdentifierInRowsOfTwenty) {
  const std::string letters = "\xC5\xC4\xD6 \xE5\xE4\xF6 \xE9 \xFC \x80 \xA3|12345678901234567890";
  struct Case {
    std::string identifier;
    std::vector<std::string> frames;
  };
  const Case cases[] = {
      {"Epson kompatibel comport 1", {letters, "Epson kompatibel|comport 1"}},
      {"Unit1", {letters, "Unit1|"}},
      {"", {letters}},
      {"Logic Controls kompatibel comport 12 /19200 /TECKEN=858",
       {letters, "Logic Controls|kompatibel comport", "12 /19200|/TECKEN=858"}},
      {"  Epson  kompatibel abc def", {letters, "Epson kompatibel abc|def"}},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ 1", {letters, "ABCDEFGHIJKLMNOPQRST|UVWXYZ 1"}},
      {std::string(200, 'x'),
       {letters, std::string(20, 'x') + "|" + std::string(20, 'x'),
        std::string(20, 'x') + "|" + std::string(20, 'x'),
        std::string(20, 'x') + "|" + std::string(20, 'x')}},
  };
  for (const Case& c : cases) EXPECT_EQ(Frames(c.identifier), c.frames) << c.identifier;
}

}  // namespace
}  // namespace kelvo
