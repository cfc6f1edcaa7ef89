#include "server/ProgramEnd.h"

#include <exception>
#include <string>

namespace kelvo {

void ProgramEnd::Run() {
  if (done_) return;
  done_ = true;
  intake_.FinishDrawers(kFinishDrawersMs);
  try {
    connection_.LetGoOfDisplay();
  } catch (const std::exception& error) {
    log_.Record(std::string("The display was not let go of: ") + error.what());
  }
  if (shellSteps_) shellSteps_();
  log_.Record("Ended");
}

}  // namespace kelvo
