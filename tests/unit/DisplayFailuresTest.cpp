// Each way the display's work can fail, through the display queue and the display thread as the
// program runs them: exactly one line in the diagnostic log, naming the display and the reason,
// where the work ended; the box the operator sees (the "Fel" box of a connection, the error report
// of an error the display raised) is not logged a second time.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/DisplayJobs.h"
#include "display/Displays.h"
#include "log/SystemEventThrottle.h"
#include "platform/KelvoError.h"
#include "platform/VendorFault.h"
#include "server/DisplayQueue.h"
#include "server/StatusBoard.h"
#include "tests/support/DisplayQueueDevices.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/FakeProcessInfo.h"
#include "tests/support/FakeWorker.h"
#include "tests/support/MemoryProfileStore.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/TestRows.h"

namespace kelvo {
namespace {

using Lines = std::vector<std::string>;
using CallScript = std::function<std::optional<int32_t>(const std::string& call)>;

CallScript Throwing(const std::string& callStart, const std::function<void()>& raise) {
  return [callStart, raise](const std::string& call) -> std::optional<int32_t> {
    if (call.starts_with(callStart)) raise();
    return std::nullopt;
  };
}

class DisplayFailuresTest : public ::testing::Test, protected DisplayQueueDevices {
 protected:
  void Load(const std::string& identifier) { LoadDisplay(identifier, 10000); }
  // The log's lines from the index on.
  Lines LinesSince(size_t from) const { return Lines(log.events.begin() + from, log.events.end()); }
};

// Connections that fail: the one line is the connection's, with the system's or the control's
// reason; the box follows unlogged.
TEST_F(DisplayFailuresTest, EachFailedConnectionIsOneLineWithItsReason) {
  const struct {
    const char* what;
    std::string identifier;
    std::function<void()> arrange;
    std::string line;
    std::string box;
  } cases[] = {
      {"a COM port that does not open", "Epson kompatibel comport 9",
       [this] { displays(), serial->FailOpenWith("Error 2: no such port"); },
       "Display \"Epson kompatibel comport 9\" not connected: Opening COM9: Error 2: no such port",
       "Fel: Kunde inte ansluta till vovovozudar!"},
      {"an option the server does not know", "CD5220 kompatibel comport 3 /TECKEN=1252", nullptr,
       "Display \"CD5220 kompatibel comport 3 /TECKEN=1252\" not connected: unknown character "
       "table /TECKEN=1252 (437, 850, 858 or 865)",
       "Fel: Kunde inte ansluta till vovovozudar!"},
      {"an OPOS device that never opens", "Unit1",
       [this] {
         displays();
         opos->script = [](const std::string& call) -> std::optional<int32_t> {
           return call.starts_with("Open(") ? std::optional<int32_t>(106) : std::nullopt;
         };
       },
       "Display \"Unit1\" not connected: the OPOS device did not open, claim and enable in any "
       "attempt: Open answered 106 (not allowed now)",
       "Fel: Kunde inte ansluta till vovovozudar!"},
      {"an error the control raises while connecting", "LineDisplay1",
       [this] {
         displays();
         opos->script =
             Throwing("Claim(", [] { throw KelvoError("Claim avbr\xF6ts: fel 0xC0000005"); });
       },
       "Display \"LineDisplay1\" not connected: Claim avbr\xF6ts: fel 0xC0000005",
       "Error report: Claim avbr\xF6ts: fel 0xC0000005"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.arrange) c.arrange();
    const size_t before = log.events.size();
    dialogs.shown.clear();
    Load(c.identifier);
    EXPECT_EQ(LinesSince(before), Lines{c.line});
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.front(), c.box);
    if (opos != nullptr) opos->script = nullptr;
    if (serial != nullptr) serial->FailOpen(false);
  }
}

// A control that faults while it lets go of the display in charge, on the way to the next one: one
// line, the connection's.
TEST_F(DisplayFailuresTest, AFaultLettingGoOfTheOldDisplayIsTheConnectionsOneLine) {
  Load("Unit1");
  opos->script = Throwing("Release", [] { throw VendorFault("Release", 0xC0000005, 0x10001000); });
  const size_t before = log.events.size();
  Load("Unit1");
  const Lines lines = LinesSince(before);
  ASSERT_EQ(lines.size(), 1u) << lines.front();
  EXPECT_TRUE(
      lines[0].starts_with("Display \"Unit1\" not connected: Release avbr\xF6ts: fel "
                           "0xC0000005"))
      << lines[0];
}

// Rows that the control does not take: a fault is one line that says the control is not used
// again, and the next requests add none; an ordinary error of the control is one line too. Each
// shows the error report, unlogged.
TEST_F(DisplayFailuresTest, RowsAControlDoesNotTakeAreOneLineEach) {
  Load("Kelvo OPOS");
  opos->script =
      Throwing("DisplayText(", [] { throw VendorFault("DisplayText", 0xC0000005, 0x10001000); });
  size_t before = log.events.size();
  dialogs.shown.clear();
  queue.Show(Texts(Row("Summa"), Row("1,00")));
  pump.RunFor(1000);
  Lines lines = LinesSince(before);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(
      lines[0].starts_with("Display control faulted: DisplayText avbr\xF6ts: fel 0xC0000005"))
      << lines[0];
  EXPECT_TRUE(lines[0].ends_with("; it is not used again until the display is connected anew"));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_TRUE(dialogs.shown[0].starts_with("Error report: DisplayText avbr\xF6ts"))
      << dialogs.shown[0];
  queue.Show(Texts(Row("Igen"), Row("2,00")));
  pump.RunFor(1000);
  EXPECT_EQ(log.events.size(), before + 1);

  opos->script = nullptr;
  Load("Kelvo OPOS");
  opos->script = Throwing("ClearText", [] { throw KelvoError("ClearText: device gone"); });
  before = log.events.size();
  dialogs.shown.clear();
  queue.Show(Texts(Row("Summa"), Row("1,00")));
  pump.RunFor(1000);
  EXPECT_EQ(LinesSince(before), Lines{"Rows not shown: ClearText: device gone"});
  EXPECT_EQ(dialogs.shown, Lines{"Error report: ClearText: device gone"});
}

// A serial display whose device goes away while rows are shown: the line lost is one change, with
// the write's system error, and the return another; the status board that hears the log tells
// the same, and nothing the Event Log gets holds the rows' texts.
TEST_F(DisplayFailuresTest, ALostSerialLineIsAChangeWithItsReasonAndNoSalesText) {
  Load("Epson kompatibel comport 1");
  queue.Show(Texts(Row("Kaffe latte"), Row("Summa 25,00")));
  pump.RunFor(1000);
  serial->Unplug();
  queue.Show(Texts(Row("Kanelbulle"), Row("Summa 54,00")));
  pump.RunFor(1000);
  StatusBoard board("2.2.0");
  for (const LogEvent& change : log.changes) board.Changed(change);
  ASSERT_EQ(log.changes.back().Kind(), LogEventKind::kDisplayLineLost);
  EXPECT_EQ(log.events.back(),
            "Serial display on COM1: line lost (Writing to COM1: Error 21: The device is not "
            "ready.), opening it again");
  EXPECT_EQ(board.Status().display.state, TillStatus::DisplayState::kLost);
  EXPECT_EQ(board.Status().display.why, "Writing to COM1: Error 21: The device is not ready.");

  serial->PlugIn();
  work.thread.pump.RunFor(3000);  // the display thread's attempts to open it again
  EXPECT_EQ(log.changes.back().Kind(), LogEventKind::kDisplayLineRestored);
  board.Changed(log.changes.back());
  EXPECT_EQ(board.Status().display.state, TillStatus::DisplayState::kConnected);
  for (const LogEvent& change : log.changes) {
    for (const std::string& text : SystemEventThrottle::ForEventLog(change).strings) {
      for (const char* sale : {"Kaffe", "Kanel", "Summa", "25,00", "54,00"}) {
        EXPECT_EQ(text.find(sale), std::string::npos) << text;
      }
    }
  }
}

// Display work that never ran, because the display thread could not make its devices, is a
// failure that says so, never a success: the connection and the rows each end in one line with
// the reason, and nothing counts as connected.
TEST(DisplayWorkNotRun, IsAFailureThatSaysWhyInOneLineEach) {
  FakeMessagePump pump;
  RecordingLog log;
  FakeWorker<Displays> work(pump, [](MessagePump&, TimerHost&) -> std::unique_ptr<Displays> {
    throw KelvoError("Registering for word of COM ports: Error 8");
  });
  DisplayJobs display(work, log);
  std::vector<DisplayOutcome> outcomes;
  const auto keep = [&outcomes](const DisplayOutcome& outcome) { outcomes.push_back(outcome); };
  display.Connect("Epson kompatibel comport 1", StopSignal(), keep);
  display.Show(Texts(Row("Kaffe"), Row("25,00")), StopSignal(), keep);
  pump.RunFor(0);
  const std::string why =
      "the devices could not be made: Registering for word of COM ports: Error 8";
  ASSERT_EQ(outcomes.size(), 2u);
  for (const DisplayOutcome& outcome : outcomes) {
    EXPECT_FALSE(outcome.connected);
    EXPECT_FALSE(outcome.result.Succeeded());
  }
  EXPECT_EQ(outcomes[0].result.Why(), "connecting the display did not run: " + why);
  EXPECT_EQ(outcomes[1].result.Why(), "showing rows did not run: " + why);
  EXPECT_EQ(log.events,
            (Lines{"Display work not started: connecting the display did not run: " + why,
                   "Display work not started: showing rows did not run: " + why}));
}

}  // namespace
}  // namespace kelvo
