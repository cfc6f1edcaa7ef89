/*
 * Unit tests that drive a SerialPort against fakes for its device, message pump and timers, so
 * that every device call, every write and the virtual clock can be checked without hardware. Each
 * test builds a Rig or the same three fakes and then works the port through its public setters and
 * operations. The tests cover the stored properties first, then the order of device calls in
 * Connect and the cleanup when Connect fails. After that come writes that wait on the output queue
 * or stall, and last the timer-driven input poll with its packet framing and time-outs. Two suites
 * repeat their cases from a start tick near the 32-bit wrap, to show the tick arithmetic still
 * holds there.
 */
#include "display/serial/SerialPort.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/FakeMessagePump.h"
#include "tests/support/FakeSerialDevice.h"
#include "tests/support/FakeTimerHost.h"

namespace kelvo {
namespace {

using Calls = std::vector<std::string>;

// One port on a fake device, with virtual time starting at startTick.
struct Rig {
  // The pump holds the virtual clock, and startTick lets a test begin just before the 32-bit tick
  // count wraps.
  explicit Rig(uint32_t startTick = 0) : pump(startTick) {}

  // Records what the receive events deliver, with the virtual time of delivery.
  void Listen() {
    // One lambda serves both the raw-data and the packet events, so deliveries of either kind land
    // in one list in the order they were made.
    const ReceiveDataHandler record = [this](SerialPort& sender, const uint8_t* data,
                                             uint32_t size) {
      // Every delivery must name this rig's port as its sender.
      EXPECT_EQ(&sender, &port);
      // The bytes are copied into a string, so the record does not depend on the port's buffer
      // after the call; the time stamp is the pump's virtual now.
      received.emplace_back(pump.Now(), std::string(reinterpret_cast<const char*>(data), size));
    };
    // Setting a handler while connected starts the poll timer, as
    // ThePollRunsOnlyWhileSomeoneListens checks.
    port.SetOnReceiveData(record);
    port.SetOnReceivePacket(record);
  }

  // Members are built in declaration order: the pump comes first because the other three take it,
  // and the port comes last because it takes the device, the pump and the timers. Destruction runs
  // the other way, so the port goes first.
  FakeMessagePump pump;
  FakeTimerHost timers{pump};
  FakeSerialDevice device{pump};
  SerialPort port{device, pump, timers};
  // Pairs of virtual delivery time and delivered bytes, in the order the handler was called.
  std::vector<std::pair<uint64_t, std::string>> received;
};

// The line settings that Connect writes for a port left at its defaults. The xonLim and xoffLim of
// 512 are a quarter of the default 2048-byte input queue, which matches the "input queue" case
// below, where 1000 gives 250.
SerialDevice::LineSettings DefaultLine() {
  SerialDevice::LineSettings line;
  line.baudRate = 9600;
  line.binary = true;
  line.dtrControl = SerialDevice::DtrControl::kEnable;
  line.rtsControl = SerialDevice::RtsControl::kEnable;
  line.xonLim = 512;
  line.xoffLim = 512;
  line.byteSize = 8;
  line.xonChar = 0x11;
  line.xoffChar = 0x13;
  return line;
}

// --- Properties ---

TEST(SerialPortProperties, PortNumberSetsTheDeviceNameAndANameMakesThePortCustom) {
  // A new port starts on COM2.
  Rig rig;
  EXPECT_EQ(rig.port.Port(), ComPort::kCom2);
  EXPECT_EQ(rig.port.PortName(), "\\\\.\\COM2");
  // Each numbered port from 1 to 16 maps to its COM name with the device-namespace prefix.
  for (int n = 1; n <= 16; ++n) {
    rig.port.SetPort(static_cast<ComPort>(n));
    EXPECT_EQ(rig.port.PortName(), "\\\\.\\COM" + std::to_string(n));
  }
  rig.port.SetPort(ComPort::kCom12);
  // Switching to kCustom keeps the name of the port chosen before, so COM12 remains.
  rig.port.SetPort(ComPort::kCustom);
  EXPECT_EQ(rig.port.Port(), ComPort::kCustom);
  EXPECT_EQ(rig.port.PortName(), "\\\\.\\COM12");

  rig.port.SetPort(ComPort::kCom3);
  // Setting a name directly makes the port custom, even when the name matches the numbered port
  // already chosen.
  rig.port.SetPortName("\\\\.\\COM3");
  EXPECT_EQ(rig.port.Port(), ComPort::kCustom);
  EXPECT_EQ(rig.port.PortName(), "\\\\.\\COM3");
}

// Each named rate maps to its bits per second, both through the port and through the free RateOf,
// which gives 0 for kCustom.
TEST(SerialPortProperties, RateTable) {
  const std::pair<BaudRate, uint32_t> table[] = {
      {BaudRate::k110, 110},       {BaudRate::k300, 300},       {BaudRate::k600, 600},
      {BaudRate::k1200, 1200},     {BaudRate::k2400, 2400},     {BaudRate::k4800, 4800},
      {BaudRate::k9600, 9600},     {BaudRate::k14400, 14400},   {BaudRate::k19200, 19200},
      {BaudRate::k38400, 38400},   {BaudRate::k56000, 56000},   {BaudRate::k57600, 57600},
      {BaudRate::k115200, 115200}, {BaudRate::k128000, 128000}, {BaudRate::k256000, 256000},
  };
  Rig rig;
  for (auto [rate, bits] : table) {
    rig.port.SetBaudRate(rate);
    EXPECT_EQ(rig.port.BitsPerSecond(), bits) << static_cast<int>(rate);
    EXPECT_EQ(RateOf(rate), bits);
  }
  EXPECT_EQ(RateOf(BaudRate::kCustom), 0u);

  rig.port.SetBaudRate(BaudRate::k19200);
  // Choosing kCustom after a named rate keeps that rate's bits per second.
  rig.port.SetBaudRate(BaudRate::kCustom);
  EXPECT_EQ(rig.port.BitsPerSecond(), 19200u);
  // Any rate given in bits per second is custom, even one the table has.
  for (uint32_t bits : {250000u, 9600u}) {
    rig.port.SetBaudRate(BaudRate::k19200);
    rig.port.SetBitsPerSecond(bits);
    EXPECT_EQ(rig.port.BaudRate(), BaudRate::kCustom);
    EXPECT_EQ(rig.port.BitsPerSecond(), bits);
  }
}

TEST(SerialPortProperties, QueueSizesAreClamped) {
  // Queue sizes are clamped into 128..8192, and even the largest uint32_t is stored as 8192.
  const std::pair<uint32_t, uint32_t> table[] = {
      {0, 128}, {100, 128}, {128, 128}, {129, 129}, {8192, 8192}, {10000, 8192}, {0xFFFFFFFF, 8192},
  };
  Rig rig;
  for (auto [asked, stored] : table) {
    rig.port.SetInQueueSize(asked);
    rig.port.SetOutQueueSize(asked);
    EXPECT_EQ(rig.port.InQueueSize(), stored) << asked;
    EXPECT_EQ(rig.port.OutQueueSize(), stored) << asked;
  }
}

TEST(SerialPortProperties, PacketSizeAndInQueueSizeKeepAPacketInTheBuffer) {
  struct Case {
    int16_t asked;
    int16_t packetSize;
    uint32_t inQueueSize;
  };
  // A packet size above 8192 is cut to 8192, and zero or below turns packets off, stored as -1. A
  // packet larger than the default 2048-byte input queue raises that queue to match, so 4096 gives
  // a 4096-byte queue.
  const Case table[] = {
      {16, 16, 2048},      {2048, 2048, 2048}, {4096, 4096, 4096}, {8192, 8192, 8192},
      {10000, 8192, 8192}, {0, -1, 2048},      {-5, -1, 2048},
  };
  for (const Case& c : table) {
    Rig rig;
    rig.port.SetPacketSize(c.asked);
    EXPECT_EQ(rig.port.PacketSize(), c.packetSize) << c.asked;
    EXPECT_EQ(rig.port.InQueueSize(), c.inQueueSize) << c.asked;
  }
  // A smaller queue than the packet is raised to the packet.
  Rig rig;
  rig.port.SetPacketSize(1000);
  rig.port.SetInQueueSize(200);
  EXPECT_EQ(rig.port.InQueueSize(), 1000u);
  // With packets off, a queue of 200 is kept as asked.
  rig.port.SetPacketSize(-1);
  rig.port.SetInQueueSize(200);
  EXPECT_EQ(rig.port.InQueueSize(), 200u);
}

TEST(SerialPortProperties, PollIntervalAndPacketTimeout) {
  // Intervals under 5 ms are raised to 5, and anything above is kept.
  const std::pair<uint16_t, uint16_t> intervals[] = {
      {0, 5}, {4, 5}, {5, 5}, {50, 50}, {65535, 65535}};
  for (auto [asked, stored] : intervals) {
    Rig rig;
    rig.port.SetPollInterval(asked);
    EXPECT_EQ(rig.port.PollInterval(), stored) << asked;
  }

  // With the default poll of 50 ms, a time-out shorter than one poll becomes 50 + 40 %.
  const std::pair<int32_t, int32_t> timeouts[] = {{30, 70}, {49, 70}, {1, 70}, {50, 50},
                                                  {60, 60}, {0, -1},  {-5, -1}};
  // Zero or a negative value turns the time-out off, stored as -1. Values of one poll (50) or more
  // are kept as asked; anything shorter becomes 50 * 1.4 = 70.
  for (auto [asked, stored] : timeouts) {
    Rig rig;
    rig.port.SetPacketTimeout(asked);
    EXPECT_EQ(rig.port.PacketTimeout(), stored) << asked;
  }

  // A slower poll applies the rule again to the stored time-out.
  const std::pair<int32_t, int32_t> afterSlowerPoll[] = {{60, 140}, {150, 150}, {0, -1}};
  // After the poll becomes 100 ms, a stored 60 is shorter than one poll and becomes 100 * 1.4 =
  // 140. A stored 150 already covers a poll and stays, and -1 stays off.
  for (auto [asked, stored] : afterSlowerPoll) {
    Rig rig;
    rig.port.SetPacketTimeout(asked);
    rig.port.SetPollInterval(100);
    EXPECT_EQ(rig.port.PacketTimeout(), stored) << asked;
  }
}

// --- Connect, settings, Disconnect ---

TEST(SerialPortConnect, OpensWritesTheSettingsAndStartsThePoll) {
  Rig rig;
  rig.Listen();
  rig.port.SetPort(ComPort::kCom7);
  ASSERT_TRUE(rig.port.Connect());
  EXPECT_TRUE(rig.port.Connected());
  // Connect opens the device, writes the line settings, empties both driver queues, sets 2048-byte
  // queues and writes the time-outs, in that order.
  EXPECT_EQ(rig.device.Calls(), (Calls{"Open \\\\.\\COM7", "SetLineSettings", "Purge in out",
                                       "SetQueueSizes 2048 2048", "SetTimeouts"}));
  ASSERT_EQ(rig.device.LineSettingsWritten().size(), 1u);
  EXPECT_EQ(rig.device.LineSettingsWritten()[0], DefaultLine());
  EXPECT_EQ(rig.device.LastTimeouts(), (SerialDevice::Timeouts{1, 0, 1, 0, 10}));
  // One poll timer runs because Listen set handlers before Connect.
  EXPECT_EQ(rig.timers.RunningCount(), 1);

  // Already open: nothing is written again.
  EXPECT_TRUE(rig.port.Connect());
  EXPECT_EQ(rig.device.Calls().size(), 5u);
  EXPECT_EQ(rig.timers.RunningCount(), 1);
}

// Each case makes one device step fail and expects exactly the calls up to that step. Every
// failure after Open closes the device again, and no poll timer is left running.
TEST(SerialPortConnect, AFailedConnectLeavesThePortClosedAndNothingPolling) {
  struct Case {
    const char* name;
    // A pointer to one of the fake's fail switches, called through .* below.
    void (FakeSerialDevice::*fail)(bool);
    Calls calls;
  };
  const Case table[] = {
      {"open", &FakeSerialDevice::FailOpen, {"Open \\\\.\\COM2"}},
      {"settings",
       &FakeSerialDevice::FailLineSettings,
       {"Open \\\\.\\COM2", "SetLineSettings", "Close"}},
      {"purge",
       &FakeSerialDevice::FailPurge,
       {"Open \\\\.\\COM2", "SetLineSettings", "Purge in out", "Close"}},
      {"queues",
       &FakeSerialDevice::FailQueueSizes,
       {"Open \\\\.\\COM2", "SetLineSettings", "Purge in out", "SetQueueSizes 2048 2048", "Close"}},
  };
  for (const Case& c : table) {
    Rig rig;
    (rig.device.*c.fail)(true);
    EXPECT_FALSE(rig.port.Connect()) << c.name;
    EXPECT_FALSE(rig.port.Connected()) << c.name;
    EXPECT_FALSE(rig.device.IsOpen()) << c.name;
    EXPECT_EQ(rig.device.Calls(), c.calls) << c.name;
    EXPECT_EQ(rig.timers.RunningCount(), 0) << c.name;
  }
}

// Each case changes some properties from their defaults and patches the expected settings to
// match; the settings compared are the last ones written.
TEST(SerialPortConnect, LineSettingsFollowTheProperties) {
  using Line = SerialDevice::LineSettings;
  struct Case {
    const char* name;
    void (*setUp)(SerialPort&);
    void (*expect)(Line&);
  };
  const Case table[] = {
      {"no flow", [](SerialPort& p) { p.SetHardwareFlow(HardwareFlow::kNone); },
       [](Line& l) { l.rtsControl = SerialDevice::RtsControl::kDisable; }},
      {"rts/cts", [](SerialPort& p) { p.SetHardwareFlow(HardwareFlow::kRtsCts); },
       [](Line& l) {
         // With RTS/CTS, RTS goes to handshake mode and output waits on CTS.
         l.rtsControl = SerialDevice::RtsControl::kHandshake;
         l.outxCtsFlow = true;
       }},
      {"xon/xoff", [](SerialPort& p) { p.SetSoftwareFlow(SoftwareFlow::kXonXoff); },
       [](Line& l) { l.outX = l.inX = true; }},
      {"no dtr", [](SerialPort& p) { p.SetDtrOnOpen(false); },
       [](Line& l) { l.dtrControl = SerialDevice::DtrControl::kDisable; }},
      {"7E2",
       [](SerialPort& p) {
         p.SetDataBits(DataBits::k7);
         p.SetParity(Parity::kEven);
         p.SetStopBits(StopBits::kTwo);
       },
       [](Line& l) {
         l.byteSize = 7;
         l.parity = 2;  // generated only: the parity check stays off
         l.stopBits = 2;
       }},
      {"5 bits, 1.5 stop, space",
       [](SerialPort& p) {
         p.SetDataBits(DataBits::k5);
         p.SetParity(Parity::kSpace);
         p.SetStopBits(StopBits::kOneAndHalf);
       },
       [](Line& l) {
         l.byteSize = 5;
         l.parity = 4;
         l.stopBits = 1;
       }},
      {"custom rate", [](SerialPort& p) { p.SetBitsPerSecond(250000); },
       [](Line& l) { l.baudRate = 250000; }},
      {"input queue", [](SerialPort& p) { p.SetInQueueSize(1000); },
       [](Line& l) { l.xonLim = l.xoffLim = 250; }},
  };
  for (const Case& c : table) {
    Rig rig;
    c.setUp(rig.port);
    ASSERT_TRUE(rig.port.Connect()) << c.name;
    Line expected = DefaultLine();
    c.expect(expected);
    ASSERT_FALSE(rig.device.LineSettingsWritten().empty());
    EXPECT_EQ(rig.device.LineSettingsWritten().back(), expected) << c.name;
  }
}

// Each line setting changed while open is written at once. It is followed by a purge of both
// queues and a rewrite of the queue sizes, so input not yet read and output still queued are lost.
TEST(SerialPortConnect, LineSettingsChangedWhileOpenAreWrittenAtOnceAndEmptyTheQueues) {
  const std::pair<const char*, void (*)(SerialPort&)> setters[] = {
      {"BaudRate", [](SerialPort& p) { p.SetBaudRate(BaudRate::k19200); }},
      {"BitsPerSecond", [](SerialPort& p) { p.SetBitsPerSecond(4000); }},
      {"DataBits", [](SerialPort& p) { p.SetDataBits(DataBits::k7); }},
      {"StopBits", [](SerialPort& p) { p.SetStopBits(StopBits::kTwo); }},
      {"Parity", [](SerialPort& p) { p.SetParity(Parity::kOdd); }},
      {"HardwareFlow", [](SerialPort& p) { p.SetHardwareFlow(HardwareFlow::kNone); }},
      {"SoftwareFlow", [](SerialPort& p) { p.SetSoftwareFlow(SoftwareFlow::kXonXoff); }},
  };
  for (auto [name, set] : setters) {
    Rig rig;
    ASSERT_TRUE(rig.port.Connect());
    // Unread input and 100 queued output bytes show what the purge empties.
    rig.device.Receive("unread");
    rig.device.SetOutQueued(100);
    const size_t before = rig.device.Calls().size();
    set(rig.port);
    Calls added(rig.device.Calls().begin() + before, rig.device.Calls().end());
    EXPECT_EQ(added, (Calls{"SetLineSettings", "Purge in out", "SetQueueSizes 2048 2048"})) << name;
    EXPECT_EQ(rig.device.InputWaiting(), 0u) << name;
    // Room is the full 2048 bytes again once the 100 queued bytes are purged.
    EXPECT_EQ(rig.port.OutQueueRoom(), 2048) << name;

    // Closed, the same setter only stores.
    Rig closed;
    set(closed.port);
    EXPECT_TRUE(closed.device.Calls().empty()) << name;
  }
}

// While open, the port number, the name and the queue sizes keep their values, and nothing reaches
// the device.
TEST(SerialPortConnect, WhileOpenPortNameAndQueueSizesRefuseChanges) {
  Rig rig;
  ASSERT_TRUE(rig.port.Connect());
  const size_t calls = rig.device.Calls().size();
  rig.port.SetPort(ComPort::kCom5);
  rig.port.SetPortName("\\\\.\\COM9");
  rig.port.SetInQueueSize(4096);
  rig.port.SetOutQueueSize(4096);
  rig.port.SetDtrOnOpen(false);  // stored only, written with the next settings
  EXPECT_EQ(rig.port.Port(), ComPort::kCom2);
  EXPECT_EQ(rig.port.PortName(), "\\\\.\\COM2");
  EXPECT_EQ(rig.port.InQueueSize(), 2048u);
  EXPECT_EQ(rig.port.OutQueueSize(), 2048u);
  EXPECT_EQ(rig.device.Calls().size(), calls);

  // ApplySettings writes the stored settings again, which picks up the DTR change made while open.
  ASSERT_TRUE(rig.port.ApplySettings());
  EXPECT_EQ(rig.device.LineSettingsWritten().back().dtrControl, SerialDevice::DtrControl::kDisable);
}

TEST(SerialPortConnect, DisconnectClosesWithoutPurgingAndStopsThePoll) {
  Rig rig;
  rig.Listen();
  ASSERT_TRUE(rig.port.Connect());
  rig.port.Disconnect();
  EXPECT_FALSE(rig.port.Connected());
  EXPECT_EQ(rig.device.Calls().back(), "Close");
  EXPECT_EQ(rig.device.Calls().size(), 6u);  // the five of Connect, then Close
  EXPECT_EQ(rig.timers.RunningCount(), 0);
  // A second Disconnect makes no device call.
  rig.port.Disconnect();
  EXPECT_EQ(rig.device.Calls().size(), 6u);

  // Closed, every operation refuses quietly.
  EXPECT_FALSE(rig.port.ApplySettings());
  EXPECT_FALSE(rig.port.PurgeQueues(true, true));
  // A closed port reports 0xFFFF bytes of room and no modem lines.
  EXPECT_EQ(rig.port.OutQueueRoom(), 0xFFFF);
  EXPECT_EQ(rig.port.ModemLines(), 0);

  // Reconnects on the same device.
  EXPECT_TRUE(rig.port.Connect());
  EXPECT_EQ(rig.timers.RunningCount(), 1);
}

// Leaving the scope destroys the port, which closes the device and stops its poll. The device and
// the timers outlive the port here, as the declaration order of Rig also ensures.
TEST(SerialPortConnect, DestructionDisconnects) {
  FakeMessagePump pump;
  FakeTimerHost timers(pump);
  FakeSerialDevice device(pump);
  {
    SerialPort port(device, pump, timers);
    ASSERT_TRUE(port.Connect());
  }
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(timers.RunningCount(), 0);
}

// Each flag picks one queue, and the result follows whether the device's purge succeeded.
TEST(SerialPortConnect, PurgeQueuesChoosesTheQueues) {
  Rig rig;
  ASSERT_TRUE(rig.port.Connect());
  EXPECT_TRUE(rig.port.PurgeQueues(true, false));
  EXPECT_EQ(rig.device.Calls().back(), "Purge in");
  EXPECT_TRUE(rig.port.PurgeQueues(false, true));
  EXPECT_EQ(rig.device.Calls().back(), "Purge out");
  rig.device.FailPurge(true);
  EXPECT_FALSE(rig.port.PurgeQueues(true, true));
}

TEST(SerialPortConnect, OutQueueRoomAndModemLines) {
  Rig rig;
  ASSERT_TRUE(rig.port.Connect());
  // Room is the 2048-byte output queue less what is queued, so 2048 - 100 = 1948.
  EXPECT_EQ(rig.port.OutQueueRoom(), 2048);
  rig.device.SetOutQueued(100);
  EXPECT_EQ(rig.port.OutQueueRoom(), 1948);

  using Modem = SerialDevice::ModemStatus;
  // Each modem line maps to its own bit, and all four together give 0x0F.
  const std::pair<Modem, uint8_t> lines[] = {
      {Modem{}, 0},
      {Modem{.cts = true}, kModemCts},
      {Modem{.dsr = true}, kModemDsr},
      {Modem{.ring = true}, kModemRing},
      {Modem{.rlsd = true}, kModemRlsd},
      {Modem{true, true, true, true}, 0x0F},
  };
  for (auto [status, bits] : lines) {
    rig.device.SetModemStatus(status);
    EXPECT_EQ(rig.port.ModemLines(), bits);
  }
  // A failed status query reads as no lines on.
  rig.device.FailModemStatus(true);
  EXPECT_EQ(rig.port.ModemLines(), 0);
}

// --- Writes ---

TEST(SerialPortWrite, WritesAsTheOutputQueueMakesRoom) {
  Rig rig;
  ASSERT_TRUE(rig.port.Connect());
  EXPECT_TRUE(rig.port.WriteText("Kelvo"));
  EXPECT_TRUE(rig.port.WriteByte(0x1B));
  EXPECT_EQ(rig.device.Written(), "Kelvo\x1B");
  // Writes that find room to spare cost no virtual time.
  EXPECT_EQ(rig.pump.Now(), 0u);

  // Only 100 bytes of room are left, so the 250-byte block goes out in pieces.
  rig.device.SetOutQueued(2048 - 100);
  const std::string block(250, 'x');
  EXPECT_EQ(rig.port.WriteData(block.data(), 250), 250u);
  // The text and the byte give requests of 5 and 1. The block goes as 100 + 100 + 50 = 250, with
  // the first request capped by the 100 bytes of room.
  EXPECT_EQ(rig.device.WriteRequests(), (std::vector<uint32_t>{5, 1, 100, 100, 50}));
}

TEST(SerialPortWrite, ClosedPortWritesNothing) {
  Rig rig;
  EXPECT_EQ(rig.port.WriteData("ab", 2), 0u);
  EXPECT_EQ(rig.port.WriteTimed("ab", 2, 100), 0u);
  EXPECT_FALSE(rig.port.WriteByte('a'));
  EXPECT_FALSE(rig.port.WriteText("a"));
  // Empty text succeeds on a closed port because there is nothing to send.
  EXPECT_TRUE(rig.port.WriteText(""));
  EXPECT_TRUE(rig.device.WriteRequests().empty());
}

// Virtual time near the wrap of the 32-bit tick count changes nothing.
class SerialPortStall : public ::testing::TestWithParam<uint32_t> {};

// Each case stalls the fake in its own way. The call returns how many bytes were accepted before
// the stall ended the write.
TEST_P(SerialPortStall, AStalledWriteEndsOnceItsTimeOutPassesWithoutProgress) {
  struct Case {
    const char* name;
    void (*script)(FakeSerialDevice&);
    uint32_t timeoutMs;
    std::string written;
  };
  const Case table[] = {
      {"stalled from the start", [](FakeSerialDevice& d) { d.StallWrites(); }, 500, ""},
      {"stalled after two bytes", [](FakeSerialDevice& d) { d.StallWrites(2); }, 500, "ab"},
      {"short time-out", [](FakeSerialDevice& d) { d.StallWrites(); }, 100, ""},
      {"full output queue", [](FakeSerialDevice& d) { d.SetOutQueued(2048); }, 500, ""},
      {"too slow a line", [](FakeSerialDevice& d) { d.SetWritePace(1, 600); }, 500, "a"},
  };
  for (const Case& c : table) {
    Rig rig(GetParam());
    ASSERT_TRUE(rig.port.Connect());
    c.script(rig.device);
    EXPECT_EQ(rig.port.WriteTimed("abcdef", 6, c.timeoutMs), c.written.size()) << c.name;
    EXPECT_EQ(rig.device.Written(), c.written) << c.name;
    // The loop gives up at its first look after the time-out: one write call (10 ms) or one
    // status query (1 ms) later.
    EXPECT_GT(rig.pump.Now(), c.timeoutMs) << c.name;
    EXPECT_LE(rig.pump.Now(), c.timeoutMs + 10) << c.name;
    // Waiting for room costs a look a millisecond, not a processor spinning for the whole wait.
    EXPECT_LE(rig.device.StatusAndDataCalls(), 2 * c.timeoutMs + 20) << c.name;
  }
}

// Each byte of progress restarts the time-out, so a write that moves every 400 ms runs past 1200
// ms in all without giving up.
TEST_P(SerialPortStall, ATransferThatKeepsMovingNeverTimesOut) {
  Rig rig(GetParam());
  ASSERT_TRUE(rig.port.Connect());
  rig.device.SetWritePace(1, 400);
  EXPECT_TRUE(rig.port.WriteText("abcd"));
  EXPECT_EQ(rig.device.Written(), "abcd");
  EXPECT_GE(rig.pump.Now(), 1200u);  // far more than the 500 ms time-out in all
}

// Both cases run from tick 0 and from 256 ticks before the wrap.
INSTANTIATE_TEST_SUITE_P(StartTicks, SerialPortStall, ::testing::Values(0u, 0xFFFFFF00u));

TEST(SerialPortWrite, ADeviceThatIsGoneEndsTheWriteAtOnce) {
  Rig rig;
  ASSERT_TRUE(rig.port.Connect());
  // The fake takes three bytes and then behaves as a device that is gone.
  rig.device.Unplug(3);
  EXPECT_EQ(rig.port.WriteData("abcdef", 6), 3u);
  EXPECT_EQ(rig.device.Written(), "abc");
  EXPECT_EQ(rig.pump.Now(), 0u);

  // The writes of a two-row display request (clear, initialise, then cursor and text per row):
  // no time-out is waited out.
  const char* request[] = {"\x1B@", "\x1F$\x01\x01", "Kelvo               ", "\x1F$\x01\x02",
                           "Vovovozudar         "};
  // Every later write also fails at once, so a whole display request costs no virtual time and
  // writes nothing more.
  EXPECT_FALSE(rig.port.WriteByte(0x0C));
  for (const char* text : request) EXPECT_FALSE(rig.port.WriteText(text));
  EXPECT_EQ(rig.pump.Now(), 0u);
  EXPECT_EQ(rig.device.Written(), "abc");
}

TEST(SerialPortWrite, CheckModemLinesStopsAWriteWhenNoLineIsOn) {
  Rig rig;
  ASSERT_TRUE(rig.port.Connect());
  // A write with no modem line on succeeds while checking is off.
  EXPECT_TRUE(rig.port.WriteText("a"));  // not checked by default

  rig.port.SetCheckModemLines(true);
  // With checking on and no line on, the write fails at once without sending.
  EXPECT_FALSE(rig.port.WriteText("b"));
  EXPECT_EQ(rig.pump.Now(), 0u);
  // DSR on its own is enough to let the write through.
  rig.device.SetModemStatus({.dsr = true});
  EXPECT_TRUE(rig.port.WriteText("c"));
  EXPECT_EQ(rig.device.Written(), "ac");
}

// --- Input poll ---

TEST(SerialPortPoll, InputIsDeliveredAsItComesAtEachPoll) {
  Rig rig;
  rig.Listen();
  ASSERT_TRUE(rig.port.Connect());
  rig.device.Receive("hello");
  // The first poll comes one default interval, 50 ms, after Connect.
  rig.pump.RunFor(49);
  EXPECT_TRUE(rig.received.empty());
  rig.pump.RunFor(1);
  ASSERT_EQ(rig.received.size(), 1u);
  EXPECT_EQ(rig.received[0], std::make_pair(uint64_t{50}, std::string("hello")));

  // At most a receive buffer per poll.
  rig.port.Disconnect();
  rig.port.SetInQueueSize(128);
  ASSERT_TRUE(rig.port.Connect());
  rig.received.clear();
  // 300 bytes with a 128-byte queue take three polls: 128 + 128 + 44.
  rig.device.Receive(std::string(300, 'z'));
  rig.pump.RunFor(150);
  ASSERT_EQ(rig.received.size(), 3u);
  EXPECT_EQ(rig.received[0].second.size(), 128u);
  EXPECT_EQ(rig.received[1].second.size(), 128u);
  EXPECT_EQ(rig.received[2].second.size(), 44u);
}

// Input the handler in use does not take is read and dropped.
TEST(SerialPortPoll, WithoutAHandlerOfTheKindInUseInputIsReadAndDropped) {
  Rig rig;
  // Packets are off by default, so the raw-data handler is the one in use. Because only a packet
  // handler is set, the poll reads the input and drops it.
  rig.port.SetOnReceivePacket([](SerialPort&, const uint8_t*, uint32_t) {});
  ASSERT_TRUE(rig.port.Connect());
  rig.device.Receive("dropped");
  rig.pump.RunFor(50);
  EXPECT_EQ(rig.device.InputWaiting(), 0u);
}

// A port nobody listens to does not wake up for input: the bytes wait in the driver's queue.
TEST(SerialPortPoll, ThePollRunsOnlyWhileSomeoneListens) {
  Rig rig;
  ASSERT_TRUE(rig.port.Connect());
  rig.device.Receive("kept");
  rig.pump.RunFor(500);
  EXPECT_EQ(rig.timers.RunningCount(), 0);
  EXPECT_EQ(rig.device.InputWaiting(), 4u);

  rig.Listen();
  EXPECT_EQ(rig.timers.RunningCount(), 1);
  rig.pump.RunFor(50);
  // Delivery comes at 550, one poll after the handler was set at virtual 500.
  EXPECT_EQ(rig.received, (std::vector<std::pair<uint64_t, std::string>>{{550, "kept"}}));

  // Clearing both handlers stops the timer again.
  rig.port.SetOnReceiveData(nullptr);
  rig.port.SetOnReceivePacket(nullptr);
  EXPECT_EQ(rig.timers.RunningCount(), 0);
}

TEST(SerialPortPoll, NothingIsReadOnceDisconnected) {
  Rig rig;
  rig.Listen();
  ASSERT_TRUE(rig.port.Connect());
  rig.device.Receive("late");
  // Disconnect stops the poll before the pending input can be read.
  rig.port.Disconnect();
  rig.pump.RunFor(500);
  EXPECT_TRUE(rig.received.empty());
}

TEST(SerialPortPoll, AChangedPollIntervalRestartsThePoll) {
  Rig rig;
  rig.Listen();
  ASSERT_TRUE(rig.port.Connect());
  // The new interval counts from the moment it is set: the next poll comes 200 ms later, not at
  // the old 50.
  rig.port.SetPollInterval(200);
  EXPECT_EQ(rig.timers.RunningCount(), 1);
  rig.device.Receive("x");
  rig.pump.RunFor(199);
  EXPECT_TRUE(rig.received.empty());
  rig.pump.RunFor(1);
  EXPECT_EQ(rig.received.size(), 1u);
}

TEST(SerialPortPoll, WholePacketsAreDeliveredAndTheRestWaits) {
  Rig rig;
  rig.Listen();
  rig.port.SetPacketSize(4);
  ASSERT_TRUE(rig.port.Connect());
  rig.device.Receive("abcdefghij");
  rig.pump.RunFor(50);
  using Got = std::vector<std::pair<uint64_t, std::string>>;
  // Ten bytes give two 4-byte packets at the first poll, and the last two bytes wait.
  EXPECT_EQ(rig.received, (Got{{50, "abcd"}, {50, "efgh"}}));

  // Without a packet time-out the rest waits for the packet to fill.
  rig.pump.RunFor(10000);
  EXPECT_EQ(rig.received.size(), 2u);
  rig.device.Receive("kl");
  rig.pump.RunFor(50);
  // The clock stands at 50 + 10000 = 10050, so the two new bytes complete "ijkl" at the next poll,
  // at 10100.
  EXPECT_EQ(rig.received.back(), std::make_pair(uint64_t{10100}, std::string("ijkl")));
}

TEST(SerialPortPoll, APacketLargerThanTheQueueSetWhileOpenStillFitsTheBuffer) {
  Rig rig;
  rig.Listen();
  ASSERT_TRUE(rig.port.Connect());
  // A packet size raised while open cannot grow the queue, yet a 4096-byte packet is still
  // delivered whole in one call.
  rig.port.SetPacketSize(4096);
  std::string packet;
  // The bytes vary, so the test checks their content and not only their length.
  for (int i = 0; i < 4096; ++i) packet += static_cast<char>(i * 7);
  rig.device.Receive(packet);
  rig.pump.RunFor(50);
  ASSERT_EQ(rig.received.size(), 1u);
  EXPECT_EQ(rig.received[0].second, packet);
}

class SerialPortPacketTimeout : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SerialPortPacketTimeout, AnIncompletePacketTimesOutByItsMode) {
  // "xy" arrives at 0 and is first seen by the poll at 50; with a 100 ms time-out it is overdue
  // at the poll of 200 (150 ms later), not at 150 (exactly 100 ms).
  for (PacketMode mode : {PacketMode::kDiscard, PacketMode::kPass}) {
    Rig rig(GetParam());
    rig.Listen();
    rig.port.SetPacketSize(4);
    rig.port.SetPacketTimeout(100);
    rig.port.SetPacketMode(mode);
    ASSERT_TRUE(rig.port.Connect());
    rig.device.Receive("xy");
    rig.pump.RunFor(199);
    EXPECT_TRUE(rig.received.empty());
    // Until the time-out passes, the two bytes stay in the driver's queue.
    EXPECT_EQ(rig.device.InputWaiting(), 2u);
    rig.pump.RunFor(1);
    EXPECT_EQ(rig.device.InputWaiting(), 0u);
    // kPass delivers the short packet and kDiscard drops it; both empty the driver's queue.
    if (mode == PacketMode::kPass) {
      EXPECT_EQ(rig.received, (std::vector<std::pair<uint64_t, std::string>>{{200, "xy"}}));
    } else {
      EXPECT_TRUE(rig.received.empty());
    }

    // The next bytes start a new packet.
    rig.device.Receive("abcd");
    rig.pump.RunFor(50);
    EXPECT_EQ(rig.received.back().second, "abcd");
  }
}

TEST_P(SerialPortPacketTimeout, TheRestAfterWholePacketsIsTimedFromItsEstimatedStart) {
  // A packet of 4 bytes at 1200 bits/s takes 4 / 120 s = 33 ms. "ab" is first seen at 50; "cdefg"
  // arrives at 60. The poll of 100 reads "abcd", and "efg" counts as begun 33 ms after 50, at 83:
  // with a 120 ms time-out it is overdue at the poll of 250, not at 200. A custom rate of the same
  // bits per second times it the same way; a rate of 0 gives the packet no time on the line.
  struct Case {
    const char* name;
    void (*rate)(SerialPort&);
    uint64_t deliveredAt;
  };
  const Case table[] = {
      {"k1200", [](SerialPort& p) { p.SetBaudRate(BaudRate::k1200); }, 250},
      {"custom 1200", [](SerialPort& p) { p.SetBitsPerSecond(1200); }, 250},
      {"custom 0", [](SerialPort& p) { p.SetBitsPerSecond(0); }, 200},
  };
  for (const Case& c : table) {
    Rig rig(GetParam());
    rig.Listen();
    c.rate(rig.port);
    rig.port.SetPacketSize(4);
    rig.port.SetPacketTimeout(120);
    rig.port.SetPacketMode(PacketMode::kPass);
    ASSERT_TRUE(rig.port.Connect());
    rig.device.Receive("ab");
    // The second arrival is scheduled at virtual 60, between the polls of 50 and 100.
    rig.pump.PostAt(60, [&rig] { rig.device.Receive("cdefg"); });
    rig.pump.RunFor(300);
    using Got = std::vector<std::pair<uint64_t, std::string>>;
    EXPECT_EQ(rig.received, (Got{{100, "abcd"}, {c.deliveredAt, "efg"}})) << c.name;
  }
}

TEST_P(SerialPortPacketTimeout, BytesLeftAfterWholePacketsStartANewPacketAtThatPoll) {
  // Nothing was pending when "abcdef" came: "ef" begins at the poll of 50 that read "abcd", so
  // with a 100 ms time-out it is overdue at 200.
  Rig rig(GetParam());
  rig.Listen();
  rig.port.SetPacketSize(4);
  rig.port.SetPacketTimeout(100);
  rig.port.SetPacketMode(PacketMode::kPass);
  ASSERT_TRUE(rig.port.Connect());
  rig.device.Receive("abcdef");
  rig.pump.RunFor(300);
  using Got = std::vector<std::pair<uint64_t, std::string>>;
  EXPECT_EQ(rig.received, (Got{{50, "abcd"}, {200, "ef"}}));
}

// These cases run from tick 0 and from 64 ticks before the wrap.
INSTANTIATE_TEST_SUITE_P(StartTicks, SerialPortPacketTimeout, ::testing::Values(0u, 0xFFFFFFC0u));

TEST(SerialPortPoll, AHandlerMayDisconnectInTheMiddleOfThePackets) {
  Rig rig;
  int calls = 0;
  rig.port.SetOnReceivePacket([&](SerialPort& sender, const uint8_t*, uint32_t) {
    ++calls;
    // Disconnecting from inside the handler must stop delivery of the packets that remain.
    sender.Disconnect();
  });
  rig.port.SetPacketSize(2);
  ASSERT_TRUE(rig.port.Connect());
  rig.device.Receive("aabbcc");
  rig.pump.RunFor(200);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(rig.device.IsOpen());
  // Only the first 2-byte packet was read, so 6 - 2 = 4 bytes stay in the driver.
  EXPECT_EQ(rig.device.InputWaiting(), 4u);
}

}  // namespace
}  // namespace kelvo
