#include "server/DrawerQueue.h"

#include <string>
#include <utility>

#include "drawer/DrawerKind.h"
#include "log/LogEvents.h"

namespace kelvo {

namespace {

const LogEvent kEnding = DrawerRequestNotOpened("the program is ending");

// What came of the drawer's work is logged where it ended (an opening by the drawer thread, work
// that did not run by DrawerJobs), and a drawer's failure is never the operator's business: the
// window's thread has nothing more to do with it. A module left without port access is the
// pulses' to report.
void NothingMoreToDo(const DeviceResult&) {}

}  // namespace

void DrawerQueue::OpenCashDrawer() {
  if (ending_) return log_.RecordChange(kEnding);
  if (!settingsRead_) {
    ++kept_;
    return;
  }
  Open();
}

void DrawerQueue::SettingsRead() {
  settingsRead_ = true;
  for (; kept_ > 0 && !ending_; --kept_) Open();
}

void DrawerQueue::StartUp() {
  portAccessWanted_ = true;
  if (ending_) return;
  drawer_.StartPortAccess(NothingMoreToDo);
}

void DrawerQueue::End(std::function<void()> ended) {
  if (ending_) return;
  ending_ = true;
  for (; kept_ > 0; --kept_) log_.RecordChange(kEnding);
  drawer_.LetGoAndEnd(std::move(ended));
}

void DrawerQueue::Open() {
  const std::string text = settings_.drawerKind;
  const DrawerChoice choice = ParseDrawerChoice(text);
  switch (choice.kind) {
    case DrawerKind::kNone:
      return;
    case DrawerKind::kUnknown:
      return log_.RecordChange(
          DrawerRequestNotOpened("\"" + text + "\" is no drawer kind" +
                                 (choice.whyUnknown.empty() ? "" : ": " + choice.whyUnknown)));
    default:
      if (portAccessWanted_) {
        return drawer_.StartPortAccessAndOpen(choice, settings_.drawerAlarmSeconds,
                                              NothingMoreToDo);
      }
      drawer_.Open(choice, settings_.drawerAlarmSeconds, NothingMoreToDo);
  }
}

}  // namespace kelvo
