// The till's status for the shop's monitoring: the board's figures from the log's changes and the
// intake's requests, and the answer's JSON, read back as JSON.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/LogEvents.h"
#include "server/StatusBoard.h"
#include "tests/support/RecordingLog.h"
#include "web/StatusAnswer.h"

namespace kelvo {
namespace {

namespace json = boost::json;
using enum LogEventKind;
using std::chrono::seconds;

// 2026-12-13 14:00:00 UTC.
constexpr std::chrono::system_clock::time_point kBoardStart{seconds(1797170400)};

struct Board {
  seconds elapsed{0};
  StatusBoard board{"2.2.0", [this] { return kBoardStart + elapsed; }};
  RecordingLog log{&board};

  void At(int second, const LogEvent& event) {
    elapsed = seconds(second);
    log.RecordChange(event);
  }
  json::object Answer(size_t clients = 0) const {
    return json::parse(StatusJson(board.Status(), clients)).as_object();
  }
};

const LogEvent kLoaded = ConfigurationLoaded("C:\\Pos\\KELVOVFD.INI", "Epson kompatibel comport 3",
                                             "N", "N", "OLIVETTI");

TEST(StatusAnswer, TellsTheDisplaysStateSinceWhenAndWhy) {
  const LogEvent connected = DisplayConnected("Epson kompatibel comport 3");
  const LogEvent lost = DisplayLineLost(3, "Writing to COM3: Error 21: The device is not ready.");
  const struct {
    const char* what;
    std::vector<LogEvent> events;  // one a second from the start
    const char* state;
    const char* since;
    const char* why;
  } kCases[] = {
      {"loaded, not yet connected", {kLoaded}, "none", "2026-12-13T14:00:00Z", ""},
      {"connected", {kLoaded, connected}, "connected", "2026-12-13T14:00:01Z", ""},
      {"its line lost",
       {kLoaded, connected, lost},
       "lost",
       "2026-12-13T14:00:02Z",
       "Writing to COM3: Error 21: The device is not ready."},
      {"back",
       {kLoaded, connected, lost, DisplayLineRestored(3)},
       "connected",
       "2026-12-13T14:00:03Z",
       ""},
      {"not connected",
       {kLoaded,
        DisplayNotConnected("Epson kompatibel comport 3", "Opening COM3: Error 2: Not found.")},
       "none",
       "2026-12-13T14:00:01Z",
       "Opening COM3: Error 2: Not found."},
      {"an OPOS control faulted",
       {DisplayConnected("LD-5000"), DisplayControlFaulted("DisplayText: 0x80010105")},
       "lost",
       "2026-12-13T14:00:01Z",
       "DisplayText: 0x80010105"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Board board;
    for (size_t i = 0; i < c.events.size(); ++i) board.At(static_cast<int>(i), c.events[i]);
    const json::object answer = board.Answer();
    const json::object& display = answer.at("display").as_object();
    EXPECT_EQ(display.at("state").as_string(), c.state);
    EXPECT_EQ(display.at("since").as_string(), c.since);
    EXPECT_EQ(display.at("why").as_string(), c.why);
    // The log has the same words.
    EXPECT_EQ(board.log.events.size(), c.events.size());
  }
  Board none;
  EXPECT_TRUE(none.Answer().at("display").at("since").is_null());
  EXPECT_EQ(none.Answer().at("display").at("state").as_string(), "none");
}

TEST(StatusAnswer, NamesTheProgramTheDisplayTheDrawerItsOpeningsAndTheRequests) {
  Board board;
  board.At(0, kLoaded);
  board.At(1, DisplayConnected("Epson kompatibel comport 3"));
  board.At(5, DrawerNotOpened("OLIVETTI drawer", "no port access (the port driver is missing)"));
  board.At(6, DrawerOpened("OLIVETTI drawer"));
  board.elapsed = seconds(7);
  board.board.RequestArrived(TillStatus::RequestSource::kRegister);
  board.elapsed = seconds(9);
  board.board.RequestArrived(TillStatus::RequestSource::kRegister);
  const json::object answer = board.Answer(3);
  EXPECT_EQ(answer.at("version").as_string(), "2.2.0");
  EXPECT_EQ(answer.at("started").as_string(), "2026-12-13T14:00:00Z");
  const json::object& display = answer.at("display").as_object();
  EXPECT_EQ(display.at("identifier").as_string(), "Epson kompatibel comport 3");
  EXPECT_EQ(display.at("kind").as_string(), "serial");
  const json::object& drawer = answer.at("drawer").as_object();
  EXPECT_EQ(drawer.at("kind").as_string(), "OLIVETTI");
  EXPECT_EQ(drawer.at("opened").as_int64(), 1);
  EXPECT_EQ(drawer.at("failed").as_int64(), 1);
  EXPECT_EQ(drawer.at("lastFailure").at("time").as_string(), "2026-12-13T14:00:05Z");
  EXPECT_EQ(drawer.at("lastFailure").at("reason").as_string(),
            "OLIVETTI drawer not opened: no port access (the port driver is missing)");
  EXPECT_EQ(answer.at("requests").at("count").as_int64(), 2);
  EXPECT_EQ(answer.at("requests").at("last").as_string(), "2026-12-13T14:00:09Z");
  EXPECT_EQ(answer.at("webPage").at("clients").as_int64(), 3);
}

// The local API: served as the log says, its requests taken and refused by reason; the requests
// it takes count with the register's (the intake counts them).
TEST(StatusAnswer, TellsTheLocalApiServedTakenAndRefused) {
  Board board;
  const auto api = [&board] { return board.Answer().at("api").as_object(); };
  const json::object none = api();
  EXPECT_FALSE(none.at("served").as_bool());
  EXPECT_EQ(none.at("taken").as_int64(), 0);
  const json::object& refusedNone = none.at("refused").as_object();
  EXPECT_EQ(refusedNone.size(), kApiRefusalCount);
  for (const std::string_view name : kApiRefusalNames) {
    EXPECT_EQ(refusedNone.at(name).as_int64(), 0) << name;
  }

  board.At(0, ApiServed("127.0.0.1:8088"));
  board.board.ApiRequestTaken();
  board.board.ApiRequestTaken();
  board.board.ApiRequestRefused(ApiRefusal::kUnauthorized);
  board.board.ApiRequestRefused(ApiRefusal::kOrigin);
  board.board.ApiRequestRefused(ApiRefusal::kUnauthorized);
  board.board.ApiRequestRefused(ApiRefusal::kBusy);
  json::object served = api();
  EXPECT_TRUE(served.at("served").as_bool());
  EXPECT_EQ(served.at("taken").as_int64(), 2);
  EXPECT_EQ(served.at("refused").at("unauthorized").as_int64(), 2);
  EXPECT_EQ(served.at("refused").at("origin").as_int64(), 1);
  EXPECT_EQ(served.at("refused").at("busy").as_int64(), 1);
  EXPECT_EQ(served.at("refused").at("tooOften").as_int64(), 0);
  EXPECT_EQ(board.Answer().at("requests").at("count").as_int64(), 0);

  board.At(1, ApiNoLongerServed("the system's error"));
  EXPECT_FALSE(api().at("served").as_bool());
  board.At(2, ApiServed("127.0.0.1:8088"));
  board.At(3, ApiNotServed("127.0.0.1:8088: the port is in use by another program"));
  EXPECT_FALSE(api().at("served").as_bool());
  EXPECT_EQ(api().at("taken").as_int64(), 2);
}

// The settings' texts are code page 1252, the answer UTF-8; quotes and control characters in a
// reason cannot break the JSON.
TEST(StatusAnswer, TextsAreUtf8AndEscaped) {
  Board board;
  board.At(0,
           ConfigurationLoaded("C:\\Pos\\KELVOVFD.INI", "K\xF6k \"1\"", "N", "N", "Anv\xE4nds ej"));
  board.At(1, DisplayNotConnected("K\xF6k \"1\"", "line\r\nbreak \x01"));
  const json::object answer = board.Answer();
  EXPECT_EQ(answer.at("display").at("identifier").as_string(), "K\xC3\xB6k \"1\"");
  EXPECT_EQ(answer.at("display").at("kind").as_string(), "OPOS");
  EXPECT_EQ(answer.at("display").at("why").as_string(), "line\r\nbreak \x01");
  EXPECT_EQ(answer.at("drawer").at("kind").as_string(), "Anv\xC3\xA4nds ej");
  EXPECT_TRUE(answer.at("drawer").at("lastFailure").is_null());
}

// The drawer's state as the board has it: open with since when, closed, unknown; openSince only
// while open, even where a closing left the time of the opening behind.
TEST(StatusAnswer, TellsTheDrawersStateAndSinceWhenItIsOpen) {
  using enum TillStatus::DrawerState;
  const struct {
    TillStatus::DrawerState state;
    std::optional<TillStatus::TimePoint> openSince;
    const char* name;
    const char* since;  // nullptr for null
  } kCases[] = {
      {kUnknown, std::nullopt, "unknown", nullptr},
      {kOpen, kBoardStart + seconds(75), "open", "2026-12-13T14:01:15Z"},
      {kClosed, kBoardStart + seconds(75), "closed", nullptr},
      {kUnknown, kBoardStart + seconds(75), "unknown", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TillStatus status;
    status.drawer.state = c.state;
    status.drawer.openSince = c.openSince;
    status.drawer.leftOpen = 2;
    const json::object drawer = json::parse(StatusJson(status, 0)).at("drawer").as_object();
    EXPECT_EQ(drawer.at("state").as_string(), c.name);
    if (c.since == nullptr) {
      EXPECT_TRUE(drawer.at("openSince").is_null());
    } else {
      EXPECT_EQ(drawer.at("openSince").as_string(), c.since);
    }
    EXPECT_EQ(drawer.at("leftOpen").as_int64(), 2);
  }
}

// How often the display was lost counts each loss once, not each report while it stays lost; the
// requests are told by source beside their sum.
TEST(StatusAnswer, CountsTheDisplaysLossesAndTheRequestsBySource) {
  Board board;
  board.At(0, DisplayConnected("Epson kompatibel comport 3"));
  board.At(1, DisplayLineLost(3, "Error 21"));
  board.At(2, DisplayControlFaulted("DisplayText: 0x80010105"));
  board.At(3, DisplayLineRestored(3));
  board.At(4, DisplayLineLost(3, "Error 21"));
  board.board.RequestArrived(TillStatus::RequestSource::kRegister);
  board.board.RequestArrived(TillStatus::RequestSource::kApi);
  board.board.RequestArrived(TillStatus::RequestSource::kRegister);
  const json::object answer = board.Answer();
  EXPECT_EQ(answer.at("display").at("lost").as_int64(), 2);
  EXPECT_EQ(answer.at("requests").at("count").as_int64(), 3);
  EXPECT_EQ(answer.at("requests").at("register").as_int64(), 2);
  EXPECT_EQ(answer.at("requests").at("api").as_int64(), 1);
}

}  // namespace
}  // namespace kelvo
