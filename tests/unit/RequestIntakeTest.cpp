#include "server/RequestIntake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/KelvoError.h"
#include "platform/MessageWait.h"
#include "tests/support/FakeMessagePump.h"

namespace kelvo {
namespace {

// Records every call on the mirror, the display and the drawer in one list, in order.
struct Recorder : DisplayRouting, MirrorRows, CashDrawer {
  std::vector<std::string> calls;
  // Runs inside ShowTwoRows, as a display wait would; the call then records the rows it goes on
  // with.
  std::function<void()> duringDisplay;
  bool failDisplay = false;

  void ShowTwoRows(const std::string& row1, bool centred1, bool scroll1, const std::string& row2,
                   bool centred2, bool scroll2) override {
    calls.push_back("ShowTwoRows(" + row1 + "," + Flag(centred1) + Flag(scroll1) + "," + row2 +
                    "," + Flag(centred2) + Flag(scroll2) + ")");
    if (duringDisplay) {
      std::exchange(duringDisplay, nullptr)();
      calls.push_back("resumed(" + row1 + "," + row2 + ")");
    }
    if (failDisplay) throw KelvoError("display gone");
  }
  void ShowLabelValueRows(const std::string& label1, const std::string& value1,
                          const std::string& label2, const std::string& value2) override {
    calls.push_back("ShowLabelValueRows(" + label1 + "|" + value1 + "|" + label2 + "|" + value2 +
                    ")");
  }
  void SetRow1Caption(const std::string& text) override { calls.push_back("mirror1=" + text); }
  void SetRow2Caption(const std::string& text) override { calls.push_back("mirror2=" + text); }
  void OpenCashDrawer() override { calls.push_back("OpenCashDrawer"); }

  static std::string Flag(bool b) { return b ? "T" : "F"; }
};

class RequestIntakeTest : public ::testing::Test {
 protected:
  RequestIntakeTest() { state.displayActive = true; }
  void Send(uint32_t code, const std::string& text) { intake.HandleRequest({code, text}); }

  ServerState state;
  Recorder rec;
  RequestIntake intake{state, rec, rec, rec};
};

using Calls = std::vector<std::string>;

TEST_F(RequestIntakeTest, TwoRowsGoToTheMirrorFirstThenTheDisplayWithTheCentring) {
  state.centreRow1 = true;
  Send(1, "Hej\xA4V\xE4lkommen");
  EXPECT_EQ(rec.calls,
            (Calls{"mirror1=Hej", "mirror2=V\xE4lkommen", "ShowTwoRows(Hej,TF,V\xE4lkommen,FF)"}));
}

TEST_F(RequestIntakeTest, TwoRowsTakeTheFirstTwoFieldsOnly) {
  const struct {
    std::string text;
    Calls expected;
  } cases[] = {
      {"Allt p\xE5 rad 1",
       {"mirror1=Allt p\xE5 rad 1", "mirror2=", "ShowTwoRows(Allt p\xE5 rad 1,FF,,FF)"}},
      {"a\xA4"
       "b\xA4"
       "c",
       {"mirror1=a", "mirror2=b", "ShowTwoRows(a,FF,b,FF)"}},
      {"", {"mirror1=", "mirror2=", "ShowTwoRows(,FF,,FF)"}},
      {"  x \xA4\xA4", {"mirror1=  x ", "mirror2=", "ShowTwoRows(  x ,FF,,FF)"}},
  };
  for (const auto& c : cases) {
    rec.calls.clear();
    Send(1, c.text);
    EXPECT_EQ(rec.calls, c.expected) << c.text;
  }
}

TEST_F(RequestIntakeTest, LabelValueRowsJoinLabelAndValueWithOneSpaceOnTheMirror) {
  Send(2,
       "Summa\xA4"
       "123,50\xA4Kontant\xA4"
       "200,00");
  EXPECT_EQ(rec.calls, (Calls{"mirror1=Summa 123,50", "mirror2=Kontant 200,00",
                              "ShowLabelValueRows(Summa|123,50|Kontant|200,00)"}));
  rec.calls.clear();
  Send(2, "Summa");
  EXPECT_EQ(rec.calls, (Calls{"mirror1=Summa ", "mirror2= ", "ShowLabelValueRows(Summa|||)"}));
}

TEST_F(RequestIntakeTest, AnInactiveDisplayShowsNothingButTheDrawerAlwaysOpens) {
  {
    state.displayActive = false;
    rec.calls.clear();
    Send(1,
         "a\xA4"
         "b");
    Send(2,
         "a\xA4"
         "b\xA4"
         "c\xA4"
         "d");
    Send(3, "ignored\xA4text");
    EXPECT_EQ(rec.calls, (Calls{"OpenCashDrawer"}));
  }
}

TEST_F(RequestIntakeTest, DrawerOpensOnceAndOtherCodesDoNothing) {
  Send(3,
       "a\xA4"
       "b");
  EXPECT_EQ(rec.calls, (Calls{"OpenCashDrawer"}));
  rec.calls.clear();
  for (uint32_t code : {0u, 4u, 5u, 0xFFFFFFFFu})
    Send(code,
         "a\xA4"
         "b");
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(RequestIntakeTest, AnErrorOfTheDisplayLeavesTheMirrorAsWrittenAndPropagates) {
  rec.failDisplay = true;
  EXPECT_THROW(Send(1, "x\xA4y"), KelvoError);
  EXPECT_EQ(rec.calls, (Calls{"mirror1=x", "mirror2=y", "ShowTwoRows(x,FF,y,FF)"}));
  rec.failDisplay = false;
  rec.calls.clear();
  Send(1, "p\xA4q");
  EXPECT_EQ(rec.calls.size(), 3u);
}

// A request that arrives while the display waits runs to its end inside the wait; the first one
// then goes on, with its own rows.
TEST_F(RequestIntakeTest, ARequestNestedInADisplayWaitIsHandledBeforeTheFirstEnds) {
  FakeMessagePump pump;
  const char copy[] = {'2', '\xA4', 'B', 0};  // a second sender's buffer
  rec.duringDisplay = [&] {
    pump.PostAt(50, [&] { intake.HandleRequest(DecodeRequest(1, 4, copy)); });
    WaitWithMessages(pump, 100);
  };
  Send(1,
       "1\xA4"
       "A");
  EXPECT_EQ(rec.calls, (Calls{"mirror1=1", "mirror2=A", "ShowTwoRows(1,FF,A,FF)", "mirror1=2",
                              "mirror2=B", "ShowTwoRows(2,FF,B,FF)", "resumed(1,A)"}));
  EXPECT_EQ(pump.Now(), 100u);
}

}  // namespace
}  // namespace kelvo
