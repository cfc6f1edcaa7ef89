#pragma once

#include <functional>

namespace kelvo {

// The application object as the main window and the notification-area icon see it: a hidden
// application window that carries the program's taskbar entry and owns the main window, the main
// window itself once it exists, and the end of the message loop.
//
// Every operation only changes what is shown; none reports failure. Showing the main window also
// shows the application window, so the program has a taskbar entry while its window is visible.
class Application {
 public:
  // Messages of the application window that a watcher sees before the window handles them (it
  // always handles them normally afterwards).
  enum class Event {
    kMinimized,       // the application window was minimised
    kRestoreCommand,  // the restore command reached it
  };
  using Watcher = std::function<void(Event event)>;

  virtual ~Application() = default;

  // Hands every event to watcher from now on; an empty watcher stops the watching.
  virtual void Watch(Watcher watcher) = 0;

  // False until the main window has been created.
  virtual bool HasMainWindow() = 0;
  // Whether the application (its window) is minimised, and restoring it.
  virtual bool Minimized() = 0;
  virtual void Restore() = 0;
  virtual bool MainWindowMinimized() = 0;
  virtual void SetMainWindowNormal() = 0;
  virtual void SetMainWindowVisible(bool visible) = 0;
  // The application window into the foreground; then, with main, the main window too.
  virtual void BringToForeground(bool main) = 0;
  // The taskbar entry is the application window's: visible while that window is.
  virtual bool TaskbarEntryVisible() = 0;
  virtual void HideTaskbarEntry() = 0;
  // Whether the message loop shows the main window when it starts (true unless told otherwise).
  virtual void SetShowMainWindowAtStart(bool show) = 0;
  // Posts an empty message to the main window, so that its queue wakes up.
  virtual void PostEmptyMessage() = 0;
  // Ends the message loop once the message being handled returns.
  virtual void Quit() = 0;
};

}  // namespace kelvo
