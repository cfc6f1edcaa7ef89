#include "web/StatusAnswer.h"

#include <optional>

#include "rows/DisplayCharset.h"
#include "web/JsonText.h"

namespace kelvo {

namespace {

// A JSON string of a code page 1252 text.
std::string Text(const std::string& text) { return JsonString(Utf8From1252(text)); }

std::string ApiJson(const TillStatus::Api& api) {
  std::string refused;
  for (size_t i = 0; i < api.refused.size(); ++i) {
    refused += (i == 0 ? "\"" : ",\"") + std::string(kApiRefusalNames[i]) +
               "\":" + std::to_string(api.refused[i]);
  }
  return std::string("{\"served\":") + (api.served ? "true" : "false") +
         ",\"taken\":" + std::to_string(api.taken) + ",\"refused\":{" + refused + "}}";
}

}  // namespace

std::string StatusJson(const TillStatus& status, size_t webPageClients) {
  const TillStatus::Display& display = status.display;
  const TillStatus::Drawer& drawer = status.drawer;
  const std::string lastFailure = drawer.lastFailureAt
                                      ? "{\"time\":" + JsonTime(drawer.lastFailureAt) +
                                            ",\"reason\":" + Text(drawer.lastFailure) + "}"
                                      : "null";
  return "{\"version\":" + Text(status.version) + ",\"started\":" + JsonTime(status.startedAt) +
         ",\"display\":{\"identifier\":" + Text(display.identifier) +
         ",\"kind\":" + Text(display.kind) + ",\"state\":" + JsonString(StateName(display.state)) +
         ",\"since\":" + JsonTime(display.since) + ",\"why\":" + Text(display.why) +
         ",\"lost\":" + std::to_string(display.lost) +
         "},\"drawer\":{\"kind\":" + Text(drawer.kind) +
         ",\"opened\":" + std::to_string(drawer.opened) +
         ",\"failed\":" + std::to_string(drawer.failed) + ",\"lastFailure\":" + lastFailure +
         ",\"state\":" + JsonString(StateName(drawer.state)) + ",\"openSince\":" +
         JsonTime(drawer.state == TillStatus::DrawerState::kOpen ? drawer.openSince
                                                                 : std::nullopt) +
         ",\"leftOpen\":" + std::to_string(drawer.leftOpen) +
         "},\"requests\":{\"count\":" + std::to_string(status.requests.count) +
         ",\"register\":" + std::to_string(status.requests.fromRegister) +
         ",\"api\":" + std::to_string(status.requests.fromApi) +
         ",\"last\":" + JsonTime(status.requests.lastAt) +
         "},\"webPage\":{\"clients\":" + std::to_string(webPageClients) +
         "},\"api\":" + ApiJson(status.api) + "}\n";
}

}  // namespace kelvo
