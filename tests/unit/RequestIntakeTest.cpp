#include "server/RequestIntake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DisplayThreadDevices.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/FakeProcessInfo.h"
#include "tests/support/MemoryProfileStore.h"

namespace kelvo {
namespace {

using Calls = std::vector<std::string>;

// The mirror and the drawer, recorded in one list with the window's time.
struct Recorder : MirrorRows, CashDrawer {
  explicit Recorder(FakeMessagePump& p) : pump(p) {}

  FakeMessagePump& pump;
  Calls calls;

  void ShowRows(const TwoRows& rows) override {
    calls.push_back("mirror " + MirrorCaption(rows.layout, rows.row1) + "|" +
                    MirrorCaption(rows.layout, rows.row2));
  }
  void OpenCashDrawer() override { calls.push_back("drawer at " + std::to_string(pump.Now())); }
  void SettingsRead() override {}
  void End(std::function<void()> ended) override { ended(); }
};

// The cash register's requests on the window's thread, with the display thread on fakes (an OPOS
// display, connected) behind the display queue.
class RequestIntakeTest : public ::testing::Test, protected DisplayThreadDevices {
 protected:
  RequestIntakeTest() {
    store.WriteString("C:\\Pos\\KELVOVFD.INI", "LCD", "ID", "Kelvo OPOS");
    queue.LoadSettings();
    pump.RunFor(0);  // the display thread connects and greets at once
    rec.calls.clear();
    opos->calls.clear();
  }
  void Send(uint32_t code, const std::string& text,
            TillStatus::RequestSource source = TillStatus::RequestSource::kRegister) {
    intake.HandleRequest({code, text}, source);
  }
  void SendAt(uint64_t atMs, uint32_t code, const std::string& text) {
    pump.PostAt(atMs, [this, code, text] { Send(code, text); });
  }
  // The rows the OPOS control was given, as "row 1|row 2", blanking left out.
  Calls DisplayRows() const {
    Calls rows;
    std::string top;
    for (const std::string& call : opos->calls) {
      if (!call.starts_with("DisplayTextAt(") || call.find("   ") != std::string::npos) continue;
      const size_t text = call.find(',', 16) + 1;
      const std::string row = call.substr(text, call.rfind(',') - text);
      if (call.starts_with("DisplayTextAt(0,")) {
        top = row;
      } else {
        rows.push_back(top + "|" + row);
      }
    }
    return rows;
  }

  MemoryProfileStore store;
  FakeProcessInfo process;
  SettingsFields fields;
  ServerState state;
  Configuration configuration{store, process, fields, state};
  FakeDialogs dialogs;
  Recorder rec{pump};
  DisplayQueue queue{display, configuration, rec, state, dialogs, log, windowTimers};
  StatusBoard status{"1.0"};
  RequestIntake intake{state, queue, rec, status};
};

TEST_F(RequestIntakeTest, TwoRowsGoToTheMirrorAtOnceAndToTheDisplayWithTheCentring) {
  state.centreRow1 = true;
  Send(1, "Hej\xA4V\xE4lkommen");
  EXPECT_EQ(rec.calls, Calls{"mirror Hej|V\xE4lkommen"});
  EXPECT_TRUE(opos->calls.empty()) << "the display thread has not got to it yet";
  pump.RunFor(0);
  const Calls calls = opos->calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "DisplayTextAt(0,8,Hej,0)"), calls.end());
  EXPECT_EQ(calls.back(), "DisplayTextAt(1,0,V\x84lkommen,0)");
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
  pump.RunFor(1000);
  EXPECT_EQ(rec.calls, (Calls{"drawer at 0"}));
  EXPECT_TRUE(opos->calls.empty());
}

TEST_F(RequestIntakeTest, DrawerOpensOnceAndOtherCodesDoNothing) {
  Send(3,
       "a\xA4"
       "b");
  for (uint32_t code : {0u, 4u, 5u, 0xFFFFFFFFu})
    Send(code,
         "a\xA4"
         "b");
  pump.RunFor(1000);
  EXPECT_EQ(rec.calls, (Calls{"drawer at 0"}));
  EXPECT_TRUE(opos->calls.empty());
}

// Every request counts, whatever it asks, by where it came from, and the count is their sum.
TEST_F(RequestIntakeTest, EveryRequestIsCountedByItsSource) {
  using enum TillStatus::RequestSource;
  Send(1,
       "a\xA4"
       "b",
       kRegister);
  Send(3, "", kApi);
  Send(7, "", kRegister);
  Send(2,
       "a\xA4"
       "b",
       kApi);
  Send(1,
       "a\xA4"
       "b",
       kApi);
  const TillStatus::Requests requests = status.Status().requests;
  EXPECT_EQ(requests.fromRegister, 2u);
  EXPECT_EQ(requests.fromApi, 3u);
  EXPECT_EQ(requests.count, 5u);
}

// A burst while the display works (each piece takes 100 ms of the window's time) ends on its
// newest rows on the display and the mirror; the drawer request in it opens at once.
TEST_F(RequestIntakeTest, ABurstWhileTheDisplayWorksEndsOnTheNewestAndTheDrawerDoesNotWait) {
  work.thread.jobMs = 100;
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
  EXPECT_EQ(rec.calls, (Calls{"mirror 1|A", "mirror 2|B", "drawer at 30", "mirror 3|C"}));
  EXPECT_EQ(DisplayRows(), (Calls{"1|A", "3|C"}));
}

// A display that never answers (its thread stuck in a call): the mirror still follows every
// request and every drawer request opens at once.
TEST_F(RequestIntakeTest, ADisplayThatNeverAnswersHoldsNoOtherRequest) {
  work.thread.held = true;
  Send(1, "Fastnar\xA4nu");
  for (int i = 1; i <= 3; ++i) {
    SendAt(pump.Now() + 10, 3, "");
    SendAt(pump.Now() + 20, 2, "Summa\xA4" + std::to_string(i) + ",00\xA4Tack\xA4");
    pump.RunFor(100);
  }
  EXPECT_EQ(rec.calls,
            (Calls{"mirror Fastnar|nu", "drawer at 10", "mirror Summa 1,00|Tack ", "drawer at 110",
                   "mirror Summa 2,00|Tack ", "drawer at 210", "mirror Summa 3,00|Tack "}));
  EXPECT_EQ(work.thread.Waiting(), 1u) << "only the stuck piece is out; the rows wait for it";
}

}  // namespace
}  // namespace kelvo
