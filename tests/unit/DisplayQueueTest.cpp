#include "server/DisplayQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "display/TestPattern.h"
#include "platform/KelvoError.h"
#include "rows/DisplayCharset.h"
#include "rows/RowLayout.h"
#include "tests/support/DisplayThreadDevices.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/FakeProcessInfo.h"
#include "tests/support/MemoryProfileStore.h"
#include "tests/support/TestRows.h"
#include "tools/virtual-display/VirtualDisplay.h"

namespace kelvo {
namespace {

using Calls = std::vector<std::string>;

// Every change of the mirror, as "row 1|row 2".
struct MirrorRecorder : MirrorRows {
  Calls shown;
  void ShowRows(const TwoRows& rows) override {
    shown.push_back(MirrorCaption(rows.layout, rows.row1) + "|" +
                    MirrorCaption(rows.layout, rows.row2));
  }
};

// The texts an OPOS control was given for its top row, in order, blanking left out.
Calls TopRowsWritten(const FakeLineDisplay& control) {
  Calls rows;
  for (const std::string& call : control.calls) {
    if (!call.starts_with("DisplayTextAt(0,") || call.find("   ") != std::string::npos) continue;
    const size_t text = call.find(',', 16) + 1;
    rows.push_back(call.substr(text, call.rfind(',') - text));
  }
  return rows;
}

size_t Count(const Calls& calls, const std::string& call) {
  return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

// The display queue on the window's thread, with the display thread on fakes behind it: the
// configuration in memory, the mirror and the boxes recorded.
class DisplayQueueTest : public ::testing::Test, protected DisplayThreadDevices {
 protected:
  void SetIdentifier(const std::string& identifier) {
    store.WriteString("C:\\Pos\\KELVOVFD.INI", "LCD", "ID", identifier);
  }
  // Loads the settings and lets every thread run until the greeting is shown.
  void Load(const std::string& identifier) {
    SetIdentifier(identifier);
    queue.LoadSettings();
    pump.RunFor(10000);
    mirror.shown.clear();
  }
  void Show(const std::string& row1, const std::string& row2) {
    queue.Show(Texts(Row(row1), Row(row2)));
  }
  void ShowAt(uint64_t atMs, const std::string& row1, const std::string& row2) {
    pump.PostAt(atMs, [=, this] { Show(row1, row2); });
  }

  // What the serial display showed at the end of an opening of its port, "row 1|row 2" as its
  // bytes; by default the last opening's, what it shows now.
  std::string SerialShows(std::optional<size_t> opening = std::nullopt) {
    const std::vector<std::string> openings = serial->WrittenPerOpening();
    VirtualDisplay shown;
    shown.Feed(openings.at(opening.value_or(openings.size() - 1)));
    return shown.RawRow(1) + "|" + shown.RawRow(2);
  }
  static std::string Shows(const std::string& row1, const std::string& row2) {
    return PadToWidth(20, row1) + "|" + PadToWidth(20, row2);
  }
  static std::string PatternShown() {
    return Shows(DisplayRowText(kTestPatternLetters), kTestPatternDigits);
  }

  MemoryProfileStore store;
  FakeProcessInfo process;
  SettingsFields fields;
  ServerState state;
  Configuration configuration{store, process, fields, state};
  MirrorRecorder mirror;
  FakeDialogs dialogs;
  DisplayQueue queue{display, configuration, mirror, state, dialogs, log, windowTimers};
};

// Loading comes first: the configuration, the connection on the display thread, the greeting on
// the display, then on the mirror; rows that came meanwhile wait for the greeting (the mirror too)
// and collapse to the newest; rows that came before the settings were read wait as well.
TEST_F(DisplayQueueTest, LoadingConnectsThenGreetsAndTheNewestRowsThatWaitedFollow) {
  Show("Tidig", "rad");
  EXPECT_TRUE(mirror.shown.empty());
  work.thread.held = true;
  SetIdentifier("Kelvo OPOS");
  queue.LoadSettings();
  EXPECT_EQ(fields.displayIdentifier, "Kelvo OPOS") << "read at once";
  EXPECT_EQ(work.thread.Busy(), "connecting the display");
  Show("Under", "anslutningen");
  Show("Nyast", "rader");
  EXPECT_TRUE(mirror.shown.empty());
  work.thread.RunNext();  // the connection
  pump.RunFor(0);
  EXPECT_TRUE(mirror.shown.empty()) << "the display greets first";
  work.thread.RunNext();  // the greeting, then the newest rows on the mirror at once
  pump.RunFor(0);
  EXPECT_EQ(mirror.shown, (Calls{"Kelvo|Vovovozudar", "Nyast|rader"}));
  work.thread.RunNext();  // the newest rows
  pump.RunFor(0);
  EXPECT_EQ(work.thread.Waiting(), 0u);
  EXPECT_EQ(mirror.shown, (Calls{"Kelvo|Vovovozudar", "Nyast|rader"}));
  EXPECT_EQ(TopRowsWritten(*opos), (Calls{"Kelvo", "Nyast"}));
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(queue.Idle());
}

// Once the greeting is under way the mirror follows requests at once again, and does not go back
// to the greeting when the display has written it.
TEST_F(DisplayQueueTest, RowsDuringTheGreetingReachTheMirrorAtOnceAndStayThere) {
  work.thread.held = true;
  SetIdentifier("Kelvo OPOS");
  queue.LoadSettings();
  work.thread.RunNext();  // the connection
  pump.RunFor(0);
  EXPECT_EQ(work.thread.Busy(), "showing rows") << "the greeting";
  Show("Under", "h\xE4lsningen");
  EXPECT_EQ(mirror.shown, Calls{"Under|h\xE4lsningen"});
  work.thread.RunAll();
  pump.RunFor(0);
  work.thread.RunAll();
  EXPECT_EQ(mirror.shown, Calls{"Under|h\xE4lsningen"});
  EXPECT_EQ(TopRowsWritten(*opos), (Calls{"Kelvo", "Under"}));
}

// The mirror follows every request at once; the display is busy with one piece at a time, and the
// rows that wait for it collapse to the newest: neither goes back to older rows.
TEST_F(DisplayQueueTest, RowsCollapseToTheNewestAcrossTheThreadsAndTheMirrorFollowsAtOnce) {
  Load("Kelvo OPOS");
  opos->calls.clear();
  work.thread.held = true;
  Show("1", "A");
  Show("2", "B");
  Show("3", "C");
  EXPECT_EQ(mirror.shown, (Calls{"1|A", "2|B", "3|C"}));
  EXPECT_EQ(work.thread.Waiting(), 1u) << "one piece out; the others wait on the window's side";
  work.thread.RunNext();
  pump.RunFor(0);
  work.thread.RunNext();
  pump.RunFor(0);
  EXPECT_EQ(TopRowsWritten(*opos), (Calls{"1", "3"}));
  EXPECT_EQ(mirror.shown.back(), "3|C");
  EXPECT_TRUE(queue.Idle());
}

// "&Spara" while a slow display works on rows, with newer rows waiting: the loading goes first,
// so the customer's newest rows come after the greeting and stay, on the display and the mirror.
TEST_F(DisplayQueueTest, RowsWaitingWhileTheSettingsAreSavedEndOnTheDisplayAfterTheGreeting) {
  Load("Kelvo OPOS");
  opos->calls.clear();
  work.thread.held = true;
  Show("1", "A");  // out on the display thread
  Show("2", "B");  // waits
  queue.LoadSettings();
  work.thread.held = false;
  work.thread.RunAll();
  pump.RunFor(10000);
  EXPECT_EQ(TopRowsWritten(*opos), (Calls{"1", "Kelvo", "2"}));
  EXPECT_EQ(mirror.shown.back(), "2|B");
  EXPECT_TRUE(queue.Idle());
}

// An error box belongs to its piece: rows that come while it is open wait (and collapse), and a
// display that fails every time shows one box at a time, never two.
TEST_F(DisplayQueueTest, OneBoxAtATimeAndTheNewestRowsFollowTheBox) {
  Load("Kelvo OPOS");
  opos->calls.clear();
  opos->script = [](const std::string& call) -> std::optional<int32_t> {
    if (call.starts_with("DisplayTextAt(1,0,") && call.find("   ") == std::string::npos) {
      throw KelvoError("display gone");
    }
    return std::nullopt;
  };
  int open = 0;
  int mostOpen = 0;
  dialogs.whileOpen = [&] {
    mostOpen = std::max(mostOpen, ++open);
    pump.RunFor(1000);  // the operator reads the box; messages are dispatched meanwhile
    --open;
  };
  ShowAt(100, "2", "B");
  ShowAt(300, "3", "C");
  Show("1", "A");
  pump.RunFor(5000);
  EXPECT_EQ(dialogs.shown, (Calls{"Error report: display gone", "Error report: display gone"}));
  EXPECT_EQ(mostOpen, 1);
  EXPECT_EQ(TopRowsWritten(*opos), (Calls{"1", "3"}));
  EXPECT_EQ(mirror.shown, (Calls{"1|A", "2|B", "3|C"}));
}

// "Spara" while the attempts of a device that never opens run: they end at their next step (no
// failure box for them), and the new settings are connected and greeted at once.
TEST_F(DisplayQueueTest, SavingDuringTheAttemptsEndsThemAndConnectsTheNewSettings) {
  SetIdentifier("Kelvo OPOS");
  opos->script = [](const std::string& call) -> std::optional<int32_t> {
    return call.starts_with("Open(") ? std::optional<int32_t>(106) : std::nullopt;
  };
  int opens = 0;
  opos->onCall = [&](const std::string& call) {
    if (call.starts_with("Open(") && ++opens == 3) {
      // The window's thread meanwhile: "Spara" with another display.
      SetIdentifier("Epson kompatibel comport 3");
      queue.LoadSettings();
    }
  };
  queue.LoadSettings();
  pump.RunFor(10000);
  EXPECT_EQ(opens, 3);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(displays().InCharge(), DisplayInCharge::kSerial);
  EXPECT_TRUE(serial->Written().ends_with("Kelvo\x1F$\x01\x02Vovovozudar"));
  EXPECT_EQ(mirror.shown, Calls{"Kelvo|Vovovozudar"});
  EXPECT_EQ(log.events,
            (Calls{"Display \"Kelvo OPOS\" not connected: the attempts were ended (newer "
                   "settings, or the program's end)",
                   "Display \"Epson kompatibel comport 3\" connected"}));
  EXPECT_LT(work.thread.pump.Now(), 1000u) << "the attempts did not run on";
}

// A display that does not connect: the "Fel" box, with the display still active while it is
// open; then the display is inactive, the greeting is still shown, and rows are not.
TEST_F(DisplayQueueTest, AFailedConnectionIsShownInTheFelBoxThenTheDisplayIsInactive) {
  opos->script = [](const std::string& call) -> std::optional<int32_t> {
    return call.starts_with("Open(") ? std::optional<int32_t>(106) : std::nullopt;
  };
  bool activeWhileOpen = false;
  dialogs.whileOpen = [&] { activeWhileOpen = state.displayActive; };
  SetIdentifier("Kelvo OPOS");
  queue.LoadSettings();
  pump.RunFor(10000);
  EXPECT_EQ(dialogs.shown, Calls{"Fel: Kunde inte ansluta till vovovozudar!"});
  EXPECT_TRUE(activeWhileOpen);
  EXPECT_FALSE(state.displayActive);
  EXPECT_EQ(mirror.shown, Calls{"Kelvo|Vovovozudar"});
  Show("Syns", "inte");
  pump.RunFor(1000);
  EXPECT_EQ(mirror.shown, Calls{"Kelvo|Vovovozudar"});
  EXPECT_EQ(Count(opos->calls, "Open(Kelvo OPOS)"), 20u);
}

// An error the control raises while connecting is shown in the standard error report; no failure
// box and no greeting follow, and the display stays active.
TEST_F(DisplayQueueTest, AnErrorWhileConnectingIsReportedAndTheRestIsLeftOut) {
  opos->script = [](const std::string& call) -> std::optional<int32_t> {
    if (call.starts_with("Open(")) throw KelvoError("Open: no service object");
    return std::nullopt;
  };
  Load("Kelvo OPOS");
  EXPECT_EQ(dialogs.shown, Calls{"Error report: Open: no service object"});
  EXPECT_TRUE(state.displayActive);
  EXPECT_TRUE(TopRowsWritten(*opos).empty());
}

// Display work the display thread cannot be started for is an error of that piece; the next
// piece goes out as ever.
TEST_F(DisplayQueueTest, WorkThatCannotStartIsReportedAndTheNextPieceGoesOut) {
  Load("Kelvo OPOS");
  opos->calls.clear();
  work.thread.refuseRuns = 1;
  Show("1", "A");
  EXPECT_EQ(dialogs.shown,
            Calls{"Error report: Starting a thread: Resource temporarily unavailable"});
  Show("2", "B");
  pump.RunFor(0);
  EXPECT_EQ(TopRowsWritten(*opos), Calls{"2"});
  EXPECT_TRUE(queue.Idle());
}

// An error the display thread reports outside any piece (a timer's) is shown as display work too.
TEST_F(DisplayQueueTest, AnErrorOfTheDisplayThreadIsShown) {
  Load("Kelvo OPOS");
  queue.ReportError("Starting a timer: Error 8");
  EXPECT_EQ(dialogs.shown, Calls{"Error report: Starting a timer: Error 8"});
}

// The end while the attempts run: they end at their next step, nothing is opened, claimed or
// enabled afterwards, what they opened is let go of, and the thread ends.
TEST_F(DisplayQueueTest, TheEndDuringTheAttemptsEndsThemAndLetsGo) {
  SetIdentifier("Kelvo OPOS");
  opos->script = [](const std::string& call) -> std::optional<int32_t> {
    return call == "Claim(1000)" ? std::optional<int32_t>(102) : std::nullopt;
  };
  bool ended = false;
  int claims = 0;
  Calls seen;  // outlives the control, which the thread's end destroys
  size_t endAt = 0;
  opos->onCall = [&](const std::string& call) {
    seen.push_back(call);
    if (call == "Claim(1000)" && ++claims == 3) {
      queue.End([&] { ended = true; });  // the window's thread meanwhile
      endAt = seen.size();
    }
  };
  queue.LoadSettings();
  pump.RunFor(10000);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(work.thread.Ended());
  EXPECT_EQ(Calls(seen.begin() + static_cast<std::ptrdiff_t>(endAt), seen.end()),
            (Calls{"DeviceEnabled=false", "Release", "Close"}));
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(mirror.shown.empty()) << "no greeting";
}

// "Testa displayen": the display the field names in place of the one in charge, the pattern's
// frames each held on the window's timer, then the display of the settings again with the newest
// rows. Rows that come meanwhile reach the mirror at once and the display afterwards; the mirror
// never shows the pattern. Nothing of the settings changes.
TEST_F(DisplayQueueTest, TheTestShowsThePatternOnTheFieldsDisplayThenTheNewestRowsOnTheSavedOne) {
  Load("Epson kompatibel comport 3");
  Show("Hej", "Du");
  pump.RunFor(0);
  log.events.clear();
  mirror.shown.clear();
  queue.TestDisplay("Epson kompatibel comport 5");
  pump.RunFor(0);
  EXPECT_EQ(serial->OpenedName(), "\\\\.\\COM5");
  EXPECT_EQ(SerialShows(), PatternShown());
  pump.RunFor(kTestPatternHoldMs - 1);
  EXPECT_EQ(SerialShows(), PatternShown()) << "held its time";
  pump.RunFor(1);
  EXPECT_EQ(SerialShows(), Shows("Epson kompatibel", "comport 5"));
  Show("Ny", "rad");
  EXPECT_EQ(mirror.shown, (Calls{"Ny|rad"}));
  EXPECT_EQ(SerialShows(), Shows("Epson kompatibel", "comport 5")) << "the rows wait";
  pump.RunFor(kTestPatternHoldMs);
  EXPECT_EQ(serial->OpenedName(), "\\\\.\\COM3");
  EXPECT_EQ(SerialShows(), Shows("Ny", "rad"));
  EXPECT_EQ(serial->WrittenPerOpening().size(), 3u);
  EXPECT_EQ(SerialShows(1), Shows("", "")) << "the tested display left blank";
  EXPECT_EQ(mirror.shown, (Calls{"Ny|rad"}));
  EXPECT_EQ(log.events, (Calls{"Display \"Epson kompatibel comport 5\" connected",
                               "Display \"Epson kompatibel comport 3\" connected"}));
  EXPECT_EQ(state.displayIdentifier, "Epson kompatibel comport 3");
  EXPECT_TRUE(state.displayActive);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(queue.Idle());
}

// The identifier of the settings tested: the display in charge stays connected, and shows the
// rows it showed before once the pattern is over.
TEST_F(DisplayQueueTest, TestingTheSavedDisplayKeepsItAndShowsItsRowsAgain) {
  Load("Epson kompatibel comport 3");
  Show("Hej", "Du");
  pump.RunFor(0);
  queue.TestDisplay("Epson kompatibel comport 3");
  pump.RunFor(0);
  EXPECT_EQ(SerialShows(), PatternShown());
  pump.RunFor(2 * kTestPatternHoldMs);
  EXPECT_EQ(SerialShows(), Shows("Hej", "Du"));
  EXPECT_EQ(serial->WrittenPerOpening().size(), 1u) << "never closed";
  EXPECT_TRUE(queue.Idle());
}

// A display that does not connect: the usual "Fel" box, then the display of the settings comes
// back with its rows, still active.
TEST_F(DisplayQueueTest, ATestDisplayThatDoesNotConnectIsShownInTheFelBoxAndTheSavedOneReturns) {
  Load("Epson kompatibel comport 3");
  Show("Hej", "Du");
  pump.RunFor(0);
  mirror.shown.clear();
  opos->script = [](const std::string& call) -> std::optional<int32_t> {
    return call.starts_with("Open(") ? std::optional<int32_t>(106) : std::nullopt;
  };
  queue.TestDisplay("Kelvo OPOS");
  pump.RunFor(10000);
  EXPECT_EQ(dialogs.shown, Calls{"Fel: Kunde inte ansluta till vovovozudar!"});
  EXPECT_EQ(serial->OpenedName(), "\\\\.\\COM3");
  EXPECT_EQ(SerialShows(), Shows("Hej", "Du"));
  EXPECT_TRUE(state.displayActive);
  EXPECT_TRUE(mirror.shown.empty());
  EXPECT_TRUE(queue.Idle());
}

// During the pattern: pressing the button again starts the test anew with the field's newest
// identifier; "&Spara" ends the test and loads at once, and no return to the old display follows;
// the program's end ends it at once and lets go of the tested display.
TEST_F(DisplayQueueTest, ANewTestSavingOrTheEndDuringThePatternWins) {
  Load("Epson kompatibel comport 3");
  queue.TestDisplay("Epson kompatibel comport 5");
  pump.RunFor(kTestPatternHoldMs + 100);  // the identifier's frame
  queue.TestDisplay("Epson kompatibel comport 6");
  pump.RunFor(0);
  EXPECT_EQ(serial->OpenedName(), "\\\\.\\COM6");
  EXPECT_EQ(SerialShows(), PatternShown()) << "from the start";

  log.events.clear();
  SetIdentifier("Epson kompatibel comport 7");
  queue.LoadSettings();
  pump.RunFor(0);
  EXPECT_EQ(serial->OpenedName(), "\\\\.\\COM7");
  EXPECT_EQ(SerialShows(), Shows("Kelvo", "Vovovozudar"));
  pump.RunFor(3 * kTestPatternHoldMs);
  EXPECT_EQ(log.events, Calls{"Display \"Epson kompatibel comport 7\" connected"});
  EXPECT_EQ(SerialShows(), Shows("Kelvo", "Vovovozudar"));
  EXPECT_TRUE(queue.Idle());

  queue.TestDisplay("Epson kompatibel comport 5");
  pump.RunFor(100);
  bool ended = false;
  queue.End([&] { ended = true; });
  pump.RunFor(0);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(work.thread.Ended());
  EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace kelvo
