#include "display/opos/OposRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/KelvoError.h"
#include "tests/support/FakeLineDisplay.h"
#include "tests/support/FakeMessagePump.h"
#include "tests/support/TestRows.h"

namespace kelvo {
namespace {

using Calls = std::vector<std::string>;

const std::string k34 = std::string(34, ' ');
const std::string k30 = std::string(30, ' ');
const Calls kBlanking = {"ClearText",
                         "DisplayText(" + k34 + ",0)",
                         "DisplayTextAt(0,0," + k30 + ",0)",
                         "DisplayTextAt(1,0," + k30 + ",0)",
                         "DestroyWindow",
                         "ClearText"};

Calls After(Calls head, const Calls& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

class OposRowsTest : public ::testing::Test {
 protected:
  FakeLineDisplay control;
  FakeMessagePump pump;
};

TEST_F(OposRowsTest, StaticRowsAfterBlankingAndAHundredMillisecondWait) {
  std::vector<uint64_t> clearedAt;
  control.onCall = [&](const std::string& call) {
    if (call == "DestroyWindow") clearedAt.push_back(pump.Now());
  };
  ShowRowsOnControl(control, pump,
                    Texts(Row("Kelvo", true, false), Row("V\xE4lkommen till oss, kund")),
                    StopSignal());
  EXPECT_EQ(control.calls, After(kBlanking, {"DisplayTextAt(0,8,Kelvo,0)",
                                             "DisplayTextAt(1,0,V\x84lkommen till oss, ,0)"}));
  EXPECT_EQ(clearedAt, std::vector<uint64_t>{100});
}

TEST_F(OposRowsTest, CentredRowsCutAndPlaced) {
  const struct {
    std::string row;
    std::string expected;
  } cases[] = {
      {"", "DisplayTextAt(0,10,,0)"},
      {"1234567", "DisplayTextAt(0,6,1234567,0)"},
      {std::string(20, 'x'), "DisplayTextAt(0,0," + std::string(20, 'x') + ",0)"},
      {std::string(25, 'y'), "DisplayTextAt(0,0," + std::string(20, 'y') + ",0)"},
  };
  for (const auto& c : cases) {
    control.calls.clear();
    ShowRowsOnControl(control, pump, Texts(Row(c.row, true, false), Row("")), StopSignal());
    ASSERT_EQ(control.calls.size(), kBlanking.size() + 2);
    EXPECT_EQ(control.calls[kBlanking.size()], c.expected);
  }
}

TEST_F(OposRowsTest, MarqueeOnRow1WinsOverRow2) {
  ShowRowsOnControl(control, pump, Texts(Row("Tio tecken", false, true), Row("Rad 2", true, true)),
                    StopSignal());
  EXPECT_EQ(
      control.calls,
      After(kBlanking, {"DisplayTextAt(1,8,Rad 2,0)", "CreateWindow(0,0,1,19,1,20)",
                        "MarqueeFormat=0", "MarqueeType=5", "MarqueeRepeatWait=0",
                        "MarqueeUnitWait=100", "DisplayText(Tio tecken,0)", "MarqueeType=3"}));
}

TEST_F(OposRowsTest, MarqueeOnRow2ScrollsAWindowOfItsLengthPlus16) {
  const std::string thirty(30, 'z');
  ShowRowsOnControl(control, pump, Texts(Row("Rad 1"), Row(thirty + "\xF6", false, true)),
                    StopSignal());
  EXPECT_EQ(control.calls,
            After(kBlanking,
                  {"DisplayTextAt(0,0,Rad 1,0)", "CreateWindow(1,0,1,19,1,47)", "MarqueeFormat=0",
                   "MarqueeType=5", "MarqueeRepeatWait=0", "MarqueeUnitWait=100",
                   "DisplayText(" + thirty + "\x94,0)", "ScrollText(3,20)", "MarqueeType=3"}));
}

// A control byte in a row is a blank on an OPOS display too, and keeps its column: a carriage
// return or line feed would move the control's cursor to another place or row.
TEST_F(OposRowsTest, ControlBytesInARowAreBlanks) {
  ShowRowsOnControl(control, pump, Texts(Row("A\rB\n", true), Row("x\x1By\n", false, true)),
                    StopSignal());
  EXPECT_EQ(control.calls,
            After(kBlanking,
                  {"DisplayTextAt(0,8,A B ,0)", "CreateWindow(1,0,1,19,1,20)", "MarqueeFormat=0",
                   "MarqueeType=5", "MarqueeRepeatWait=0", "MarqueeUnitWait=100",
                   "DisplayText(x y ,0)", "ScrollText(3,20)", "MarqueeType=3"}));

  control.calls.clear();
  ShowRowsOnControl(control, pump, LabelValues("Summa\r\n", "1\t0", "K\x1B", "2"), StopSignal());
  EXPECT_EQ(control.calls, (Calls{"DestroyWindow", "ClearText",
                                  "DisplayTextAt(1,0,K" + std::string(18, ' ') + "2,0)",
                                  "DisplayTextAt(0,0,Summa" + std::string(12, ' ') + "1 0,0)"}));
}

// An error in the blanking skips the rest of it; one in the clearing after it ends everything.
TEST_F(OposRowsTest, OnlyTheBlankingIsGuarded) {
  int clears = 0;
  control.script = [&clears](const std::string& call) -> std::optional<int32_t> {
    if (call == "ClearText" && clears++ == 0) throw KelvoError("first ClearText");
    return std::nullopt;
  };
  ShowRowsOnControl(control, pump, Texts(Row("a"), Row("b")), StopSignal());
  EXPECT_EQ(control.calls,
            (Calls{"ClearText", "ClearText", "DisplayTextAt(0,0,a,0)", "DisplayTextAt(1,0,b,0)"}));
  EXPECT_EQ(pump.Now(), 0u);  // the wait was skipped with the rest of the blanking

  control.calls.clear();
  control.script = [](const std::string& call) -> std::optional<int32_t> {
    if (call == "ClearText") throw KelvoError("device gone");
    return std::nullopt;
  };
  EXPECT_THROW(ShowRowsOnControl(control, pump, Texts(Row("a"), Row("b")), StopSignal()),
               KelvoError);
  EXPECT_EQ(control.calls, (Calls{"ClearText", "ClearText"}));
}

TEST_F(OposRowsTest, ResultCodesAreNotLookedAt) {
  control.script = [](const std::string&) -> std::optional<int32_t> { return 104; };
  ShowRowsOnControl(control, pump, Texts(Row("a"), Row("b")), StopSignal());
  EXPECT_EQ(control.calls.size(), kBlanking.size() + 2);
}

TEST_F(OposRowsTest, LabelValueRowsRow2FirstWithoutBlanking) {
  control.script = [](const std::string& call) -> std::optional<int32_t> {
    if (call == "DestroyWindow") throw KelvoError("no window");
    return std::nullopt;
  };
  ShowRowsOnControl(control, pump, LabelValues("Summa", "123,50", "K\xE5nt", "200,00"),
                    StopSignal());
  EXPECT_EQ(control.calls,
            (Calls{"DestroyWindow", "ClearText", "DisplayTextAt(1,0,K\x86nt          200,00,0)",
                   "DisplayTextAt(0,0,Summa         123,50,0)"}));
  EXPECT_EQ(pump.Now(), 0u);
}

// The program's end (or newer work) stops the rows at their next call: the blanking's wait ends at
// once and nothing more reaches the control, not even the rows.
TEST_F(OposRowsTest, AStopEndsTheRowsAtTheNextCall) {
  StopSignal stop;
  pump.PostAt(30, [&stop] { stop.Request(); });
  EXPECT_THROW(ShowRowsOnControl(control, pump, Texts(Row("a"), Row("b")), stop), WorkStopped);
  EXPECT_EQ(control.calls, Calls(kBlanking.begin(), kBlanking.begin() + 4));
  EXPECT_EQ(pump.Now(), 30u);

  control.calls.clear();
  EXPECT_THROW(ShowRowsOnControl(control, pump, LabelValues("a", "1", "b", "2"), stop),
               WorkStopped);
  EXPECT_TRUE(control.calls.empty());
}

}  // namespace
}  // namespace kelvo
