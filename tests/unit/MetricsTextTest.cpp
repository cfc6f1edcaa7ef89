// The till's figures in Prometheus' text format, for each state of the display and the drawer,
// read back by the Prometheus client's own parser (tests/support/prometheus_text.py) rather than
// compared as a string: what counts is what a scraper understands.
#include "server/MetricsText.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/unit/TempFolder.h"

namespace kelvo {
namespace {

using std::chrono::seconds;
using Lines = std::vector<std::string>;

// 2026-12-13 14:00:00 UTC.
constexpr std::chrono::system_clock::time_point kMetricsStart{seconds(1797170400)};

struct Read {
  int exitCode = -1;
  Lines lines;  // what the parser understood, sorted (see the reader)
};

// The reader's output for text: every family's type and every sample, one a line.
Read ReadBack(const std::string& text) {
  TempFolder folder("kelvo-metrics");
  const std::string file = (folder.Path() / "metrics.prom").string();
  std::ofstream(file, std::ios::binary) << text;
  const std::string command =
      std::string("/usr/bin/python3 '") + KELVO_PROMETHEUS_READER + "' '" + file + "' 2>&1";
  Read read;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return read;
  std::string output;
  std::array<char, 4096> buffer;
  while (const size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
    output.append(buffer.data(), n);
  }
  const int status = pclose(pipe);
  read.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  for (size_t start = 0; start < output.size();) {
    const size_t end = output.find('\n', start);
    read.lines.push_back(output.substr(start, end - start));
    start = end == std::string::npos ? output.size() : end + 1;
  }
  return read;
}

// The families every text has, whatever the state.
const Lines kAlwaysTyped = {
    "# TYPE kelvo_build_info gauge",         "# TYPE kelvo_display_lost counter",
    "# TYPE kelvo_display_state gauge",      "# TYPE kelvo_drawer_left_open counter",
    "# TYPE kelvo_drawer_openings counter",  "# TYPE kelvo_requests counter",
    "# TYPE kelvo_start_time_seconds gauge",
};

TEST(MetricsText, EveryStateReadsBackAsTheParserUnderstandsIt) {
  using Display = TillStatus::DisplayState;
  using Drawer = TillStatus::DrawerState;
  TillStatus fresh;
  fresh.version = "2.2.0";
  fresh.startedAt = kMetricsStart;

  TillStatus busy = fresh;
  busy.display.state = Display::kConnected;
  busy.display.lost = 2;
  busy.drawer.opened = 7;
  busy.drawer.failed = 1;
  busy.drawer.state = Drawer::kOpen;
  busy.drawer.openSince = kMetricsStart + seconds(95);
  busy.drawer.leftOpen = 3;
  busy.requests = {
      .count = 12, .fromRegister = 10, .fromApi = 2, .lastAt = kMetricsStart + seconds(90)};

  TillStatus closed = busy;
  closed.display.state = Display::kLost;
  closed.drawer.state = Drawer::kClosed;  // openSince stays behind from the opening: not told

  TillStatus unknownAgain = busy;
  unknownAgain.display.state = Display::kNone;
  unknownAgain.drawer.state = Drawer::kUnknown;

  const struct {
    const char* what;
    TillStatus status;
    std::optional<size_t> clients;
    Lines lines;  // besides kAlwaysTyped
  } kCases[] = {
      {"just started, no web page",
       fresh,
       std::nullopt,
       {"kelvo_build_info{version=\"2.2.0\"} 1", "kelvo_display_lost_total 0",
        "kelvo_display_state{state=\"connected\"} 0", "kelvo_display_state{state=\"lost\"} 0",
        "kelvo_display_state{state=\"none\"} 1", "kelvo_drawer_left_open_total 0",
        "kelvo_drawer_openings_total{result=\"failed\"} 0",
        "kelvo_drawer_openings_total{result=\"opened\"} 0",
        "kelvo_requests_total{source=\"api\"} 0", "kelvo_requests_total{source=\"register\"} 0",
        "kelvo_start_time_seconds 1797170400"}},
      {"connected, drawer open, pages open",
       busy,
       3,
       {"# TYPE kelvo_drawer_open gauge", "# TYPE kelvo_drawer_open_since_timestamp_seconds gauge",
        "# TYPE kelvo_last_request_timestamp_seconds gauge", "# TYPE kelvo_web_page_clients gauge",
        "kelvo_build_info{version=\"2.2.0\"} 1", "kelvo_display_lost_total 2",
        "kelvo_display_state{state=\"connected\"} 1", "kelvo_display_state{state=\"lost\"} 0",
        "kelvo_display_state{state=\"none\"} 0", "kelvo_drawer_left_open_total 3",
        "kelvo_drawer_open 1", "kelvo_drawer_open_since_timestamp_seconds 1797170495",
        "kelvo_drawer_openings_total{result=\"failed\"} 1",
        "kelvo_drawer_openings_total{result=\"opened\"} 7",
        "kelvo_last_request_timestamp_seconds 1797170490", "kelvo_requests_total{source=\"api\"} 2",
        "kelvo_requests_total{source=\"register\"} 10", "kelvo_start_time_seconds 1797170400",
        "kelvo_web_page_clients 3"}},
      {"display lost, drawer closed: no time it is open since",
       closed,
       0,
       {"# TYPE kelvo_drawer_open gauge", "# TYPE kelvo_last_request_timestamp_seconds gauge",
        "# TYPE kelvo_web_page_clients gauge", "kelvo_build_info{version=\"2.2.0\"} 1",
        "kelvo_display_lost_total 2", "kelvo_display_state{state=\"connected\"} 0",
        "kelvo_display_state{state=\"lost\"} 1", "kelvo_display_state{state=\"none\"} 0",
        "kelvo_drawer_left_open_total 3", "kelvo_drawer_open 0",
        "kelvo_drawer_openings_total{result=\"failed\"} 1",
        "kelvo_drawer_openings_total{result=\"opened\"} 7",
        "kelvo_last_request_timestamp_seconds 1797170490", "kelvo_requests_total{source=\"api\"} 2",
        "kelvo_requests_total{source=\"register\"} 10", "kelvo_start_time_seconds 1797170400",
        "kelvo_web_page_clients 0"}},
      {"the drawer's state unknown again: no drawer_open at all",
       unknownAgain,
       std::nullopt,
       {"# TYPE kelvo_last_request_timestamp_seconds gauge",
        "kelvo_build_info{version=\"2.2.0\"} 1", "kelvo_display_lost_total 2",
        "kelvo_display_state{state=\"connected\"} 0", "kelvo_display_state{state=\"lost\"} 0",
        "kelvo_display_state{state=\"none\"} 1", "kelvo_drawer_left_open_total 3",
        "kelvo_drawer_openings_total{result=\"failed\"} 1",
        "kelvo_drawer_openings_total{result=\"opened\"} 7",
        "kelvo_last_request_timestamp_seconds 1797170490", "kelvo_requests_total{source=\"api\"} 2",
        "kelvo_requests_total{source=\"register\"} 10", "kelvo_start_time_seconds 1797170400"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string text = MetricsText(c.status, c.clients);
    const Read read = ReadBack(text);
    ASSERT_EQ(read.exitCode, 0) << read.lines.front() << "\n" << text;
    Lines expected = kAlwaysTyped;
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(read.lines, expected) << text;
  }
}

// A label's value is any text of the build's: backslashes, quotes and line ends are escaped as the
// format asks, and a code page 1252 letter arrives as the same letter in UTF-8.
TEST(MetricsText, ALabelValueIsEscapedAndInUtf8) {
  TillStatus status;
  status.version = "2.2\\beta \"rc\"\nnext \xC5";
  const Read read = ReadBack(MetricsText(status, std::nullopt));
  ASSERT_EQ(read.exitCode, 0) << read.lines.front();
  EXPECT_NE(std::find(read.lines.begin(), read.lines.end(),
                      "kelvo_build_info{version=\"2.2\\\\beta \\\"rc\\\"\\nnext \xC3\x85\"} 1"),
            read.lines.end());
}

// The reader is strict where a scraper is: it catches the faults the text must not have.
TEST(MetricsText, TheReaderRefusesWhatAScraperWouldMisread) {
  for (const char* text : {
           "# HELP a_total A.\n# TYPE a_total counter\na_total 1",  // no newline at the end
           "# TYPE a gauge\na 1\n",                                 // no help
           "# HELP a A.\na 1\n",                                    // no type
           "# HELP a A.\n# TYPE a counter\na 1\n",                  // a counter without _total
           "# HELP a A.\n# TYPE a gauge\na{v=\"x\"y\"} 1\n",        // a quote not escaped
           "# HELP a A.\n# TYPE a gauge\na 1\na 2\n",               // a sample twice
       }) {
    EXPECT_NE(ReadBack(text).exitCode, 0) << text;
  }
}

}  // namespace
}  // namespace kelvo
