#include "server/RequestIntake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/KelvoError.h"
#include "platform/MessageWait.h"
#include "tests/support/FakeMessagePump.h"

namespace kelvo {
namespace {

using Calls = std::vector<std::string>;

// Records every call on the mirror, the display and the drawer in one list, in order, on virtual
// time. The display and the drawer take time as the real ones do: the display in a wait that
// dispatches messages (the OPOS blanking), the drawer without holding the thread (a pulse).
struct Recorder : DisplayRouting, MirrorRows, CashDrawer {
  explicit Recorder(FakeMessagePump& p) : pump(p) {}

  FakeMessagePump& pump;
  Calls calls;
  uint32_t displayWaitMs = 0;
  bool failDisplay = false;
  uint64_t drawerMs = 0;
  int drawersOpen = 0;  // openings in progress; more than one at a time is a fault
  std::vector<uint64_t> drawerStarts;

  void Shown(const std::string& what) {
    calls.push_back(what);
    if (displayWaitMs > 0) WaitWithMessages(pump, static_cast<int32_t>(displayWaitMs));
    if (failDisplay) throw KelvoError("display gone");
  }
  void ShowTwoRows(const std::string& row1, bool centred1, bool scroll1, const std::string& row2,
                   bool centred2, bool scroll2) override {
    Shown("ShowTwoRows(" + row1 + "," + Flag(centred1) + Flag(scroll1) + "," + row2 + "," +
          Flag(centred2) + Flag(scroll2) + ")");
  }
  void ShowLabelValueRows(const std::string& label1, const std::string& value1,
                          const std::string& label2, const std::string& value2) override {
    Shown("ShowLabelValueRows(" + label1 + "|" + value1 + "|" + label2 + "|" + value2 + ")");
  }
  void SetRow1Caption(const std::string& text) override { calls.push_back("mirror1=" + text); }
  void SetRow2Caption(const std::string& text) override { calls.push_back("mirror2=" + text); }
  void OpenCashDrawer(std::function<void()> done) override {
    calls.push_back("OpenCashDrawer");
    drawerStarts.push_back(pump.Now());
    EXPECT_EQ(++drawersOpen, 1) << "two openings at once";
    auto end = [this, done = std::move(done)] {
      --drawersOpen;
      done();
    };
    if (drawerMs == 0) return end();
    pump.PostAfter(drawerMs, end);
  }

  static std::string Flag(bool b) { return b ? "T" : "F"; }
};

class RequestIntakeTest : public ::testing::Test {
 protected:
  RequestIntakeTest() {
    state.displayActive = true;
    intake.SettingsRead();
  }
  void Send(uint32_t code, const std::string& text) { intake.HandleRequest({code, text}); }
  void SendAt(uint64_t atMs, uint32_t code, const std::string& text) {
    pump.PostAt(atMs, [this, code, text] { Send(code, text); });
  }
  // The rows of the display requests shown, in order.
  Calls Shown() const {
    Calls shown;
    for (const std::string& call : rec.calls) {
      if (call.starts_with("Show")) shown.push_back(call);
    }
    return shown;
  }

  FakeMessagePump pump;
  ServerState state;
  Recorder rec{pump};
  // The error report: a modal box, which dispatches messages while the operator reads it.
  uint32_t boxOpenMs = 0;
  int boxesOpen = 0;
  int maxBoxesOpen = 0;
  Calls boxes;
  RequestIntake intake{state, rec, rec, rec, pump, [this](const std::string& text) {
                         boxes.push_back(text);
                         maxBoxesOpen = std::max(maxBoxesOpen, ++boxesOpen);
                         WaitWithMessages(pump, static_cast<int32_t>(boxOpenMs));
                         --boxesOpen;
                       }};
};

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
  state.displayActive = false;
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

TEST_F(RequestIntakeTest, AnErrorOfTheDisplayLeavesTheMirrorAsWrittenAndIsReported) {
  rec.failDisplay = true;
  EXPECT_NO_THROW(Send(1, "x\xA4y"));
  EXPECT_EQ(rec.calls, (Calls{"mirror1=x", "mirror2=y", "ShowTwoRows(x,FF,y,FF)"}));
  EXPECT_EQ(boxes, Calls{"display gone"});
  rec.failDisplay = false;
  rec.calls.clear();
  Send(1, "p\xA4q");
  EXPECT_EQ(rec.calls.size(), 3u);
}

// Requests that arrive while a request's display wait runs are not run inside it: the display
// request waits and the burst collapses to its newest, the drawer opens at once.
TEST_F(RequestIntakeTest, ABurstInsideADisplayWaitEndsOnTheNewestAndTheDrawerDoesNotWait) {
  rec.displayWaitMs = 100;
  rec.drawerMs = 200;
  SendAt(20, 1,
         "2\xA4"
         "B");
  SendAt(30, 3, "");
  SendAt(40, 1,
         "3\xA4"
         "C");
  Send(1,
       "1\xA4"
       "A");
  pump.RunFor(1000);
  EXPECT_EQ(rec.calls, (Calls{"mirror1=1", "mirror2=A", "ShowTwoRows(1,FF,A,FF)", "OpenCashDrawer",
                              "mirror1=3", "mirror2=C", "ShowTwoRows(3,FF,C,FF)"}));
  EXPECT_EQ(rec.drawerStarts, std::vector<uint64_t>{30});
}

// Drawer requests are never merged or dropped and never run two at once: each waits only behind
// the opening in progress, in order. A display request during an opening is shown at once.
TEST_F(RequestIntakeTest, DrawerRequestsOpenOnceEachInOrderAndDisplayWorkDoesNotWaitForThem) {
  rec.drawerMs = 200;
  Send(3, "");
  SendAt(10, 3, "");
  SendAt(20, 3, "");
  SendAt(50, 1,
         "Summa\xA4"
         "12,00");
  pump.RunFor(60);
  EXPECT_EQ(Shown(), Calls{"ShowTwoRows(Summa,FF,12,00,FF)"});
  pump.RunFor(1000);
  EXPECT_EQ(rec.drawerStarts, (std::vector<uint64_t>{0, 200, 400}));
  EXPECT_TRUE(intake.DrawersIdle());
}

// An error box belongs to its request's display work: display requests wait for it (and collapse),
// drawers open at once inside it, and a display that fails every time shows one box at a time.
TEST_F(RequestIntakeTest, BoxesDoNotStackAndTheNewestRowsFollowTheBox) {
  rec.failDisplay = true;
  boxOpenMs = 1000;
  SendAt(100, 1,
         "2\xA4"
         "B");
  SendAt(200, 3, "");
  SendAt(300, 1,
         "3\xA4"
         "C");
  Send(1,
       "1\xA4"
       "A");
  pump.RunFor(5000);
  EXPECT_EQ(Shown(), (Calls{"ShowTwoRows(1,FF,A,FF)", "ShowTwoRows(3,FF,C,FF)"}));
  EXPECT_EQ(boxes, (Calls{"display gone", "display gone"}));
  EXPECT_EQ(maxBoxesOpen, 1);
  EXPECT_EQ(rec.drawerStarts, std::vector<uint64_t>{200});
}

// Settings work (loading at start-up, saving) is display work too: requests during its connection
// attempts wait for its greeting, drawers do not; settings work asked for during a request's wait
// runs after it, before rows that wait.
TEST_F(RequestIntakeTest, SettingsWorkIsDisplayWorkAndGoesBeforeWaitingRows) {
  auto load = [this] {
    rec.calls.push_back("connect");
    WaitWithMessages(pump, 4000);  // the attempts of an OPOS device that never opens
    rec.calls.push_back("greet");
  };
  SendAt(1000, 1,
         "1\xA4"
         "A");
  SendAt(2000, 3, "");
  intake.RunSettingsWork(load);
  EXPECT_EQ(rec.calls, (Calls{"connect", "OpenCashDrawer", "greet", "mirror1=1", "mirror2=A",
                              "ShowTwoRows(1,FF,A,FF)"}));
  EXPECT_EQ(rec.drawerStarts, std::vector<uint64_t>{2000});

  rec.calls.clear();
  rec.displayWaitMs = 100;
  pump.PostAt(pump.Now() + 10, [&] { intake.RunSettingsWork(load); });
  SendAt(pump.Now() + 20, 1,
         "2\xA4"
         "B");
  Send(1,
       "1\xA4"
       "A");
  EXPECT_EQ(rec.calls, (Calls{"mirror1=1", "mirror2=A", "ShowTwoRows(1,FF,A,FF)", "connect",
                              "greet", "mirror1=2", "mirror2=B", "ShowTwoRows(2,FF,B,FF)"}));
}

// Before the settings have been read nothing can be shown or opened: requests are kept, the
// drawer's until its kind is known, the newest rows until the display has been greeted.
TEST_F(RequestIntakeTest, RequestsBeforeTheSettingsAreReadAreKept) {
  RequestIntake starting{state, rec, rec, rec, pump, nullptr};
  state.displayActive = false;
  starting.HandleRequest({1, "old\xA4rows"});
  starting.HandleRequest({3, ""});
  starting.HandleRequest({1, "new\xA4rows"});
  EXPECT_TRUE(rec.calls.empty());
  starting.RunSettingsWork([&] {
    starting.SettingsRead();  // the fields are filled first
    state.displayActive = true;
    WaitWithMessages(pump, 100);
    rec.calls.push_back("greet");
  });
  EXPECT_EQ(rec.calls, (Calls{"OpenCashDrawer", "greet", "mirror1=new", "mirror2=rows",
                              "ShowTwoRows(new,FF,rows,FF)"}));
}

// At the program's end every drawer asked for opens; rows are no longer shown.
TEST_F(RequestIntakeTest, TheEndServesTheDrawersAskedForAndShowsNoMoreRows) {
  rec.drawerMs = 200;
  Send(3, "");
  Send(3, "");
  Send(1,
       "a\xA4"
       "b");
  rec.calls.clear();
  SendAt(pump.Now() + 50, 1,
         "c\xA4"
         "d");
  intake.FinishDrawers(5000);
  EXPECT_TRUE(intake.DrawersIdle());
  EXPECT_EQ(rec.drawerStarts, (std::vector<uint64_t>{0, 200}));
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(pump.Now(), 400u);
}

}  // namespace
}  // namespace kelvo
