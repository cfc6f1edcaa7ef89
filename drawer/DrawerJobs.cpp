#include "drawer/DrawerJobs.h"

#include <exception>
#include <utility>

#include "drawer/Drawers.h"
#include "log/LogEvents.h"

namespace kelvo {

void DrawerJobs::Run(const char* what, std::function<DeviceResult(Drawers&)> work,
                     NotRunEvent notRun, const Done& done) {
  try {
    worker_.Run(what, std::move(work), [this, notRun, done](JobResult<DeviceResult> result) {
      if (result.Ran()) return done(result.Value());
      NotStarted(notRun, result.WhyNotRun(), done);
    });
  } catch (const std::exception& error) {
    // No drawer thread to do it; the next operation tries again.
    NotStarted(notRun, error.what(), done);
  }
}

void DrawerJobs::NotStarted(NotRunEvent notRun, const std::string& why, const Done& done) {
  log_.RecordChange(notRun(why));
  done(DeviceResult::Failed(why));
}

void DrawerJobs::StartPortAccess(Done done) {
  Run(
      "starting the port driver", [](Drawers& drawers) { return drawers.StartPortAccess(); },
      &PortDriverNotStarted, done);
}

void DrawerJobs::Open(const DrawerChoice& choice, uint32_t leftOpenAlarmSeconds, Done done) {
  // The choice goes as a value: the field may change meanwhile.
  Run(
      "opening the drawer",
      [choice, leftOpenAlarmSeconds](Drawers& drawers) {
        return drawers.Open(choice, leftOpenAlarmSeconds);
      },
      &DrawerRequestNotOpened, done);
}

void DrawerJobs::StartPortAccessAndOpen(const DrawerChoice& choice, uint32_t leftOpenAlarmSeconds,
                                        Done done) {
  Run(
      "opening the drawer",
      [choice, leftOpenAlarmSeconds](Drawers& drawers) {
        // A module left without port access is the pulse's to report, as it is after a start-up
        // of its own.
        drawers.StartPortAccess();
        return drawers.Open(choice, leftOpenAlarmSeconds);
      },
      &DrawerRequestNotOpened, done);
}

void DrawerJobs::LetGoAndEnd(std::function<void()> ended) {
  try {
    worker_.Run("letting go of the drawers", [](Drawers& drawers) { drawers.LetGo(); });
  } catch (const std::exception& error) {
    // No thread to be had: there is nothing of its to let go of either.
    log_.Record("Drawer thread: " + std::string(error.what()));
  }
  worker_.Finish(std::move(ended));
}

}  // namespace kelvo
