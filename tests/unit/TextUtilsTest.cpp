#include "server/TextUtils.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/FakeMessagePump.h"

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
      // A replacement that contains what is searched ends after one pass over the text.
      {"a", "aXa", "aa", true, "aaXaa"},
      {"ab", "abab", "xaby", true, "xabyxaby"},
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

TEST(PadToWidth, Cases) {
  EXPECT_EQ(PadToWidth(13, "Summa"), "Summa        ");
  EXPECT_EQ(PadToWidth(3, "Kontant"), "Kon");
  EXPECT_EQ(PadToWidth(7, "Kontant"), "Kontant");
  EXPECT_EQ(PadToWidth(0, "Kontant"), "");
  EXPECT_EQ(PadToWidth(-1, "Kontant"), "");
  EXPECT_EQ(PadToWidth(2, ""), "  ");
}

// The wait returns no earlier than asked, whatever the tick count is, the wrap included.
TEST(WaitWithMessages, ReturnsAfterTheTimeWhereverTheCounterStands) {
  for (uint32_t startTick : {0u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu - 50, 0xFFFFFFFFu}) {
    FakeMessagePump pump(startTick);
    WaitWithMessages(pump, 100);
    EXPECT_EQ(pump.Now(), 100u) << startTick;
  }
}

TEST(WaitWithMessages, ProcessesTheQueueAtLeastOnce) {
  for (int ms : {0, -5}) {
    FakeMessagePump pump;
    int handled = 0;
    pump.Post([&] { ++handled; });
    WaitWithMessages(pump, ms);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(pump.Now(), 0u);
  }
}

TEST(WaitWithMessages, DispatchesEachMessageWhenItArrivesAndRunsNestedWork) {
  FakeMessagePump pump(0xFFFFFFFFu - 30);  // the counter wraps during the wait
  std::vector<uint64_t> handledAt;
  pump.PostAt(50, [&] {
    handledAt.push_back(pump.Now());
    // A request handled inside the wait may wait itself.
    WaitWithMessages(pump, 20);
    handledAt.push_back(pump.Now());
  });
  pump.PostAt(80, [&] { handledAt.push_back(pump.Now()); });
  WaitWithMessages(pump, 100);
  EXPECT_EQ(handledAt, (std::vector<uint64_t>{50, 70, 80}));
  EXPECT_EQ(pump.Now(), 100u);
}

TEST(WaitWithMessages, BlocksInsteadOfPolling) {
  FakeMessagePump pump;
  WaitWithMessages(pump, 200);
  EXPECT_EQ(pump.Now(), 200u);
  EXPECT_LE(pump.ProcessCalls(), 2);
  EXPECT_LE(pump.WaitCalls(), 1);
}

TEST(WaitWithMessages, AWaitLongerThanHalfTheCounterStillEnds) {
  FakeMessagePump pump(0x90000000u);
  WaitWithMessages(pump, 0x7FFFFFFF);
  EXPECT_EQ(pump.Now(), 0x7FFFFFFFu);
}

}  // namespace
}  // namespace kelvo
