#include "platform/TextUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvo {
namespace {

struct ReplaceCase {
  std::string find, text, replacement;
  bool replaceAll;
  std::string expected;
};

TEST(ReplaceSubstring, Cases) {
  const ReplaceCase cases[] = {
      {"comport", "Epson kompatibel comport 3", "]", false, "Epson kompatibel ] 3"},
      {" ", " 3", "", true, "3"},
      {"a", "banana", "o", false, "bonana"},
      {"a", "banana", "o", true, "bonono"},
      {"comport", "EPSON COMPORT 2", "]", true, "EPSON COMPORT 2"},
      // Occurrences made by joining the text around a replacement are replaced too.
      {"ab", "abb", "a", true, "a"},
      {"", "text", "x", true, "text"},
      {"x", "", "y", true, ""},
      // A replacement that is not shorter than what is searched ends after one pass over the
      // text: it may contain it, or make it anew at its joins for ever.
      {"a", "aXa", "aa", true, "aaXaa"},
      {"ab", "abab", "xaby", true, "xabyxaby"},
      {"ab", "aab", "bbaa", true, "abbaa"},
  };
  for (const ReplaceCase& c : cases) {
    std::string text = c.text;
    ReplaceSubstring(c.find, text, c.replacement, c.replaceAll);
    EXPECT_EQ(text, c.expected) << c.find << " in " << c.text;
  }
}

TEST(ReplaceSubstring, LongTextsWorkLikeShortOnes) {
  std::string text = std::string(300, '-') + "comport" + std::string(300, '-') + "comport";
  ReplaceSubstring("comport", text, "]", true);
  EXPECT_EQ(text, std::string(300, '-') + "]" + std::string(300, '-') + "]");
}

TEST(ExtractField, Cases) {
  const std::string a_b =
      "a\xA4"
      "b";
  const std::string a__c =
      "a\xA4\xA4"
      "c";
  struct Case {
    std::string text;
    int n;
    std::string expected;
  } cases[] = {
      {a_b, 1, "a"},
      {a_b, 2, "b"},
      {a_b, 3, ""},
      {a__c, 2, ""},
      {a__c, 3, "c"},
      {"", 1, ""},
      {"", 5, ""},
      {a_b, 0, ""},
      {a_b, -1, ""},
      {"whole", 1, "whole"},
      {"whole", 2, ""},
      {"\xA4"
       "x",
       1, ""},
      {"x\xA4", 2, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractField(c.text, c.n, '\xA4'), c.expected) << c.text << " n=" << c.n;
  }
  EXPECT_EQ(ExtractField("Epson kompatibel ]3", 2, ']'), "3");
}

TEST(LowerCase, OnlyTheLettersAToZ) {
  EXPECT_EQ(LowerCase("EPSON Comport 2 \xC4\xD6[]"), "epson comport 2 \xC4\xD6[]");
}

}  // namespace
}  // namespace kelvo
