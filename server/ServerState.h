#pragma once

#include <string>

namespace kelvo {

// The settings in force, as the window's thread uses them: one object, owned by the program's
// composition, filled by the configuration and read by the request intake and the display queue.
struct ServerState {
  // Whether requests 1 and 2 are shown: on from every loading of the configuration, off after a
  // failed display connection.
  bool displayActive = false;
  // Whether rows 1 and 2 of a two-row request and of the greeting are centred.
  bool centreRow1 = false;
  bool centreRow2 = false;
  // The display identifier of the configuration.
  std::string displayIdentifier;
};

}  // namespace kelvo
