#pragma once

#include <string>

namespace kelvo {

// The display identifier of the configuration.
struct TDisplayInfo {
  std::string ID;
};

// State shared by the request handler, display routing, display connection and configuration.
// One object, owned by the main window.
struct ServerState {
  // "J" while requests 1 and 2 are shown; anything else (normally "N", after a failed display
  // connection) means inactive. Only an exact "J" counts.
  std::string DisplayActive = "N";
  bool CenterRow1 = false;
  bool CenterRow2 = false;
  TDisplayInfo DisplayInfo;
  // Set by the first connection of a Sharp terminal display, never reset.
  bool SharpMode = false;

  bool IsDisplayActive() const { return DisplayActive == "J"; }
};

}  // namespace kelvo
