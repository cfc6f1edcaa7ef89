#include "display/serial/SerialDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/KelvoError.h"
#include "tests/support/FakeMessagePump.h"
#include "tests/support/FakeSerialDevice.h"
#include "tests/support/FakeTimerHost.h"
#include "tests/support/TestRows.h"
#include "tools/virtual-display/VirtualDisplay.h"

namespace kelvo {
namespace {

const std::string kInit = "\x1B\x40";
const std::string kFF = "\x0C";
const std::string kRow1 = "\x1F\x24\x01\x01";
const std::string kRow2 = "\x1F\x24\x01\x02";
const std::string kScroll = "\x1F\x03";
const std::string kCan = "\x18";

std::string At(int column, int row) {
  return {'\x1F', '\x24', static_cast<char>(column), static_cast<char>(row)};
}

// The display never reads from its port, so the port runs no input poll: the only timers are the
// display's own, and while it is connected and no marquee runs that is the line's timer.
constexpr int kLineTimer = 1;

class SerialDisplayTest : public ::testing::Test {
 protected:
  void Connect() {
    serialDisplay_->Connect();
    ASSERT_TRUE(serialDisplay_->Connected());
    TakeSent();
  }

  // The bytes the display received since the last call, also fed to the virtual display.
  std::string TakeSent() {
    std::string sent = device_.Written().substr(seen_);
    seen_ = device_.Written().size();
    display_.Feed(sent);
    return sent;
  }

  // Runs the message loop for the given number of marquee ticks at the default 150 ms.
  std::string Ticks(int count) {
    pump_.RunFor(150 * static_cast<uint64_t>(count));
    return TakeSent();
  }

  FakeMessagePump pump_;
  FakeTimerHost timers_{pump_};
  FakeSerialDevice device_{pump_};
  std::unique_ptr<SerialDisplay> serialDisplay_ =
      std::make_unique<SerialDisplay>(device_, pump_, timers_);
  VirtualDisplay display_;
  size_t seen_ = 0;
};

TEST_F(SerialDisplayTest, ScrollingFlagsExcludeEachOther) {
  EXPECT_FALSE(serialDisplay_->Row1Scrolling());
  EXPECT_FALSE(serialDisplay_->Row2Scrolling());
  serialDisplay_->SetRow1Scrolling(true);
  serialDisplay_->SetRow2Scrolling(true);
  EXPECT_FALSE(serialDisplay_->Row1Scrolling());
  EXPECT_TRUE(serialDisplay_->Row2Scrolling());
  serialDisplay_->SetRow1Scrolling(false);
  EXPECT_TRUE(serialDisplay_->Row2Scrolling()) << "clearing one flag leaves the other";
  serialDisplay_->SetRow1Scrolling(true);
  EXPECT_FALSE(serialDisplay_->Row2Scrolling());
}

TEST_F(SerialDisplayTest, ConnectOpensTheComportInitialisesTheDisplayAndFiresTheEvent) {
  std::vector<std::string> events;
  serialDisplay_->OnConnectAttempt = [&](SerialDisplay& sender) {
    events.push_back(sender.Connected() ? "connect (connected)" : "connect");
  };
  serialDisplay_->OnFailure = [&](SerialDisplay&, const std::string& message) {
    events.push_back(message);
  };
  serialDisplay_->SetPortNumber(7);
  serialDisplay_->Connect();

  EXPECT_TRUE(serialDisplay_->Connected());
  EXPECT_EQ(device_.OpenedName(), "\\\\.\\COM7");
  ASSERT_FALSE(device_.LineSettingsWritten().empty());
  EXPECT_EQ(device_.LineSettingsWritten().back().baudRate, 9600u);
  EXPECT_EQ(device_.LineSettingsWritten().back().byteSize, 8);
  EXPECT_EQ(TakeSent(), kInit);
  // The event fires before the outcome is known.
  EXPECT_EQ(events, std::vector<std::string>{"connect"});

  // Connecting again changes nothing: no bytes, no event.
  serialDisplay_->Connect();
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(SerialDisplayTest, AFailedConnectIsReportedAndLeavesTheComponentSilent) {
  std::vector<std::string> events;
  serialDisplay_->OnConnectAttempt = [&](SerialDisplay&) { events.push_back("connect"); };
  serialDisplay_->OnFailure = [&](SerialDisplay&, const std::string& message) {
    events.push_back(message);
  };
  device_.FailOpen(true);
  serialDisplay_->Connect();

  EXPECT_FALSE(serialDisplay_->Connected());
  EXPECT_EQ(events,
            (std::vector<std::string>{"connect", "Not able to connect to display on comport: 1"}));
  serialDisplay_->SetRow1("Kelvo");
  serialDisplay_->ClearDisplay();
  serialDisplay_->InitDisplay();
  serialDisplay_->WriteRows();
  EXPECT_EQ(device_.Written(), "");
  EXPECT_EQ(timers_.RunningCount(), 0);

  // The port was fixed by the first attempt: a new Comport neither moves it nor the message.
  serialDisplay_->SetPortNumber(3);
  serialDisplay_->Connect();
  EXPECT_EQ(events.back(), "Not able to connect to display on comport: 1");
  device_.FailOpen(false);
  serialDisplay_->Connect();
  EXPECT_TRUE(serialDisplay_->Connected());
  EXPECT_EQ(device_.OpenedName(), "\\\\.\\COM1");
  EXPECT_EQ(TakeSent(), kInit);
}

TEST_F(SerialDisplayTest, AnErrorRaisedInsideConnectGoesToTheFailEventNotTheCaller) {
  std::vector<std::string> failures;
  serialDisplay_->OnConnectAttempt = [](SerialDisplay&) { throw KelvoError("handler failed"); };
  serialDisplay_->OnFailure = [&](SerialDisplay&, const std::string& message) {
    failures.push_back(message);
  };
  EXPECT_NO_THROW(serialDisplay_->Connect());
  EXPECT_EQ(failures, std::vector<std::string>{"handler failed"});
  EXPECT_FALSE(serialDisplay_->Connected());
  EXPECT_EQ(device_.Written(), "");
}

struct RowsCase {
  const char* name;
  std::string row1, row2;
  bool centred1, centred2;
  std::string expectedBytes;
  std::string shown1, shown2;  // what the display shows afterwards (raw display bytes)
};

TEST_F(SerialDisplayTest, WriteRowsWithoutScrolling) {
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  const std::string nineteen = twenty.substr(0, 19);
  const RowsCase cases[] = {
      {"both rows empty", "", "", false, false, kInit + kFF + kRow2, "", ""},
      {"the greeting", "Kelvo", "Vovovozudar", false, false,
       kInit + kFF + kRow1 + "Kelvo" + kRow2 + "Vovovozudar", "Kelvo", "Vovovozudar"},
      {"centred greeting", "Kelvo", "Vovovozudar", true, true,
       kInit + kFF + kRow1 + At(8, 1) + "Kelvo" + kRow2 + At(4, 2) + "Vovovozudar", "       Kelvo",
       "   Vovovozudar"},
      {"centred row 1 of 3, row 2 empty", "abc", "", true, false,
       kInit + kFF + kRow1 + At(8, 1) + "abc" + kRow2, "       abc", ""},
      {"centred row of 1 starts in column 10", "x", "y", true, true,
       kInit + kFF + kRow1 + At(10, 1) + "x" + kRow2 + At(10, 2) + "y", "         x", "         y"},
      {"centred rows of 19 and 20 need no centring command", nineteen, twenty, true, true,
       kInit + kFF + kRow1 + nineteen + kRow2 + twenty, nineteen, twenty},
      {"row 2 empty, row 1 only", "Summa", "", false, false, kInit + kFF + kRow1 + "Summa" + kRow2,
       "Summa", ""},
      {"row 1 empty, row 2 only", "", "Tack!", false, true,
       kInit + kFF + kRow2 + At(8, 2) + "Tack!", "", "       Tack!"},
      {"Swedish letters in the display's code page", "R\xE4kna", "\xC5\xC4\xD6\xE5\xE4\xF6", false,
       false, kInit + kFF + kRow1 + "R\x84kna" + kRow2 + "\x8F\x8E\x99\x86\x84\x94", "R\x84kna",
       "\x8F\x8E\x99\x86\x84\x94"},
      {"a long row goes out cut to 20", twenty + "UVWXY", "", false, false,
       kInit + kFF + kRow1 + twenty + kRow2, twenty, ""},
  };
  Connect();
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.name);
    serialDisplay_->SetRow1(c.row1);
    serialDisplay_->SetRow2(c.row2);
    serialDisplay_->SetRow1Centered(c.centred1);
    serialDisplay_->SetRow2Centered(c.centred2);
    serialDisplay_->WriteRows();
    EXPECT_EQ(TakeSent(), c.expectedBytes);
    EXPECT_EQ(display_.RawRow(1), Pad(c.shown1));
    EXPECT_EQ(display_.RawRow(2), Pad(c.shown2));
    EXPECT_EQ(display_.Counts().unknown, 0u);
  }
  EXPECT_EQ(timers_.RunningCount(), kLineTimer);
}

// A frame goes to the port in one write; the clearing before it joins it when the caller frames
// both; the bytes are those of the commands one after another.
TEST_F(SerialDisplayTest, AFrameIsOneWrite) {
  Connect();
  size_t before = device_.WriteRequests().size();
  serialDisplay_->SetRow1("abc");
  serialDisplay_->SetRow1Centered(true);
  serialDisplay_->WriteRows();
  EXPECT_EQ(std::vector<uint32_t>(device_.WriteRequests().begin() + before,
                                  device_.WriteRequests().end()),
            std::vector<uint32_t>{18});
  EXPECT_EQ(TakeSent(), kInit + kFF + kRow1 + At(8, 1) + "abc" + kRow2);

  before = device_.WriteRequests().size();
  {
    SerialDisplay::Frame frame(*serialDisplay_);
    serialDisplay_->ClearDisplay();
    serialDisplay_->SetRow2("de");
    serialDisplay_->WriteRows();
    EXPECT_EQ(device_.WriteRequests().size(), before);  // nothing yet
  }
  EXPECT_EQ(device_.WriteRequests().size(), before + 1);
  EXPECT_EQ(TakeSent(), kFF + kInit + kFF + kRow1 + At(8, 1) + "abc" + kRow2 + "de");
}

// Show takes a frame as one value: the row texts, their centring and which row scrolls replace
// what the properties held, and the clearing and the rows go out in one write.
TEST_F(SerialDisplayTest, ShowWritesOneFrameOfTheClearingAndTheRows) {
  Connect();
  serialDisplay_->SetRow1Scrolling(true);
  serialDisplay_->SetRow2Centered(true);
  const size_t before = device_.WriteRequests().size();
  serialDisplay_->Show(Texts(Row("Kelvo", true), Row("Tack", false, true)));
  EXPECT_EQ(device_.WriteRequests().size(), before + 1);
  EXPECT_EQ(TakeSent(), kFF + kInit + kFF + kRow1 + At(8, 1) + "Kelvo" + kScroll + kRow2);
  EXPECT_TRUE(serialDisplay_->Row1Centered());
  EXPECT_FALSE(serialDisplay_->Row2Centered());
  EXPECT_FALSE(serialDisplay_->Row1Scrolling());
  EXPECT_TRUE(serialDisplay_->Row2Scrolling());
  EXPECT_EQ(Ticks(4), "Tack");
  EXPECT_EQ(display_.Row(1), Pad("       Kelvo"));
  EXPECT_EQ(display_.Row(2), Pad("Tack"));

  serialDisplay_->Show(Texts(Row("Summa"), Row("")));
  EXPECT_EQ(TakeSent(), kFF + kInit + kFF + kRow1 + "Summa" + kRow2);
  EXPECT_EQ(timers_.RunningCount(), kLineTimer);
  EXPECT_EQ(display_.Row(2), Pad(""));
}

// A control byte in a row text is a blank on the display: it neither commands the display nor
// takes away a column from the centring.
TEST_F(SerialDisplayTest, ControlBytesInARowAreBlanks) {
  Connect();
  serialDisplay_->SetRow1("A\x1B@B\x0C\xE4\x7F");
  serialDisplay_->SetRow1Centered(true);
  serialDisplay_->SetRow2("\x18\x1F\x24\x01\x01X");
  serialDisplay_->WriteRows();
  EXPECT_EQ(TakeSent(), kInit + kFF + kRow1 + At(6, 1) + "A @B \x84 " + kRow2 + "  $  X");
  EXPECT_EQ(display_.Row(1), "     A @B \xC3\xA4         ");  // the virtual display shows UTF-8
  EXPECT_EQ(display_.Row(2), Pad("  $  X"));
}

TEST_F(SerialDisplayTest, ACentredRowLongerThan20IsCutInItsPropertyAnUncentredOneOnlyOnTheWire) {
  Connect();
  const std::string text = "Kvitto nummer 1234567";  // 21 characters
  serialDisplay_->SetRow2(text + "xxxx");
  serialDisplay_->SetRow2Centered(true);
  serialDisplay_->WriteRows();
  EXPECT_EQ(serialDisplay_->Row2(), text.substr(0, 20));
  EXPECT_EQ(TakeSent(), kInit + kFF + kRow2 + text.substr(0, 20));

  serialDisplay_->SetRow2(text + "xxxx");
  serialDisplay_->SetRow2Centered(false);
  serialDisplay_->WriteRows();
  EXPECT_EQ(serialDisplay_->Row2(), text + "xxxx");
  EXPECT_EQ(TakeSent(), kInit + kFF + kRow2 + text.substr(0, 20));
  EXPECT_EQ(display_.Row(2), text.substr(0, 20));
}

TEST_F(SerialDisplayTest, Row2MarqueeAfterACentredRow1) {
  Connect();
  serialDisplay_->SetRow1("Kelvo");
  serialDisplay_->SetRow1Centered(true);
  serialDisplay_->SetRow2("Vovovozudar");
  serialDisplay_->SetRow2Centered(true);  // the scrolling row is never centred
  serialDisplay_->SetRow2Scrolling(true);
  serialDisplay_->WriteRows();

  EXPECT_EQ(TakeSent(), kInit + kFF + kRow1 + At(8, 1) + "Kelvo" + kScroll + kRow2);
  EXPECT_EQ(serialDisplay_->Row2(), "Vovovozudar" + std::string(19, ' '));
  EXPECT_EQ(Ticks(1), "V");
  EXPECT_EQ(Ticks(10), "ovovozudar");
  EXPECT_EQ(display_.Row(1), Pad("       Kelvo"));
  EXPECT_EQ(display_.Row(2), Pad("Vovovozudar"));
  // Past the end of the row the text moves left.
  Ticks(14);
  EXPECT_EQ(display_.Row(2), Pad("ozudar"));
  EXPECT_EQ(display_.Row(1), Pad("       Kelvo"));
}

TEST_F(SerialDisplayTest, Row1MarqueeRunsTheTextAnd19BlanksThenStartsAgainWithCan) {
  Connect();
  serialDisplay_->SetRow1("Kelvo");
  serialDisplay_->SetRow2("Summa 12,50");
  serialDisplay_->SetRow1Scrolling(true);
  serialDisplay_->WriteRows();
  EXPECT_EQ(TakeSent(), kInit + kFF + kRow2 + "Summa 12,50" + kRow1 + kScroll);

  EXPECT_EQ(Ticks(24), "Kelvo" + std::string(19, ' '));
  EXPECT_EQ(pump_.Now(), 24u * 150u);
  EXPECT_EQ(display_.Row(1), Pad("o"));
  EXPECT_EQ(Ticks(1), kCan + "K");
  EXPECT_EQ(display_.Row(1), Pad("K"));
  EXPECT_EQ(display_.Row(2), Pad("Summa 12,50"));
  EXPECT_EQ(Ticks(24), "elvo" + std::string(19, ' ') + kCan + "K");
}

TEST_F(SerialDisplayTest, MarqueeTimerPeriodIsTakenWhenTheMarqueeStarts) {
  Connect();
  serialDisplay_->SetRow2("ab");
  serialDisplay_->SetRow2Scrolling(true);
  serialDisplay_->SetScrollInterval(100);
  serialDisplay_->WriteRows();
  TakeSent();
  serialDisplay_->SetScrollInterval(40);
  pump_.RunFor(299);
  EXPECT_EQ(TakeSent(), "ab") << "a running marquee keeps its period";
  serialDisplay_->WriteRows();
  TakeSent();
  pump_.RunFor(120);
  EXPECT_EQ(TakeSent(), "ab ") << "three ticks of 40 ms";
}

TEST_F(SerialDisplayTest, AnEmptyScrollingRowBecomesBlanksAndBlanksAddUpOverWrites) {
  Connect();
  serialDisplay_->SetRow1Scrolling(true);
  serialDisplay_->WriteRows();
  EXPECT_EQ(serialDisplay_->Row1(), std::string(19, ' '));
  TakeSent();
  EXPECT_EQ(Ticks(2), "  ");

  serialDisplay_->SetRow1("Kelvo");
  serialDisplay_->WriteRows();
  serialDisplay_->WriteRows();
  EXPECT_EQ(serialDisplay_->Row1(), "Kelvo" + std::string(38, ' '));
}

TEST_F(SerialDisplayTest, EmptyingTheScrollingRowStopsTheMarqueeAtTheNextTick) {
  Connect();
  serialDisplay_->SetRow2("Vovovozudar");
  serialDisplay_->SetRow2Scrolling(true);
  serialDisplay_->WriteRows();
  TakeSent();
  EXPECT_EQ(Ticks(3), "Vov");
  serialDisplay_->SetRow2("");
  EXPECT_EQ(Ticks(1), "");
  EXPECT_EQ(timers_.RunningCount(), kLineTimer);
  EXPECT_EQ(Ticks(10), "");
}

TEST_F(SerialDisplayTest, ShorteningTheScrollingRowRestartsItWithCan) {
  Connect();
  serialDisplay_->SetRow2("Vovovozudar");
  serialDisplay_->SetRow2Scrolling(true);
  serialDisplay_->WriteRows();
  TakeSent();
  EXPECT_EQ(Ticks(3), "Vov");
  serialDisplay_->SetRow2("ab");
  EXPECT_EQ(Ticks(2), kCan + "a" + "b");
}

TEST_F(SerialDisplayTest, AWriteWithoutScrollingStopsTheMarquee) {
  Connect();
  serialDisplay_->SetRow1("Kelvo");
  serialDisplay_->SetRow1Scrolling(true);
  serialDisplay_->WriteRows();
  Ticks(3);
  serialDisplay_->SetRow1("Tack");
  serialDisplay_->SetRow1Scrolling(false);
  serialDisplay_->WriteRows();
  EXPECT_EQ(TakeSent(), kInit + kFF + kRow1 + "Tack" + kRow2);
  EXPECT_EQ(timers_.RunningCount(), kLineTimer);
  EXPECT_EQ(Ticks(10), "");
  EXPECT_EQ(display_.CurrentMode(), VirtualDisplay::Mode::kOverwrite);
}

TEST_F(SerialDisplayTest, WhenNoTimerIsLeftForTheMarqueeWriteRowsReportsItAndReturns) {
  NoTimerLeft noTimer;
  SerialDisplay serialDisplay(device_, pump_, noTimer);
  std::vector<std::string> failures;
  serialDisplay.OnFailure = [&](SerialDisplay&, const std::string& message) {
    failures.push_back(message);
  };
  // Connected without the line's timer: the display works on without its looks and attempts.
  serialDisplay.Connect();
  ASSERT_TRUE(serialDisplay.Connected());
  EXPECT_EQ(failures, std::vector<std::string>{"Not enough timers are available"});
  serialDisplay.SetRow1Scrolling(true);
  EXPECT_NO_THROW(serialDisplay.WriteRows());
  EXPECT_EQ(failures, std::vector<std::string>(2, "Not enough timers are available"));
  EXPECT_EQ(TakeSent(), kInit + kInit + kFF + kRow2 + kRow1 + kScroll);
}

TEST_F(SerialDisplayTest, DestructionClearsTheDisplayThenClosesThePort) {
  Connect();
  serialDisplay_->SetRow1("Kelvo");
  serialDisplay_->SetRow1Scrolling(true);
  serialDisplay_->WriteRows();
  TakeSent();
  serialDisplay_.reset();
  EXPECT_EQ(TakeSent(), kFF);
  EXPECT_FALSE(device_.IsOpen());
  EXPECT_EQ(device_.Calls().back(), "Close");
  EXPECT_EQ(timers_.RunningCount(), 0);
  EXPECT_EQ(display_.Row(1), Pad(""));
}

TEST_F(SerialDisplayTest, DestroyingAnUnconnectedComponentSendsNothing) {
  device_.FailOpen(true);
  serialDisplay_->Connect();
  serialDisplay_.reset();
  EXPECT_EQ(device_.Written(), "");
  EXPECT_EQ(timers_.RunningCount(), 0);
}

// A line that goes away is noticed at the first refused write and heals by itself: the port is
// opened again at requests (at most once a second) and every 2 s, requests are answered at once
// meanwhile, and once the line is back the display shows the latest rows without a new request.
TEST_F(SerialDisplayTest, ALostLineIsOpenedAgainAndShowsTheLatestRows) {
  Connect();
  auto opens = [&] {
    return std::count_if(device_.Calls().begin(), device_.Calls().end(),
                         [](const std::string& call) { return call.rfind("Open ", 0) == 0; });
  };
  auto request = [&](const std::string& row1, const std::string& row2) {
    const uint64_t before = pump_.Now();
    serialDisplay_->ClearDisplay();
    serialDisplay_->SetRow1(row1);
    serialDisplay_->SetRow2(row2);
    serialDisplay_->WriteRows();
    EXPECT_EQ(pump_.Now(), before) << "a request waited";
  };
  const long opened = opens();
  device_.Unplug();
  request("Summa", "12,50");
  EXPECT_TRUE(serialDisplay_->LineLost());
  EXPECT_TRUE(serialDisplay_->Connected());
  EXPECT_FALSE(device_.IsOpen());
  TakeSent();

  // Requests every 100 ms for 3 s: about one attempt a second from them, one every 2 s from the
  // timer, never a storm.
  for (int i = 0; i < 30; ++i) {
    pump_.RunFor(100);
    request("Summa", std::to_string(i));
  }
  EXPECT_GE(opens() - opened, 3);
  EXPECT_LE(opens() - opened, 5);
  EXPECT_TRUE(TakeSent().empty());

  // Back: within 2 s the display shows the latest rows, with no request.
  device_.PlugIn();
  pump_.RunFor(2000);
  EXPECT_FALSE(serialDisplay_->LineLost());
  EXPECT_TRUE(device_.IsOpen());
  EXPECT_EQ(TakeSent(), kInit + kFF + kRow1 + "Summa" + kRow2 + "29");
  EXPECT_EQ(display_.Row(1), Pad("Summa"));
  EXPECT_EQ(display_.Row(2), Pad("29"));
  // The next request is as ever.
  request("Kontant", "20,00");
  EXPECT_EQ(TakeSent(), kFF + kInit + kFF + kRow1 + "Kontant" + kRow2 + "20,00");
  // No attempts once the line is back, and nothing else runs.
  const long afterwards = opens();
  pump_.RunFor(10000);
  EXPECT_EQ(opens(), afterwards);
  EXPECT_EQ(timers_.RunningCount(), kLineTimer);
}

// A line that goes away while nothing is written (a display pulled out between sales) is found
// by the look at the idle line every 2 s, which reads the port's error state and sends nothing;
// from then on it is a lost line like any other, opened again and drawn anew once it is back.
TEST_F(SerialDisplayTest, AnIdleLineIsLookedAtEvery2sAndFoundLostWithoutAByte) {
  std::vector<std::string> lost;
  serialDisplay_->OnLineLost = [&](SerialDisplay&, const std::string& why) { lost.push_back(why); };
  Connect();
  serialDisplay_->SetRow1("Kaffe");
  serialDisplay_->WriteRows();
  TakeSent();
  const uint64_t queries = device_.StatusQueries();
  pump_.RunFor(10000);
  EXPECT_EQ(device_.StatusQueries() - queries, 5u);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_FALSE(serialDisplay_->LineLost());

  device_.Unplug();
  pump_.RunFor(2000);
  EXPECT_TRUE(serialDisplay_->LineLost());
  EXPECT_EQ(lost, std::vector<std::string>{"Checking COM1: Error 21: The device is not ready."});
  EXPECT_FALSE(device_.IsOpen());
  EXPECT_EQ(TakeSent(), "");
  device_.PlugIn();
  pump_.RunFor(2000);
  EXPECT_FALSE(serialDisplay_->LineLost());
  EXPECT_EQ(TakeSent(), kInit + kFF + kRow1 + "Kaffe" + kRow2);
  serialDisplay_.reset();  // before the handler's vector goes
}

// While rows go out (requests, a marquee) the writes themselves find a line that has gone: a line
// written to within the last second is not looked at besides.
TEST_F(SerialDisplayTest, ALineInUseIsNotLookedAt) {
  Connect();
  // The device is asked for its state once before each write call, for the room in its queue;
  // any other query is a look at the line.
  auto looks = [&] { return device_.StatusQueries() - device_.WriteRequests().size(); };
  const uint64_t before = looks();
  for (int i = 0; i < 20; ++i) {
    serialDisplay_->SetRow1("Summa " + std::to_string(i));
    serialDisplay_->WriteRows();
    pump_.RunFor(900);
  }
  EXPECT_EQ(looks(), before) << "a request every 0.9 s";
  serialDisplay_->SetRow2("Kampanj");
  serialDisplay_->SetRow2Scrolling(true);
  serialDisplay_->WriteRows();
  pump_.RunFor(10000);
  EXPECT_EQ(looks(), before) << "a marquee";
  serialDisplay_->SetRow2Scrolling(false);
  serialDisplay_->WriteRows();
  pump_.RunFor(3000);
  EXPECT_EQ(looks(), before + 1) << "idle again: the next look";
}

// A display that only stalls (a write that times out without progress) has not gone away: its
// port stays open, nothing is reopened, and the next request goes out on the same port once the
// display takes bytes again. Only a write the device refuses loses the line.
TEST_F(SerialDisplayTest, AWriteThatOnlyTimesOutDoesNotLoseTheLine) {
  Connect();
  const long opensBefore =
      std::count(device_.Calls().begin(), device_.Calls().end(), std::string("Open \\\\.\\COM1"));
  device_.StallWrites();
  serialDisplay_->SetRow1("Stopp");
  serialDisplay_->WriteRows();
  EXPECT_FALSE(serialDisplay_->LineLost());
  EXPECT_TRUE(device_.IsOpen());
  pump_.RunFor(3000);
  EXPECT_EQ(
      std::count(device_.Calls().begin(), device_.Calls().end(), std::string("Open \\\\.\\COM1")),
      opensBefore);
  EXPECT_EQ(timers_.RunningCount(), kLineTimer);
}

// A request that finds the device back opens it itself, and its own rows go out.
TEST_F(SerialDisplayTest, ARequestAfterTheLineIsBackOpensItAtOnce) {
  Connect();
  device_.Unplug();
  serialDisplay_->SetRow2("Hej");
  serialDisplay_->WriteRows();
  ASSERT_TRUE(serialDisplay_->LineLost());
  TakeSent();
  device_.PlugIn();
  pump_.RunFor(1500);  // a second has passed, the timer's 2 s not yet
  serialDisplay_->SetRow2("Tack");
  serialDisplay_->WriteRows();
  EXPECT_FALSE(serialDisplay_->LineLost());
  EXPECT_EQ(TakeSent(), kInit + kFF + kRow2 + "Tack");
}

// A marquee whose line goes away stops; once the line is back it starts again from the beginning.
TEST_F(SerialDisplayTest, AScrollingRowStartsAgainWhenTheLineIsBack) {
  Connect();
  serialDisplay_->SetRow1("Hej");
  serialDisplay_->SetRow2("Kampanj");
  serialDisplay_->SetRow2Scrolling(true);
  serialDisplay_->WriteRows();
  Ticks(2);
  device_.Unplug();
  Ticks(1);  // the tick's write is refused
  ASSERT_TRUE(serialDisplay_->LineLost());
  EXPECT_EQ(timers_.RunningCount(), kLineTimer);  // attempting; no marquee, no poll
  device_.PlugIn();
  pump_.RunFor(2000);
  EXPECT_EQ(TakeSent(), kInit + kFF + kRow1 + "Hej" + kScroll + kRow2);
  EXPECT_EQ(Ticks(2), "Ka");
}

// Ending the program while the line is lost sends nothing and stops every timer.
TEST_F(SerialDisplayTest, DestructionWhileTheLineIsLostSendsNothing) {
  Connect();
  device_.Unplug();
  serialDisplay_->WriteRows();
  ASSERT_TRUE(serialDisplay_->LineLost());
  TakeSent();
  serialDisplay_.reset();
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_EQ(timers_.RunningCount(), 0);
}

// The line may also go away at the very clearing that ends a connection: nothing of the component
// may go on running afterwards, neither after Disconnect nor once it is destroyed.
TEST_F(SerialDisplayTest, ALineLostAtTheLastClearingLeavesNoTimerBehind) {
  Connect();
  device_.Unplug();
  serialDisplay_->Disconnect();
  EXPECT_FALSE(serialDisplay_->Connected());
  EXPECT_FALSE(serialDisplay_->LineLost());
  EXPECT_EQ(timers_.RunningCount(), 0);

  device_.PlugIn();
  serialDisplay_->Connect();
  ASSERT_TRUE(serialDisplay_->Connected());
  device_.Unplug();
  serialDisplay_.reset();
  EXPECT_EQ(timers_.RunningCount(), 0);
  pump_.RunFor(10000);  // a tick left behind would reach the destroyed component
}

}  // namespace
}  // namespace kelvo
