#include "platform/posix/PseudoTerminal.h"

#include <fcntl.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include "platform/KelvoError.h"
#include "platform/posix/TerminalSettings.h"

namespace kelvo {

namespace {

[[noreturn]] void Fail(const char* what) {
  throw KelvoError(std::string("pseudo-terminal: ") + what + ": " + std::strerror(errno));
}

}  // namespace

PseudoTerminal::PseudoTerminal() : master_(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK)) {
  if (!master_.Valid()) Fail("posix_openpt");
  if (grantpt(master_.Get()) != 0) Fail("grantpt");
  if (unlockpt(master_.Get()) != 0) Fail("unlockpt");
  const char* name = ptsname(master_.Get());
  if (name == nullptr) Fail("ptsname");
  path_ = name;
  keepOpen_.Reset(open(path_.c_str(), O_RDWR | O_NOCTTY));
  if (!keepOpen_.Valid()) Fail("open");
  if (!SetRawSerialMode(keepOpen_.Get())) Fail("raw mode");
}

}  // namespace kelvo
