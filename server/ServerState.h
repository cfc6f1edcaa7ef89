#pragma once

#include <string>

namespace kelvo {

// State shared by the request handler, display routing, display connection and configuration.
// One object, owned by the program's composition.
struct ServerState {
  // Whether requests 1 and 2 are shown: on from every loading of the configuration, off after a
  // failed display connection.
  bool displayActive = false;
  // Whether rows 1 and 2 of a two-row request and of the greeting are centred.
  bool centreRow1 = false;
  bool centreRow2 = false;
  // The display identifier of the configuration.
  std::string displayIdentifier;
  // The display that receives rows: the one the last connection took, until it is let go of.
  enum class Display { kNone, kSerial, kOpos, kSharp };
  Display display = Display::kNone;
};

}  // namespace kelvo
