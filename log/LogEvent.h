#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/SystemEventLog.h"

namespace kelvo {

// The changes the program records in its diagnostic log and in Windows' Event Log, each with a
// fixed number: its event ID in the Event Log, and its message in the program's message table.
// The kinds, their numbers and their texts stand in one table, log/EventKinds.def.
enum class LogEventKind : uint16_t {
#define KELVO_EVENT(kind, number, type, device, onlyAfterFailure, text) kind = number,
#include "log/EventKinds.def"
#undef KELVO_EVENT
};

// What an event tells of. The events of one device share the Event Log's allowance, so that a
// device that keeps failing does not fill it (see SystemEventThrottle); the program's own events
// always go in. The drawer's state (seen open, left open, closed, unknown) has an allowance of its
// own: a drawer left open is told at once even when openings failed a moment before.
enum class EventDevice : uint8_t {
  kProgram,
  kDisplay,
  kDrawer,
  kDrawerState,
  kPortDriver,
  kWebPage,
  kApi
};
inline constexpr size_t kEventDeviceCount = 7;

// The facts an event carries, by name: the kinds' texts name them in braces ("{why}"), and the
// log's line, the Event Log's strings and the status board read them by these names.
enum class EventFact : uint8_t {
  kVersion,            // the program's version
  kProgram,            // the program's file and command line
  kFile,               // a file's path
  kDisplayIdentifier,  // the display as the settings name it ("Epson kompatibel comport 3")
  kCentreRow1,         // the settings' centring of the rows, as written there ("J", "N")
  kCentreRow2,
  kDrawerKind,  // the drawer kind as the settings name it ("OLIVETTI", "OPOS:Kassalåda")
  kDrawer,      // the drawer in words ("OLIVETTI drawer")
  kThread,      // a thread's name ("display")
  kCall,        // what a thread was busy with ("DisplayTextAt")
  kWhat,        // what was left as it is
  kPort,        // a COM port's number
  kWhy,         // the reason, in words, with the system's where it has one
  kAddress,     // where a server listens ("127.0.0.1:8080")
  kCaller,      // who called the local API (a page's Origin)
  kCounts,      // the refused requests, counted by reason
  kSeconds,     // whole seconds, as a number
};
inline constexpr size_t kEventFactCount = 17;
// The most facts one kind names.
inline constexpr size_t kMostFactsOfAKind = 5;

// The name a text gives the fact ("displayIdentifier").
std::string_view FactName(EventFact fact);

// One kind of event as the logs write it.
struct LogEventForm {
  LogEventKind kind;
  EventType type;
  EventDevice device;
  // Told to the Event Log only when the device's last event there was a failure: the drawer
  // opens at every sale, and only its coming back is news.
  bool onlyAfterFailure;
  // The text, in code page 1252, with each fact named in braces.
  std::string_view text;
  // The facts in the order the text first names them: the Event Log's %1, %2, ...
  std::array<EventFact, kMostFactsOfAKind> facts;
  size_t factCount;

  std::span<const EventFact> Facts() const { return {facts.data(), factCount}; }
};

// Every kind, in the order of their numbers.
std::span<const LogEventForm> LogEventForms();
const LogEventForm& FormOf(LogEventKind kind);

// One change: its kind and its facts by name (code page 1252), which fill the kind's text. The
// facts are what the program found (a display identifier, a port, the system's reason), never the
// texts of a sale. Each kind has its own constructor, with its facts as parameters
// (log/LogEvents.h): that is how the program makes one.
//
// A fact is at most kMostFactLength characters: a longer one (a reason that quotes a long path,
// say) keeps its beginning and ends in kCutMark. So every event fits the Event Log's limits on
// its strings, and none is lost for its length.
class LogEvent {
 public:
  static constexpr size_t kMostFactLength = 512;
  static constexpr std::string_view kCutMark = "...";

  using NamedFact = std::pair<EventFact, std::string>;

  // A fact the kind's text does not name is not shown; one it names but not given is empty.
  LogEvent(LogEventKind kind, std::vector<NamedFact> facts);

  LogEventKind Kind() const { return kind_; }
  const LogEventForm& Form() const { return FormOf(kind_); }
  // The fact of that name; empty when the event has none.
  const std::string& Fact(EventFact name) const;
  // The facts the text names, in the order it first names them: the Event Log's strings.
  std::vector<std::string> FactsInTextOrder() const;
  // The event in words, as the diagnostic log writes it.
  std::string Text() const;

  bool operator==(const LogEvent&) const = default;

 private:
  LogEventKind kind_;
  std::vector<NamedFact> facts_;
};

}  // namespace kelvo
