#include "display/DisplayRouter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/serial/VirtualDisplay.h"
#include "platform/KelvoError.h"
#include "platform/VendorFault.h"
#include "server/RequestIntake.h"
#include "tests/support/DisplayDevices.h"
#include "tests/support/RecordingLog.h"

namespace kelvo {
namespace {

using Calls = std::vector<std::string>;

struct Mirror : MirrorRows, CashDrawer {
  std::string row1, row2;
  void SetRow1Caption(const std::string& text) override { row1 = text; }
  void SetRow2Caption(const std::string& text) override { row2 = text; }
  void OpenCashDrawer(std::function<void()> done) override { done(); }
};

class DisplayRouterTest : public ::testing::Test, protected DisplayDevices {
 protected:
  DisplayRouterTest() {
    state.displayActive = true;
    state.display = ServerState::Display::kOpos;
    intake.SettingsRead();
  }

  void ConnectSerial() {
    vfd.SetPortNumber(3);
    vfd.Connect();
    ASSERT_TRUE(vfd.Connected());
    state.display = ServerState::Display::kSerial;
  }
  // What the serial display shows after everything written so far.
  std::pair<std::string, std::string> SerialRows() {
    VirtualDisplay display;
    display.Feed(serial.Written());
    return {display.Row(1), display.Row(2)};
  }
  std::string SerialSince(size_t from) { return serial.Written().substr(from); }

  DisplayRouter router{state, pump, opos, vfd, sharpFrames};
  Mirror mirror;
  RequestIntake intake{state, router, mirror, mirror, pump, nullptr};
};

TEST_F(DisplayRouterTest, SerialTwoRowsAreWrittenByTheDisplayComponent) {
  ConnectSerial();
  const size_t start = serial.Written().size();
  router.ShowTwoRows("Kelvo", true, false, "Vovovozudar", false, false);
  EXPECT_EQ(SerialSince(start),
            "\x0C\x1B@\x0C\x1F$\x01\x01\x1F$\x08\x01Kelvo\x1F$\x01\x02Vovovozudar");
  EXPECT_EQ(SerialRows(),
            (std::pair<std::string, std::string>{"       Kelvo        ", "Vovovozudar         "}));
  EXPECT_TRUE(opos.calls.empty());
}

TEST_F(DisplayRouterTest, SerialLabelValueRowsAreComposedAndConverted) {
  ConnectSerial();
  intake.HandleRequest({2,
                        "Summa\xA4"
                        "123,50\xA4K\xF6p\xA4"
                        "200,00"});
  EXPECT_EQ(SerialRows(), (std::pair<std::string, std::string>{"Summa         123,50",
                                                               "K\xC3\xB6p           200,00"}));
  EXPECT_EQ(mirror.row1, "Summa 123,50");
  EXPECT_EQ(mirror.row2, "K\xF6p 200,00");
}

TEST_F(DisplayRouterTest, LabelValueRowShapes) {
  const struct {
    std::string label, value, row;
  } cases[] = {
      {"Summa", "123,50", "Summa         123,50"},
      {"En mycket l\xE5ng etikett", "5,00", "En mycket l\xE5ng  5,00"},
      {"Borta", std::string(19, '9'), " " + std::string(19, '9')},
      {"Borta", std::string(22, '8'), " " + std::string(22, '8')},
  };
  for (const auto& c : cases) {
    opos.calls.clear();
    router.ShowLabelValueRows(c.label, c.value, "", "");
    ASSERT_EQ(opos.calls.size(), 4u);
    const std::string converted = c.row == cases[1].row ? "En mycket l\x86ng  5,00" : c.row;
    EXPECT_EQ(opos.calls[3], "DisplayTextAt(0,0," + converted + ",0)") << c.label;
  }
}

// With both scrolling flags the serial display scrolls row 2: setting Row2Scrolling last clears
// Row1Scrolling.
TEST_F(DisplayRouterTest, BothScrollingFlagsScrollRow2OnTheSerialDisplay) {
  ConnectSerial();
  const size_t start = serial.Written().size();
  router.ShowTwoRows("Rad ett", false, true, "Rullar", false, true);
  EXPECT_EQ(SerialSince(start), "\x0C\x1B@\x0C\x1F$\x01\x01Rad ett\x1F\x03\x1F$\x01\x02");
  EXPECT_FALSE(vfd.Row1Scrolling());
  EXPECT_TRUE(vfd.Row2Scrolling());
  pump.RunFor(150 * 3);
  EXPECT_EQ(SerialSince(start).substr(SerialSince(start).size() - 3), "Rul");
}

TEST_F(DisplayRouterTest, RowsGoToTheDisplayInChargeAlone) {
  router.ShowLabelValueRows("a", "1", "b", "2");
  EXPECT_EQ(opos.calls.size(), 4u);

  state.display = ServerState::Display::kSharp;
  router.ShowLabelValueRows("a", "1", "b", "2");  // no Sharp frame yet: nothing, no crash
  EXPECT_EQ(opos.calls.size(), 4u);

  sharpFrames.Create();
  auto& newest = static_cast<FakeLineDisplay&>(*sharpFrames.Create().control);
  router.ShowLabelValueRows("a", "1", "b", "2");
  EXPECT_EQ(newest.calls.size(), 4u);
  EXPECT_EQ(opos.calls.size(), 4u);

  ConnectSerial();
  newest.calls.clear();
  router.ShowTwoRows("x", false, false, "y", false, false);
  EXPECT_TRUE(newest.calls.empty());
  EXPECT_EQ(opos.calls.size(), 4u);

  // None in charge (a failed connection), or a serial display whose port is open but not in
  // charge: nothing is written anywhere.
  state.display = ServerState::Display::kNone;
  const size_t written = serial.Written().size();
  router.ShowTwoRows("x", false, false, "y", false, false);
  EXPECT_EQ(serial.Written().size(), written);
  EXPECT_EQ(opos.calls.size(), 4u);
}

// A fault inside the control's code is no ordinary error of the control: the blanking does not
// swallow it, it is logged and ends the request, and the faulted control is not called again until
// it is connected anew (its next Open).
TEST_F(DisplayRouterTest, AFaultedControlIsLoggedOnceAndNotCalledAgainUntilOpenedAnew) {
  RecordingLog log;
  DisplayRouter logged{state, pump, opos, vfd, sharpFrames, log};
  opos.script = [](const std::string& call) -> std::optional<int32_t> {
    if (call.starts_with("DisplayText(")) throw VendorFault("DisplayText", 0xC0000005, 0x10001000);
    return std::nullopt;
  };
  EXPECT_THROW(logged.ShowTwoRows("a", false, false, "b", false, false), VendorFault);
  EXPECT_EQ(opos.calls, (Calls{"ClearText", "DisplayText(                                  ,0)"}));
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_TRUE(log.events[0].starts_with("Display control faulted: DisplayText avbr\xF6ts"))
      << log.events[0];

  opos.calls.clear();
  EXPECT_NO_THROW(logged.ShowTwoRows("c", false, false, "d", false, false));
  EXPECT_NO_THROW(logged.ShowLabelValueRows("e", "1", "f", "2"));
  EXPECT_TRUE(opos.calls.empty());
  EXPECT_EQ(log.events.size(), 1u);

  opos.script = nullptr;
  opos.Open("Unit1");
  opos.calls.clear();
  logged.ShowLabelValueRows("e", "1", "f", "2");
  EXPECT_EQ(opos.calls.size(), 4u);
}

// In label/value rows only DestroyWindow is guarded: an error of the clearing ends the operation
// and reaches the caller, with nothing written.
TEST_F(DisplayRouterTest, AnErrorClearingForLabelValueRowsReachesTheCaller) {
  opos.script = [](const std::string& call) -> std::optional<int32_t> {
    if (call == "ClearText") throw KelvoError("device gone");
    return std::nullopt;
  };
  EXPECT_THROW(router.ShowLabelValueRows("Summa", "1,00", "Kontant", "2,00"), KelvoError);
  EXPECT_EQ(opos.calls, (Calls{"DestroyWindow", "ClearText"}));
}

// A request that arrives during the 100 ms wait waits for the first request to end and is shown
// then: the display and the mirror end on the newest rows.
TEST_F(DisplayRouterTest, ARequestDuringTheOposWaitIsShownAfterTheFirstAndTheDisplayEndsOnIt) {
  pump.PostAt(40, [&] { intake.HandleRequest({1, "Andra\xA4raden"}); });
  intake.HandleRequest({1, "F\xF6rsta\xA4raden"});
  Calls written;
  for (const std::string& call : opos.calls) {
    if (call.rfind("DisplayTextAt(0,0,", 0) == 0 && call.find("  ") == std::string::npos) {
      written.push_back(call);
    }
  }
  EXPECT_EQ(written, (Calls{"DisplayTextAt(0,0,F\x94rsta,0)", "DisplayTextAt(0,0,Andra,0)"}));
  EXPECT_EQ(opos.calls.back(), "DisplayTextAt(1,0,raden,0)");
  EXPECT_EQ(mirror.row1, "Andra");
  EXPECT_EQ(pump.Now(), 200u);  // the second request's own wait ran from 100 to 200
}

}  // namespace
}  // namespace kelvo
