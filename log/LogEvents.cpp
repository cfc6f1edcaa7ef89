#include "log/LogEvents.h"

#include <utility>

namespace kelvo {

using enum LogEventKind;
using enum EventFact;

LogEvent Started(std::string version, std::string program) {
  return LogEvent(kStarted, {{kVersion, std::move(version)}, {kProgram, std::move(program)}});
}

LogEvent ConfigurationLoaded(std::string file, std::string displayIdentifier,
                             std::string centreRow1, std::string centreRow2,
                             std::string drawerKind) {
  return LogEvent(kConfigurationLoaded, {{kFile, std::move(file)},
                                         {kDisplayIdentifier, std::move(displayIdentifier)},
                                         {kCentreRow1, std::move(centreRow1)},
                                         {kCentreRow2, std::move(centreRow2)},
                                         {kDrawerKind, std::move(drawerKind)}});
}

LogEvent Ended() { return LogEvent(kEnded, {}); }

LogEvent EndedAfterError() { return LogEvent(kEndedAfterError, {}); }

LogEvent ThreadNotEnded(std::string thread, std::string call) {
  return LogEvent(kThreadNotEnded, {{kThread, std::move(thread)}, {kCall, std::move(call)}});
}

LogEvent StatusFileNotWritten(std::string file, std::string why) {
  return LogEvent(kStatusFileNotWritten, {{kFile, std::move(file)}, {kWhy, std::move(why)}});
}

LogEvent DisplayConnected(std::string displayIdentifier) {
  return LogEvent(kDisplayConnected, {{kDisplayIdentifier, std::move(displayIdentifier)}});
}

LogEvent DisplayNotConnected(std::string displayIdentifier, std::string why) {
  return LogEvent(kDisplayNotConnected,
                  {{kDisplayIdentifier, std::move(displayIdentifier)}, {kWhy, std::move(why)}});
}

LogEvent DisplayLineLost(int32_t port, std::string why) {
  return LogEvent(kDisplayLineLost, {{kPort, std::to_string(port)}, {kWhy, std::move(why)}});
}

LogEvent DisplayLineRestored(int32_t port) {
  return LogEvent(kDisplayLineRestored, {{kPort, std::to_string(port)}});
}

LogEvent DisplayControlFaulted(std::string why) {
  return LogEvent(kDisplayControlFaulted, {{kWhy, std::move(why)}});
}

LogEvent RowsNotShown(std::string why) { return LogEvent(kRowsNotShown, {{kWhy, std::move(why)}}); }

LogEvent DisplayWorkNotStarted(std::string why) {
  return LogEvent(kDisplayWorkNotStarted, {{kWhy, std::move(why)}});
}

LogEvent DrawerOpened(std::string drawer) {
  return LogEvent(kDrawerOpened, {{kDrawer, std::move(drawer)}});
}

LogEvent DrawerNotOpened(std::string drawer, std::string why) {
  return LogEvent(kDrawerNotOpened, {{kDrawer, std::move(drawer)}, {kWhy, std::move(why)}});
}

LogEvent DrawerRequestNotOpened(std::string why) {
  return LogEvent(kDrawerRequestNotOpened, {{kWhy, std::move(why)}});
}

LogEvent DrawerSeenOpen(std::string drawer) {
  return LogEvent(kDrawerSeenOpen, {{kDrawer, std::move(drawer)}});
}

LogEvent DrawerClosed(std::string drawer, uint32_t seconds) {
  return LogEvent(kDrawerClosed,
                  {{kDrawer, std::move(drawer)}, {kSeconds, std::to_string(seconds)}});
}

LogEvent DrawerLeftOpen(std::string drawer, uint32_t seconds) {
  return LogEvent(kDrawerLeftOpen,
                  {{kDrawer, std::move(drawer)}, {kSeconds, std::to_string(seconds)}});
}

LogEvent DrawerClosedAfterLeftOpen(std::string drawer, uint32_t seconds) {
  return LogEvent(kDrawerClosedAfterLeftOpen,
                  {{kDrawer, std::move(drawer)}, {kSeconds, std::to_string(seconds)}});
}

LogEvent DrawerStateUnknown(std::string drawer, std::string why) {
  return LogEvent(kDrawerStateUnknown, {{kDrawer, std::move(drawer)}, {kWhy, std::move(why)}});
}

LogEvent PortDriverNotStarted(std::string why) {
  return LogEvent(kPortDriverNotStarted, {{kWhy, std::move(why)}});
}

LogEvent WebPageServed(std::string address) {
  return LogEvent(kWebPageServed, {{kAddress, std::move(address)}});
}

LogEvent WebPageNotServedOn(std::string address, std::string why) {
  return LogEvent(kWebPageNotServedOn, {{kAddress, std::move(address)}, {kWhy, std::move(why)}});
}

LogEvent WebPageNotServed(std::string why) {
  return LogEvent(kWebPageNotServed, {{kWhy, std::move(why)}});
}

LogEvent WebPageNoLongerServed(std::string why) {
  return LogEvent(kWebPageNoLongerServed, {{kWhy, std::move(why)}});
}

LogEvent ApiServed(std::string address) {
  return LogEvent(kApiServed, {{kAddress, std::move(address)}});
}

LogEvent ApiNotServed(std::string why) { return LogEvent(kApiNotServed, {{kWhy, std::move(why)}}); }

LogEvent ApiNoLongerServed(std::string why) {
  return LogEvent(kApiNoLongerServed, {{kWhy, std::move(why)}});
}

LogEvent ApiCalledFrom(std::string caller) {
  return LogEvent(kApiCalledFrom, {{kCaller, std::move(caller)}});
}

LogEvent ApiRequestsRefused(std::string counts) {
  return LogEvent(kApiRequestsRefused, {{kCounts, std::move(counts)}});
}

}  // namespace kelvo
