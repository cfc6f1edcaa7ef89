// The changes the program tells Windows' Event Log of: each kind's number, type and words (the
// diagnostic log's, and the message table's in the program), and how often a device that keeps
// failing may speak there.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "log/ChangeListener.h"
#include "log/FileDiagnosticLog.h"
#include "log/LogEvent.h"
#include "log/LogEvents.h"
#include "log/SystemEventThrottle.h"
#include "server/StatusBoard.h"
#include "tests/support/FakeSystemEventLog.h"
#include "tests/unit/TempFolder.h"

namespace kelvo {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;
using TimePoint = SystemEventThrottle::TimePoint;
using enum LogEventKind;
using enum EventType;

constexpr TimePoint kStart{std::chrono::hours(24 * 365 * 50)};

// The program's message table as the build writes it: each number's severity and text.
struct Message {
  std::string severity;
  std::string text;
};
std::map<int, Message> MessageTable() {
  std::ifstream file(KELVO_EVENT_MESSAGES_MC);
  EXPECT_TRUE(file) << KELVO_EVENT_MESSAGES_MC;
  std::map<int, Message> messages;
  std::string line;
  int id = 0;
  std::string severity;
  while (std::getline(file, line)) {
    if (line.starts_with("MessageId=")) id = std::stoi(line.substr(10));
    if (line.starts_with("Severity=")) severity = line.substr(9);
    if (line == "Language=English" && std::getline(file, line)) messages[id] = {severity, line};
  }
  return messages;
}

// What the status board reads of the event alone: the figures it changed from a fresh board's.
std::string BoardReading(const LogEvent& event) {
  StatusBoard board("2.2.0", [] { return kStart; });
  board.Changed(event);
  const TillStatus status = board.Status();
  std::string reading;
  const auto add = [&reading](const std::string& figure) {
    reading += (reading.empty() ? "" : "; ") + figure;
  };
  const TillStatus::Display& display = status.display;
  if (!display.identifier.empty()) add("display " + display.identifier + " (" + display.kind + ")");
  if (display.since) {
    const char* state[] = {"none", "connected", "lost"};
    add(std::string("display ") + state[static_cast<int>(display.state)] +
        (display.why.empty() ? "" : ": " + display.why));
  }
  if (!status.drawer.kind.empty()) add("drawer kind " + status.drawer.kind);
  if (status.drawer.opened > 0) add("drawer opened");
  if (status.drawer.failed > 0) add("drawer failed: " + status.drawer.lastFailure);
  if (status.drawer.state != TillStatus::DrawerState::kUnknown) {
    add(std::string("drawer ") +
        (status.drawer.state == TillStatus::DrawerState::kOpen ? "open" : "closed") +
        (status.drawer.openSince == kStart ? " since the event" : ""));
  }
  if (status.drawer.leftOpen > 0) add("drawer left open " + std::to_string(status.drawer.leftOpen));
  if (status.api.served) add("API served");
  return reading;
}

// One row per kind: its number, type, the log's line, the message table's text and what the status
// board reads of it. The drawer's failure is read as the event's whole sentence, the display's
// reason as the bare fact "why".
TEST(EventTable, EachChangeHasItsNumberTypeAndWords) {
  const struct {
    LogEvent event;
    uint16_t id;
    EventType type;
    const char* text;
    const char* message;
    const char* board;
  } kCases[] = {
      {Started("2.2.0", "C:\\Kelvo\\kelvovfd.exe /server"), 1000, kInformation,
       "Started kelvovfd 2.2.0: C:\\Kelvo\\kelvovfd.exe /server", "Started kelvovfd %1: %2%0", ""},
      {ConfigurationLoaded("C:\\Pos\\KELVOVFD.INI", "Epson kompatibel comport 3", "J", "N",
                           "OLIVETTI"),
       1001, kInformation,
       "Configuration loaded from C:\\Pos\\KELVOVFD.INI: [LCD] ID=Epson kompatibel comport 3, "
       "Div_FastC1=J, Div_FastC2=N; [CASHDRAWER] ID=OLIVETTI",
       "Configuration loaded from %1: [LCD] ID=%2, Div_FastC1=%3, Div_FastC2=%4; [CASHDRAWER] "
       "ID=%5%0",
       "display Epson kompatibel comport 3 (serial); display none; drawer kind OLIVETTI"},
      {Ended(), 1002, kInformation, "Ended", "Ended%0", ""},
      {EndedAfterError(), 1003, kError, "Ended after an error", "Ended after an error%0", ""},
      {ThreadNotEnded("display", "DisplayTextAt"), 1004, kError,
       "The display thread did not end: DisplayTextAt did not return",
       "The %1 thread did not end: %2 did not return%0", ""},
      {LogEvent(kLeftAsItIs,
                {{EventFact::kWhat, "The port module"}, {EventFact::kThread, "drawer"}}),
       1005, kWarning, "The port module is left as it is: the drawer thread did not end",
       "%1 is left as it is: the %2 thread did not end%0", ""},
      {StatusFileNotWritten("C:\\Exporter\\kelvovfd.prom",
                            "Writing C:\\Exporter\\kelvovfd.prom.new: Error 5: Access is denied."),
       1006, kWarning,
       "Status file C:\\Exporter\\kelvovfd.prom not written: Writing "
       "C:\\Exporter\\kelvovfd.prom.new: Error 5: Access is denied.",
       "Status file %1 not written: %2%0", ""},
      {DisplayConnected("Epson kompatibel comport 3"), 1100, kInformation,
       "Display \"Epson kompatibel comport 3\" connected", "Display \"%1\" connected%2%0",
       "display Epson kompatibel comport 3 (serial); display connected"},
      {DisplayNotConnected("Epson kompatibel comport 9",
                           "Opening COM9: Error 2: The system cannot find the file specified."),
       1101, kError,
       "Display \"Epson kompatibel comport 9\" not connected: Opening COM9: Error 2: The system "
       "cannot find the file specified.",
       "Display \"%1\" not connected: %2%3%0",
       "display Epson kompatibel comport 9 (serial); display none: Opening COM9: Error 2: The "
       "system cannot find the file specified."},
      {DisplayLineLost(3, "Writing to COM3: Error 21: The device is not ready."), 1102, kWarning,
       "Serial display on COM3: line lost (Writing to COM3: Error 21: The device is not ready.), "
       "opening it again",
       "Serial display on COM%1: line lost (%2), opening it again%3%0",
       "display lost: Writing to COM3: Error 21: The device is not ready."},
      {DisplayLineRestored(3), 1103, kInformation, "Serial display on COM3: line restored",
       "Serial display on COM%1: line restored%2%0", "display connected"},
      {DisplayControlFaulted("DisplayText: 0x80010105"), 1104, kError,
       "Display control faulted: DisplayText: 0x80010105; it is not used again until the display "
       "is connected anew",
       "Display control faulted: %1; it is not used again until the display is connected anew%2%0",
       "display lost: DisplayText: 0x80010105"},
      {RowsNotShown("DisplayText: 0x80020009"), 1105, kError,
       "Rows not shown: DisplayText: 0x80020009", "Rows not shown: %1%2%0", ""},
      {DisplayWorkNotStarted("the display thread is busy"), 1106, kError,
       "Display work not started: the display thread is busy", "Display work not started: %1%2%0",
       "display none: the display thread is busy"},
      {DrawerOpened("OLIVETTI drawer"), 1200, kInformation, "OLIVETTI drawer opened",
       "%1 opened%2%0", "drawer opened"},
      {DrawerNotOpened("OLIVETTI drawer", "no port access"), 1201, kError,
       "OLIVETTI drawer not opened: no port access", "%1 not opened: %2%3%0",
       "drawer failed: OLIVETTI drawer not opened: no port access"},
      {DrawerRequestNotOpened("\"X\" is no drawer kind"), 1202, kError,
       "Drawer not opened: \"X\" is no drawer kind", "Drawer not opened: %1%2%0",
       "drawer failed: Drawer not opened: \"X\" is no drawer kind"},
      {DrawerSeenOpen("Drawer on network printer 127.0.0.1:9100"), 1203, kInformation,
       "Drawer on network printer 127.0.0.1:9100 is open", "%1 is open%2%0",
       "drawer open since the event"},
      {DrawerClosed("Drawer on COM3", 4), 1204, kInformation,
       "Drawer on COM3 closed after 4 seconds", "%1 closed after %2 seconds%3%0", "drawer closed"},
      {DrawerLeftOpen("OPOS drawer \"Kassa\"", 60), 1205, kWarning,
       "OPOS drawer \"Kassa\" left open for 60 seconds", "%1 left open for %2 seconds%3%0",
       "drawer left open 1"},
      {DrawerClosedAfterLeftOpen("Drawer on COM3", 75), 1206, kInformation,
       "Drawer on COM3 closed, open for 75 seconds in all",
       "%1 closed, open for %2 seconds in all%3%0", "drawer closed"},
      {DrawerStateUnknown("Drawer on COM3", "still open after 600 seconds, no longer watched"),
       1207, kWarning,
       "Drawer on COM3 state unknown: still open after 600 seconds, no longer watched",
       "%1 state unknown: %2%3%0", ""},
      {LogEvent(kPortDriverNotInstalled, {{EventFact::kFile, "C:\\Kelvo\\zlportio.sys"},
                                          {EventFact::kWhy, "Users may change it"}}),
       1300, kError, "Port driver C:\\Kelvo\\zlportio.sys not installed: Users may change it",
       "Port driver %1 not installed: %2%3%0", ""},
      {PortDriverNotStarted("Error 1058"), 1301, kError, "Port driver not started: Error 1058",
       "Port driver not started: %1%2%0", ""},
      {WebPageServed("[::]:8080"), 1400, kInformation, "Web page served on [::]:8080",
       "Web page served on %1%2%0", ""},
      {WebPageNotServedOn("127.0.0.1:80", "the port is in use"), 1401, kError,
       "Web page not served on 127.0.0.1:80: the port is in use",
       "Web page not served on %1: %2%3%0", ""},
      {WebPageNotServed("[WEBB] Port=x is not a port number (1-65535)"), 1402, kError,
       "Web page not served: [WEBB] Port=x is not a port number (1-65535)",
       "Web page not served: %1%2%0", ""},
      {WebPageNoLongerServed("Error 10050"), 1403, kError, "Web page no longer served: Error 10050",
       "Web page no longer served: %1%2%0", ""},
      {ApiServed("127.0.0.1:8088"), 1500, kInformation, "Local API served on 127.0.0.1:8088",
       "Local API served on %1%2%0", "API served"},
      {ApiNotServed("[API] no Nyckel="), 1501, kError,
       "Local API not served: [API] no Nyckel=", "Local API not served: %1%2%0", ""},
      {ApiNoLongerServed("Error 10050"), 1502, kError, "Local API no longer served: Error 10050",
       "Local API no longer served: %1%2%0", ""},
      {ApiCalledFrom("https://kassa.example"), 1503, kInformation,
       "Local API called from https://kassa.example", "Local API called from %1%2%0", ""},
      {ApiRequestsRefused("3 without the key"), 1504, kWarning,
       "Local API requests refused: 3 without the key", "Local API requests refused: %1%2%0", ""},
  };
  ASSERT_EQ(std::size(kCases), LogEventForms().size()) << "one row per kind";
  std::map<int, Message> messages = MessageTable();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const SystemEvent system = SystemEventThrottle::ForEventLog(c.event);
    EXPECT_EQ(system.id, c.id);
    EXPECT_EQ(system.type, c.type);
    EXPECT_EQ(c.event.Text(), c.text);
    // The facts, and for a device's event the empty note of a single event.
    std::vector<std::string> strings = c.event.FactsInTextOrder();
    if (c.event.Form().device != EventDevice::kProgram) strings.push_back("");
    EXPECT_EQ(system.strings, strings);
    EXPECT_EQ(messages[c.id].text, c.message);
    EXPECT_EQ(BoardReading(c.event), c.board);
  }
}

// The program's message table says what the log says: each number's type and text, the facts in
// their places, and for a device's event the note last.
// The message as Windows fills it: %1 to %99 the strings, %0 the message's end.
std::string FillMessage(const std::string& text, const std::vector<std::string>& strings) {
  std::string filled;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%' || i + 1 == text.size() ||
        !std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
      filled += text[i];
      continue;
    }
    size_t number = static_cast<size_t>(text[++i] - '0');
    if (number == 0) break;
    if (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
      number = number * 10 + static_cast<size_t>(text[++i] - '0');
    }
    if (number <= strings.size()) filled += strings[number - 1];
  }
  return filled;
}

TEST(EventTable, TheProgramsMessageTableHasEveryKindInTheLogsWords) {
  std::map<int, Message> messages = MessageTable();
  const std::map<EventType, std::string> kSeverity = {
      {kInformation, "Informational"}, {kWarning, "Warning"}, {kError, "Error"}};
  ASSERT_EQ(messages.size(), LogEventForms().size());
  for (const LogEventForm& form : LogEventForms()) {
    const int number = static_cast<int>(form.kind);
    SCOPED_TRACE(number);
    ASSERT_TRUE(messages.contains(number));
    EXPECT_EQ(messages[number].severity, kSeverity.at(form.type));
    // Filled with the Event Log's strings of an event that stands for several, the message reads
    // as the log's line with the note after it.
    std::vector<LogEvent::NamedFact> facts;
    for (const EventFact fact : form.Facts())
      facts.emplace_back(fact, "<" + std::string(FactName(fact)) + ">");
    const LogEvent event(form.kind, facts);
    const SystemEvent system = SystemEventThrottle::ForEventLog(event, 57, minutes(10));
    const std::string note =
        form.device == EventDevice::kProgram ? "" : " (57 times in 10 minutes)";
    EXPECT_EQ(system.strings.size(), form.factCount + (note.empty() ? 0 : 1));
    EXPECT_EQ(FillMessage(messages[number].text, system.strings), event.Text() + note);
  }
}

// The count a report stands for: 1, or the note's.
uint32_t CountOf(const SystemEvent& event) {
  static const std::regex kNote(R"( \((\d+) times in \d+ minutes?\))");
  std::smatch match;
  if (!event.strings.empty() && std::regex_match(event.strings.back(), match, kNote)) {
    return static_cast<uint32_t>(std::stoul(match[1]));
  }
  return 1;
}

TEST(SystemEventThrottleTest, ADrawerFailingAThousandTimesAnHourGivesAtMostSevenEventsForAll) {
  SystemEventThrottle throttle;
  const LogEvent failure = DrawerNotOpened("OLIVETTI drawer", "no port access");
  std::vector<SystemEvent> reports;
  for (int i = 0; i < 1000; ++i) {
    const auto now = kStart + std::chrono::milliseconds(3600 * i);
    for (const SystemEvent& event : throttle.Offer(failure, now)) reports.push_back(event);
    if (i == 0) {
      ASSERT_EQ(reports.size(), 1u) << "the first failure goes in at once";
    }
  }
  for (const SystemEvent& event : throttle.Remaining()) reports.push_back(event);
  EXPECT_LE(reports.size(), 7u);
  uint32_t counted = 0;
  for (const SystemEvent& event : reports) {
    EXPECT_EQ(event.id, 1201);
    counted += CountOf(event);
  }
  EXPECT_EQ(counted, 1000u) << "every failure is counted once";
  EXPECT_EQ(reports[1].strings.back(), " (166 times in 10 minutes)");
}

TEST(SystemEventThrottleTest, ADisplayThatComesBackIsToldAtOnceAndALineBreakIsABlank) {
  SystemEventThrottle throttle;
  using Ids = std::vector<uint16_t>;
  const auto ids = [&](const LogEvent& event, TimePoint at) {
    Ids result;
    for (const SystemEvent& report : throttle.Offer(event, at)) result.push_back(report.id);
    return result;
  };
  EXPECT_EQ(ids(DisplayConnected("Epson kompatibel comport 3"), kStart), Ids{1100});
  EXPECT_EQ(ids(DisplayLineLost(3, "Error 21"), kStart + minutes(1)), Ids{1102});
  EXPECT_EQ(ids(DisplayLineRestored(3), kStart + minutes(2)), Ids{1103});
  const SystemEvent event = SystemEventThrottle::ForEventLog(
      DisplayNotConnected("Kelvo OPOS", "Open failed\r\nsee the vendor"));
  EXPECT_EQ(event.strings[1], "Open failed  see the vendor");
}

// A fact longer than the cap (a reason that quotes a long path or what a device was given) is
// cut to the cap and marked, in the log's line and the Event Log's strings alike, so that no event
// is too long to be reported; a fact at the cap stays whole.
TEST(EventFacts, AFactOverTheCapIsCutAndMarked) {
  const std::string atCap(LogEvent::kMostFactLength, 'a');
  const std::string over =
      std::string(LogEvent::kMostFactLength - 3, 'b') + "tail of a long reason";
  const LogEvent event = DisplayNotConnected(atCap, over);
  const std::string cut = std::string(LogEvent::kMostFactLength - 3, 'b') + "...";
  EXPECT_EQ(event.FactsInTextOrder(), (std::vector<std::string>{atCap, cut}));
  EXPECT_EQ(event.Text(), "Display \"" + atCap + "\" not connected: " + cut);
  const SystemEvent reported = SystemEventThrottle::ForEventLog(event);
  EXPECT_EQ(reported.strings[0], atCap);
  EXPECT_EQ(reported.strings[1], cut);
}

TEST(SystemEventThrottleTest, AFlappingLineEndsWithTheDevicesLastEventAndEveryOneCounted) {
  SystemEventThrottle throttle;
  std::vector<SystemEvent> reports;
  const auto offer = [&](const LogEvent& event, TimePoint at) {
    for (const SystemEvent& report : throttle.Offer(event, at)) reports.push_back(report);
  };
  // Lost and back every 30 s for 25 minutes, then lost for good.
  int events = 0;
  for (int i = 0; i < 50; ++i, events += 2) {
    offer(DisplayLineLost(3, "Error 21"), kStart + seconds(30 * i));
    offer(DisplayLineRestored(3), kStart + seconds(30 * i + 15));
  }
  offer(DisplayLineLost(3, "Error 21"), kStart + minutes(25));
  ++events;
  EXPECT_LE(reports.size(), 8u);
  for (const SystemEvent& event : throttle.Due(kStart + minutes(40))) reports.push_back(event);
  EXPECT_EQ(reports.back().id, 1102) << "the Event Log's last word is that the line is lost";
  EXPECT_TRUE(throttle.Remaining().empty());
  int counted = 0;
  for (const SystemEvent& event : reports) counted += static_cast<int>(CountOf(event));
  EXPECT_EQ(counted, events);
}

TEST(SystemEventThrottleTest, AnOpenedDrawerIsNewsOnlyAfterAFailureAndComesAfterIt) {
  SystemEventThrottle throttle;
  const LogEvent opened = DrawerOpened("OLIVETTI drawer");
  const LogEvent failed = DrawerNotOpened("OLIVETTI drawer", "no port access");
  using Ids = std::vector<uint16_t>;
  const auto ids = [](const std::vector<SystemEvent>& events) {
    Ids result;
    for (const SystemEvent& event : events) result.push_back(event.id);
    return result;
  };
  EXPECT_EQ(ids(throttle.Offer(opened, kStart)), Ids{});
  EXPECT_EQ(ids(throttle.Offer(failed, kStart + seconds(1))), Ids{1201});
  EXPECT_EQ(ids(throttle.Offer(opened, kStart + seconds(2))), Ids{1200});
  EXPECT_EQ(ids(throttle.Offer(opened, kStart + seconds(3))), Ids{});
  // A failure within ten minutes of the last is held; the opening after it is news, held too,
  // and both go in at their time, in the order they came.
  EXPECT_EQ(ids(throttle.Offer(failed, kStart + seconds(4))), Ids{});
  EXPECT_EQ(ids(throttle.Offer(opened, kStart + seconds(5))), Ids{});
  EXPECT_EQ(throttle.NextDue(), kStart + seconds(1) + SystemEventThrottle::kQuietFor);
  EXPECT_EQ(ids(throttle.Due(kStart + minutes(9))), Ids{});
  EXPECT_EQ(ids(throttle.Due(kStart + minutes(11))), (Ids{1201, 1200}));
  // The program's own events are never held.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ids(throttle.Offer(Started("2.2.0", "kelvovfd.exe"), kStart)), Ids{1000});
  }
}

// A drawer left open is told at once, and so is its closing, even when openings failed a moment
// before: the failures' allowance does not hold the alarm back for ten minutes. Left open again
// within ten minutes, it is held and counted as the failures are.
TEST(SystemEventThrottleTest, ADrawerLeftOpenIsToldAtOnceWhateverTheOpeningsDid) {
  SystemEventThrottle throttle;
  const std::string drawer = "Drawer on network printer 127.0.0.1:9100";
  using Ids = std::vector<uint16_t>;
  const auto ids = [](const std::vector<SystemEvent>& events) {
    Ids result;
    for (const SystemEvent& event : events) result.push_back(event.id);
    return result;
  };
  EXPECT_EQ(ids(throttle.Offer(DrawerNotOpened(drawer, "no answer"), kStart)), Ids{1201});
  EXPECT_EQ(ids(throttle.Offer(DrawerOpened(drawer), kStart + seconds(5))), Ids{1200});
  EXPECT_EQ(ids(throttle.Offer(DrawerSeenOpen(drawer), kStart + seconds(6))), Ids{});
  EXPECT_EQ(ids(throttle.Offer(DrawerLeftOpen(drawer, 60), kStart + seconds(65))), Ids{1205});
  EXPECT_EQ(ids(throttle.Offer(DrawerClosedAfterLeftOpen(drawer, 90), kStart + seconds(95))),
            Ids{1206});
  EXPECT_EQ(ids(throttle.Offer(DrawerLeftOpen(drawer, 60), kStart + minutes(3))), Ids{});
  EXPECT_EQ(ids(throttle.Due(kStart + seconds(65) + SystemEventThrottle::kQuietFor)), Ids{1205});
}

// The file log tells the system's event log from its writer thread: the changes (not the other
// lines), the held ones once a later line finds them due, and the rest at its end.
TEST(FileDiagnosticLogEvents, ChangesReachTheSystemLogHeldOnesLaterAndTheRestAtTheEnd) {
  TempFolder folder("system-events");
  std::atomic<int64_t> minute{0};
  const auto systemLog = std::make_shared<FakeSystemEventLog>();
  const FakeSystemEventLog& system = *systemLog;
  FileDiagnosticLog log((folder.Path() / "kelvovfd.log").string(),
                        [&minute] { return kStart + minutes(minute.load()); }, systemLog);
  const LogEvent failed = DrawerNotOpened("OLIVETTI drawer", "no port access");
  log.Record("Web page visited from 192.168.1.20");
  log.RecordChange(failed);
  minute = 1;
  log.RecordChange(failed);
  log.RecordChange(failed);
  ASSERT_TRUE(log.WaitUntilWritten(30'000));
  ASSERT_EQ(system.Reported().size(), 1u);
  EXPECT_EQ(system.Reported()[0], SystemEventThrottle::ForEventLog(failed));
  minute = 12;
  log.RecordChange(WebPageServed("[::]:8080"));
  ASSERT_TRUE(log.WaitUntilWritten(30'000));
  std::vector<SystemEvent> reported = system.Reported();
  ASSERT_EQ(reported.size(), 3u);
  EXPECT_EQ(reported[1], SystemEventThrottle::ForEventLog(failed, 2, minutes(1)));
  EXPECT_EQ(reported[2].id, 1400);
  log.RecordChange(failed);
  log.RecordLast(Ended());
  ASSERT_TRUE(log.Finish(30'000));
  reported = system.Reported();
  ASSERT_EQ(reported.size(), 5u);
  EXPECT_EQ(reported[3], SystemEventThrottle::ForEventLog(failed)) << "the held one before the end";
  EXPECT_EQ(reported[4].id, 1002);
}

// The log's listener hears every change as it is recorded, the last one too and one recorded after
// it, which the file no longer takes; never a plain line.
TEST(FileDiagnosticLogEvents, TheListenerHearsEveryChange) {
  struct Heard : ChangeListener {
    std::vector<LogEventKind> kinds;
    void Changed(const LogEvent& event) override { kinds.push_back(event.Kind()); }
  } heard;
  TempFolder folder("system-events-listener");
  FileDiagnosticLog log((folder.Path() / "kelvovfd.log").string(), [] { return kStart; }, nullptr,
                        &heard);
  log.Record("Web page visited from 192.168.1.20");
  log.RecordChange(DrawerOpened("OLIVETTI drawer"));
  log.RecordLast(Ended());
  log.RecordChange(DisplayLineRestored(3));
  EXPECT_EQ(heard.kinds, (std::vector<LogEventKind>{kDrawerOpened, kEnded, kDisplayLineRestored}));
  ASSERT_TRUE(log.Finish(30'000));
}

}  // namespace
}  // namespace kelvo
