#include "server/DisplayConnection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/KelvoError.h"
#include "platform/fake/FakeLineDisplay.h"
#include "platform/fake/FakeMessagePump.h"
#include "platform/fake/FakeSerialDevice.h"
#include "platform/fake/FakeTimerHost.h"

namespace kelvo {
namespace {

using Calls = std::vector<std::string>;

std::optional<int32_t> OpenFails(const std::string& call) {
  return call.rfind("Open(", 0) == 0 || call == "Close" ? std::optional<int32_t>(106)
                                                        : std::nullopt;
}

class DisplayConnectionTest : public ::testing::Test {
 protected:
  FakeMessagePump pump;
  FakeTimerHost timers{pump};
  FakeSerialDevice serial{pump};
  TKelvoVFD vfd{serial, pump, timers};
  FakeLineDisplay opos;
  std::vector<FakeLineDisplay*> sharpControls;
  bool sharpCreationFails = false;
  SharpFrames sharpFrames{[this]() -> std::unique_ptr<LineDisplayControl> {
    if (sharpCreationFails) throw KelvoError("class not registered");
    auto control = std::make_unique<FakeLineDisplay>();
    sharpControls.push_back(control.get());
    return control;
  }};
  ServerState state;
  DisplayConnection connection{state, pump, opos, vfd, sharpFrames};
};

TEST_F(DisplayConnectionTest, SerialIdentifiersGiveThePortNumber) {
  EXPECT_TRUE(connection.ConnectDisplay("Epson kompatibel comport 10"));
  EXPECT_EQ(serial.OpenedName(), "\\\\.\\COM10");
  EXPECT_TRUE(vfd.Connected());
  EXPECT_TRUE(opos.calls.empty());
  EXPECT_FALSE(state.SharpMode);
}

TEST_F(DisplayConnectionTest, SerialIdentifiersWithoutANumberFailWithoutOpeningAPort) {
  for (const char* identifier : {"EPSON COMPORT 2", "comport 3 extra", "Epson comport", "comport x",
                                 "Epson kompatibel Comport 1"}) {
    EXPECT_FALSE(connection.ConnectDisplay(identifier)) << identifier;
  }
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_TRUE(serial.Calls().empty());
  EXPECT_TRUE(opos.calls.empty());
}

TEST_F(DisplayConnectionTest, APortThatCannotBeOpenedFails) {
  serial.FailOpen(true);
  EXPECT_FALSE(connection.ConnectDisplay("Epson kompatibel comport 9"));
  EXPECT_FALSE(vfd.Connected());
}

TEST_F(DisplayConnectionTest, OposDeviceThatNeverOpensTriesTwentyTimesOverFourSeconds) {
  opos.script = OpenFails;
  int handled = 0;
  pump.PostAt(2000, [&] { ++handled; });
  EXPECT_FALSE(connection.ConnectDisplay("Unit1"));
  EXPECT_EQ(std::count(opos.calls.begin(), opos.calls.end(), "Open(Unit1)"), 20);
  EXPECT_EQ(pump.Now(), 4000u);
  EXPECT_EQ(handled, 1);
}

// "sharp" in any letters wins over "comport"; the device is opened under the unchanged text, on
// a new frame each time, and SharpMode stays on for good.
TEST_F(DisplayConnectionTest, SharpIdentifiersUseANewFrameEachTime) {
  EXPECT_TRUE(connection.ConnectDisplay("SHARP comport 1"));
  EXPECT_TRUE(state.SharpMode);
  ASSERT_EQ(sharpControls.size(), 1u);
  EXPECT_EQ(sharpControls[0]->calls.front(), "Open(SHARP comport 1)");
  EXPECT_FALSE(serial.IsOpen());

  sharpControls.clear();
  EXPECT_TRUE(connection.ConnectDisplay("UpV5500Sharp"));
  ASSERT_EQ(sharpControls.size(), 1u);
  EXPECT_EQ(sharpFrames.SharpFrame()->POS.get(), sharpControls[0]);

  EXPECT_TRUE(connection.ConnectDisplay("Unit1"));
  EXPECT_TRUE(state.SharpMode);
}

// The Sharp loop neither dispatches messages nor waits.
TEST_F(DisplayConnectionTest, TheSharpLoopDoesNotDispatch) {
  int handled = 0;
  pump.Post([&] { ++handled; });
  FakeLineDisplay* control = nullptr;
  SharpFrames failingFrames{[&]() -> std::unique_ptr<LineDisplayControl> {
    auto made = std::make_unique<FakeLineDisplay>();
    made->script = OpenFails;
    control = made.get();
    return made;
  }};
  DisplayConnection sharpConnection{state, pump, opos, vfd, failingFrames};
  EXPECT_FALSE(sharpConnection.ConnectDisplay("sharp"));
  EXPECT_EQ(std::count(control->calls.begin(), control->calls.end(), "Open(sharp)"), 20);
  EXPECT_EQ(pump.Now(), 0u);
  EXPECT_EQ(handled, 0);
}

TEST_F(DisplayConnectionTest, AFrameThatCannotBeMadeGivesFalseAndKeepsTheOldOne) {
  EXPECT_TRUE(connection.ConnectDisplay("sharp"));
  TSharpVFD* old = sharpFrames.SharpFrame();
  state.SharpMode = false;
  sharpCreationFails = true;
  EXPECT_FALSE(connection.ConnectDisplay("sharp"));
  EXPECT_TRUE(state.SharpMode);
  EXPECT_EQ(sharpFrames.SharpFrame(), old);
}

TEST_F(DisplayConnectionTest, ErrorsRaisedByAControlPropagate) {
  opos.script = [](const std::string& call) -> std::optional<int32_t> {
    if (call == "Open(Unit1)") throw KelvoError("Open: no service object");
    return std::nullopt;
  };
  EXPECT_THROW(connection.ConnectDisplay("Unit1"), KelvoError);
}

}  // namespace
}  // namespace kelvo
