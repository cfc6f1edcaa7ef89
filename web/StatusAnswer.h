#pragma once

#include <cstddef>
#include <string>

#include "server/TillStatus.h"

namespace kelvo {

// The status answer's body: the till's status as one JSON object (UTF-8), for the shop's
// monitoring, with the web page's clients at the moment of the answer (the pages following the
// rows). Its fields:
//   version, started                         the program's version and start (UTC)
//   display  identifier, kind, state ("connected", "lost" or "none"), since, why, lost (how
//            often it was lost)
//   drawer   kind, opened, failed, lastFailure (null, or time and reason), state ("open",
//            "closed" or "unknown": what the drawer's switch says, where its path can tell),
//            openSince (while open, else null), leftOpen (how often it was left open too long)
//   requests count, register, api, last      the requests since the start: all of them, those
//                                            of the cash register and those of the local API
//   webPage  clients
//   api      served, taken, refused (by reason, each ApiRefusal's name: unauthorized, origin, ...)
// Times are "YYYY-MM-DDThh:mm:ssZ" or null; texts are the settings' and the log's, never a sale's.
std::string StatusJson(const TillStatus& status, size_t webPageClients);

}  // namespace kelvo
