#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Application.h"

namespace kelvo {

// An application object that records every operation, in order, as text: "Restore",
// "SetMainWindowNormal", "SetMainWindowVisible(true)", "BringToForeground(false)",
// "HideTaskbarEntry", "SetShowMainWindowAtStart(false)", "PostEmptyMessage", "Quit".
// Queries are answered from its state and not recorded. The state behaves as a real one's would:
// showing the main window shows the taskbar entry too, and without a main window there is nothing
// to show or hide.
class FakeApplication : public Application {
 public:
  std::vector<std::string> calls;
  // Runs inside each recorded operation, with its text, e.g. to log it beside other fakes' calls.
  std::function<void(const std::string& call)> onCall;

  bool hasMainWindow = true;
  bool minimized = false;
  bool mainWindowMinimized = false;
  bool mainWindowVisible = false;
  bool taskbarEntryVisible = false;
  bool showMainWindowAtStart = true;
  bool quitRequested = false;

  void Watch(Watcher watcher) override { watcher_ = std::move(watcher); }
  bool Watching() const { return static_cast<bool>(watcher_); }
  // Hands event to the watcher, as the application window would before handling the message.
  void Raise(Event event);

  bool HasMainWindow() override { return hasMainWindow; }
  bool Minimized() override { return minimized; }
  void Restore() override;
  bool MainWindowMinimized() override { return mainWindowMinimized; }
  void SetMainWindowNormal() override;
  void SetMainWindowVisible(bool visible) override;
  void BringToForeground(bool main) override;
  bool TaskbarEntryVisible() override { return taskbarEntryVisible; }
  void HideTaskbarEntry() override;
  void SetShowMainWindowAtStart(bool show) override;
  void PostEmptyMessage() override { Record("PostEmptyMessage"); }
  void Quit() override;

 private:
  void Record(std::string call);

  Watcher watcher_;
};

}  // namespace kelvo
