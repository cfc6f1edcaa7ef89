#include "server/MetricsText.h"

#include <chrono>
#include <cstdint>

#include "rows/DisplayCharset.h"

namespace kelvo {

namespace {

using Drawer = TillStatus::DrawerState;

// A label's value: UTF-8, with the three characters the format escapes.
std::string LabelValue(const std::string& text1252) {
  std::string value;
  for (const char c : Utf8From1252(text1252)) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '"':
        value += "\\\"";
        break;
      case '\n':
        value += "\\n";
        break;
      default:
        value += c;
    }
  }
  return value;
}

std::string Seconds(TillStatus::TimePoint at) {
  return std::to_string(std::chrono::floor<std::chrono::seconds>(at.time_since_epoch()).count());
}

class Families {
 public:
  // A family's head; its samples follow.
  Families& Family(const char* name, const char* type, const char* help) {
    name_ = name;
    text_ += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
    return *this;
  }
  Families& Sample(const std::string& value, const char* label = nullptr,
                   const std::string& labelValue = {}) {
    text_ += name_;
    if (label != nullptr)
      text_ += std::string("{") + label + "=\"" + LabelValue(labelValue) + "\"}";
    text_ += " " + value + "\n";
    return *this;
  }
  Families& Sample(uint64_t value, const char* label = nullptr,
                   const std::string& labelValue = {}) {
    return Sample(std::to_string(value), label, labelValue);
  }
  std::string Text() && { return std::move(text_); }

 private:
  std::string name_;
  std::string text_;
};

}  // namespace

std::string MetricsText(const TillStatus& status, std::optional<size_t> webPageClients) {
  const TillStatus::Display& display = status.display;
  const TillStatus::Drawer& drawer = status.drawer;
  Families out;
  out.Family("kelvo_build_info", "gauge", "The program's version, as a label; always 1.")
      .Sample(1, "version", status.version);
  out.Family("kelvo_start_time_seconds", "gauge",
             "When the program started, in seconds since 1970.")
      .Sample(Seconds(status.startedAt));
  out.Family("kelvo_display_state", "gauge",
             "The customer display's state: 1 for the state it is in, 0 for the others.");
  for (const TillStatus::DisplayState state : kDisplayStates) {
    out.Sample(display.state == state ? 1 : 0, "state", StateName(state));
  }
  out.Family("kelvo_display_lost_total", "counter", "How often the customer display was lost.")
      .Sample(display.lost);
  out.Family("kelvo_drawer_openings_total", "counter",
             "The cash drawer's openings, by result: opened, or failed.")
      .Sample(drawer.opened, "result", "opened")
      .Sample(drawer.failed, "result", "failed");
  // Where the drawer's path cannot tell, the state is not guessed: no sample at all.
  if (drawer.state != Drawer::kUnknown) {
    out.Family("kelvo_drawer_open", "gauge", "1 while the cash drawer is open, 0 while closed.")
        .Sample(drawer.state == Drawer::kOpen ? 1 : 0);
  }
  if (drawer.state == Drawer::kOpen && drawer.openSince) {
    out.Family("kelvo_drawer_open_since_timestamp_seconds", "gauge",
               "Since when the cash drawer is open, in seconds since 1970.")
        .Sample(Seconds(*drawer.openSince));
  }
  out.Family("kelvo_drawer_left_open_total", "counter",
             "How often the cash drawer was left open longer than the alarm allows.")
      .Sample(drawer.leftOpen);
  out.Family("kelvo_requests_total", "counter",
             "The requests taken, by source: the cash register, or the local API.")
      .Sample(status.requests.fromRegister, "source", "register")
      .Sample(status.requests.fromApi, "source", "api");
  if (status.requests.lastAt) {
    out.Family("kelvo_last_request_timestamp_seconds", "gauge",
               "When the last request was taken, in seconds since 1970.")
        .Sample(Seconds(*status.requests.lastAt));
  }
  if (webPageClients) {
    out.Family("kelvo_web_page_clients", "gauge", "The web pages following the rows now.")
        .Sample(static_cast<uint64_t>(*webPageClients));
  }
  return std::move(out).Text();
}

}  // namespace kelvo
