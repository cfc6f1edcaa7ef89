#include "server/ProgramEnd.h"

#include <memory>
#include <string>

#include "platform/MessageWait.h"

namespace kelvo {

namespace {

std::string StuckEvent(const char* thread, const std::string& busy) {
  return std::string("The ") + thread +
         " thread did not end: " + (busy.empty() ? std::string("its work") : busy) +
         " did not return";
}

}  // namespace

void ProgramEnd::Run() {
  if (done_) return;
  done_ = true;
  // Flags the threads' completions set even after this has given up on them.
  auto displayEnded = std::make_shared<bool>(false);
  auto drawerEnded = std::make_shared<bool>(false);
  auto pageEnded = std::make_shared<bool>(false);
  page_.End([pageEnded] { *pageEnded = true; });
  drawer_.End([drawerEnded] { *drawerEnded = true; });
  display_.End([displayEnded] { *displayEnded = true; });
  WaitWithMessagesUntil(pump_, kEndTimeoutMs,
                        [&] { return *displayEnded && *drawerEnded && *pageEnded; });
  if (!*displayEnded) log_.Record(StuckEvent("display", display_.Busy()));
  if (!*drawerEnded) log_.Record(StuckEvent("drawer", drawer_.Busy()));
  if (!*pageEnded) log_.Record(StuckEvent("web page", page_.Busy()));
  threadsEnded_ = *displayEnded && *drawerEnded && *pageEnded;
  if (shellSteps_) shellSteps_();
  log_.RecordLast("Ended");
  if (endLog_) endLog_();
}

}  // namespace kelvo
