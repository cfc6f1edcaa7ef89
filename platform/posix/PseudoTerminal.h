#pragma once

#include <string>

#include "platform/posix/UniqueFd.h"

namespace kelvo {

// A pseudo-terminal whose other end a program can open by Path() as if it were a serial port.
// Everything written there can be read from ReadFd() (non-blocking). The object keeps an end of
// its own open, so a writer may open and close the port as often as it likes: the reading side
// never sees a hang-up and no byte is lost between two writers. The port is in raw mode (bytes
// pass untranslated) until a writer changes its settings.
class PseudoTerminal {
 public:
  // Throws KelvoError when the system has no pseudo-terminal to give.
  PseudoTerminal();

  const std::string& Path() const { return path_; }
  int ReadFd() const { return master_.Get(); }

 private:
  UniqueFd master_;
  UniqueFd keepOpen_;
  std::string path_;
};

}  // namespace kelvo
