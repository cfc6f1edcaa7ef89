#pragma once

#include <cstdint>
#include <string>

#include "log/LogEvent.h"

namespace kelvo {

// One constructor per kind of event the program records, its facts by name as parameters (code
// page 1252). The kinds no longer recorded (1005, 1300) have none: they stay in the table only so
// that old events still read in words.

// The program.
LogEvent Started(std::string version, std::string program);
LogEvent ConfigurationLoaded(std::string file, std::string displayIdentifier,
                             std::string centreRow1, std::string centreRow2,
                             std::string drawerKind);
LogEvent Ended();
LogEvent EndedAfterError();
LogEvent ThreadNotEnded(std::string thread, std::string call);
// The status file ([STATUS] Fil=) could not be written; file: its path.
LogEvent StatusFileNotWritten(std::string file, std::string why);

// The customer display.
LogEvent DisplayConnected(std::string displayIdentifier);
LogEvent DisplayNotConnected(std::string displayIdentifier, std::string why);
LogEvent DisplayLineLost(int32_t port, std::string why);
LogEvent DisplayLineRestored(int32_t port);
LogEvent DisplayControlFaulted(std::string why);
LogEvent RowsNotShown(std::string why);
LogEvent DisplayWorkNotStarted(std::string why);

// The cash drawer and its port driver. drawer: the drawer in words ("OLIVETTI drawer").
LogEvent DrawerOpened(std::string drawer);
LogEvent DrawerNotOpened(std::string drawer, std::string why);
LogEvent DrawerRequestNotOpened(std::string why);
// What the watch after an opening saw of the drawer; seconds since the opening.
LogEvent DrawerSeenOpen(std::string drawer);
LogEvent DrawerClosed(std::string drawer, uint32_t seconds);
LogEvent DrawerLeftOpen(std::string drawer, uint32_t seconds);
LogEvent DrawerClosedAfterLeftOpen(std::string drawer, uint32_t seconds);
LogEvent DrawerStateUnknown(std::string drawer, std::string why);
LogEvent PortDriverNotStarted(std::string why);

// The web page and the local API. address: where they listen ("127.0.0.1:8080").
LogEvent WebPageServed(std::string address);
LogEvent WebPageNotServedOn(std::string address, std::string why);
LogEvent WebPageNotServed(std::string why);
LogEvent WebPageNoLongerServed(std::string why);
LogEvent ApiServed(std::string address);
LogEvent ApiNotServed(std::string why);
LogEvent ApiNoLongerServed(std::string why);
LogEvent ApiCalledFrom(std::string caller);
LogEvent ApiRequestsRefused(std::string counts);

}  // namespace kelvo
