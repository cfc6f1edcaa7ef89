#include "server/ProgramEnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/VendorFault.h"
#include "tests/support/DisplayDevices.h"
#include "tests/support/RecordingLog.h"

namespace kelvo {
namespace {

using Events = std::vector<std::string>;

// One list of what happens at the end: the drawer's openings, the display's calls that let go of
// it, the shell's steps and the log.
struct Rig : DisplayDevices, DisplayRouting, MirrorRows, CashDrawer {
  void ShowTwoRows(const std::string&, bool, bool, const std::string&, bool, bool) override {}
  void ShowLabelValueRows(const std::string&, const std::string&, const std::string&,
                          const std::string&) override {}
  void SetRow1Caption(const std::string&) override {}
  void SetRow2Caption(const std::string&) override {}
  void OpenCashDrawer(std::function<void()> done) override {
    events.push_back("drawer at " + std::to_string(pump.Now()));
    pump.PostAfter(200, std::move(done));
  }

  Events events;
  RecordingLog log;
  DisplayConnection connection{state, pump, opos, vfd, sharpFrames, log};
  RequestIntake intake{state, *this, *this, *this, pump, nullptr};
  ProgramEnd end{intake, connection, log, [this] { events.push_back("shell"); }};
};

TEST(ProgramEndTest, DrawersOpenThenTheDisplayIsLetGoOfThenTheShellGoesAndTheEndIsLogged) {
  Rig rig;
  ASSERT_TRUE(rig.connection.ConnectDisplay("Unit1"));
  rig.intake.SettingsRead();
  rig.intake.HandleRequest({3, ""});
  rig.intake.HandleRequest({3, ""});
  rig.opos.onCall = [&](const std::string& call) { rig.events.push_back(call); };
  rig.end.Run();
  EXPECT_EQ(rig.events, (Events{"drawer at 0", "drawer at 200", "DeviceEnabled=false", "Release",
                                "Close", "shell"}));
  EXPECT_FALSE(rig.opos.IsOpen());
  EXPECT_EQ(rig.log.events.back(), "Ended");
  EXPECT_TRUE(rig.end.Done());

  rig.end.Run();  // once only
  EXPECT_EQ(rig.events.size(), 6u);
}

TEST(ProgramEndTest, TheSerialDisplayIsClearedAndItsPortClosed) {
  Rig rig;
  ASSERT_TRUE(rig.connection.ConnectDisplay("Epson kompatibel comport 2"));
  const size_t before = rig.serial.Written().size();
  rig.end.Run();
  EXPECT_EQ(rig.serial.Written().substr(before), "\x0C");
  EXPECT_FALSE(rig.serial.IsOpen());
}

TEST(ProgramEndTest, AFaultWhileTheDisplayIsLetGoOfIsLoggedAndTheEndGoesOn) {
  Rig rig;
  ASSERT_TRUE(rig.connection.ConnectDisplay("Unit1"));
  rig.opos.script = [](const std::string& call) -> std::optional<int32_t> {
    if (call == "Release") throw VendorFault("Release", 0xC0000005, 0x10001000);
    return std::nullopt;
  };
  rig.end.Run();
  EXPECT_EQ(rig.events, Events{"shell"});
  ASSERT_GE(rig.log.events.size(), 2u);
  EXPECT_TRUE(rig.log.events[rig.log.events.size() - 2].starts_with(
      "The display was not let go of: Release avbr\xF6ts"));
  EXPECT_EQ(rig.log.events.back(), "Ended");
}

}  // namespace
}  // namespace kelvo
