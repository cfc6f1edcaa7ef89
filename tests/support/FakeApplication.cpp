#include "tests/support/FakeApplication.h"

#include <utility>

namespace kelvo {

namespace {
const char* Text(bool value) { return value ? "true" : "false"; }
}  // namespace

void FakeApplication::Raise(Event event) {
  // A copy: the watcher may stop the watching.
  if (Watcher watcher = watcher_) watcher(event);
}

void FakeApplication::Restore() {
  Record("Restore");
  minimized = false;
}

void FakeApplication::SetMainWindowNormal() {
  Record("SetMainWindowNormal");
  mainWindowMinimized = false;
}

void FakeApplication::SetMainWindowVisible(bool visible) {
  Record(std::string("SetMainWindowVisible(") + Text(visible) + ")");
  if (!hasMainWindow) return;
  mainWindowVisible = visible;
  if (visible) taskbarEntryVisible = true;
}

void FakeApplication::BringToForeground(bool main) {
  Record(std::string("BringToForeground(") + Text(main) + ")");
}

void FakeApplication::HideTaskbarEntry() {
  Record("HideTaskbarEntry");
  taskbarEntryVisible = false;
}

void FakeApplication::SetShowMainWindowAtStart(bool show) {
  Record(std::string("SetShowMainWindowAtStart(") + Text(show) + ")");
  showMainWindowAtStart = show;
}

void FakeApplication::Quit() {
  Record("Quit");
  quitRequested = true;
}

void FakeApplication::Record(std::string call) {
  calls.push_back(call);
  if (onCall) onCall(call);
}

}  // namespace kelvo
