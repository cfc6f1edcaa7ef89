#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Application.h"
#include "platform/MessagePump.h"
#include "platform/NotificationArea.h"
#include "platform/Timer.h"
#include "platform/TimerHost.h"
#include "ui/PopupMenu.h"

namespace kelvo {

enum class MouseButton { kLeft, kRight, kMiddle };

// The modifier keys at the moment of an event, and for a button event that button.
using ShiftState = uint32_t;
inline constexpr ShiftState kShiftHeld = 1;
inline constexpr ShiftState kAltHeld = 2;
inline constexpr ShiftState kCtrlHeld = 4;
inline constexpr ShiftState kLeftHeld = 8;
inline constexpr ShiftState kRightHeld = 16;
inline constexpr ShiftState kMiddleHeld = 32;

using IconConvention = NotificationArea::Convention;

// Messages of the owner window (the main window) that the icon sees before the window handles them.
enum class OwnerEvent {
  kShownExplicitly,  // shown by a show call of its own, not because its owner or parent was shown
  kMinimizeCommand,  // the minimise command reached it
  kHiddenForOwnerMinimize,  // hidden because its own owner is being minimised (not at the end)
};

// An icon in the notification area that belongs to a window, its owner: it shows a context menu
// from the icon, turns what the operator does with the icon into events, and moves the
// application's main window between the screen and the notification area.
//
// Everything runs on the one GUI thread: the icon's events, timer ticks and watched messages
// arrive as window messages. Opening the menu dispatches messages (its own loop does). No setter or
// handler raises for a failed notification-area call; those outcomes are ignored. An error raised
// by an event handler propagates to the caller (the window procedure or timer host, which reports
// it).
//
// The pointer poll that tells when the pointer has left the icon (every 20 ms) runs only while the
// pointer is over the icon: from the pointer movement that raises OnMouseEnter until the poll has
// raised OnMouseExit. An idle program does not wake up for it.
class TrayIcon {
 public:
  using Handler = std::function<void(TrayIcon& sender)>;
  using MouseHandler = std::function<void(TrayIcon& sender, MouseButton button, ShiftState shift,
                                          int32_t x, int32_t y)>;
  using MouseMoveHandler =
      std::function<void(TrayIcon& sender, ShiftState shift, int32_t x, int32_t y)>;
  using AnimateHandler = std::function<void(TrayIcon& sender, int32_t nextIndex)>;
  using StartupHandler = std::function<void(TrayIcon& sender, bool& showAtStart)>;

  static constexpr uint32_t kPointerPollInterval = 20;

  // Attaches to the notification area, makes the three timers (none running) and watches the
  // application window; with ownerIsWindow the owner is a window, which enables the start-up event
  // and the main window operations. The borrowed objects must outlive the icon.
  TrayIcon(NotificationArea& area, Application& application, TimerHost& timers, MessagePump& pump,
           bool ownerIsWindow);
  // Removes the icon, stops watching and detaches from the notification area.
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Run once the icon is set up: raises OnStartup (owner a window only) and, when it answers that
  // the main window is not to be shown, tells the application so and hides the main window; then
  // refreshes the icon and applies IconVisible, AnimateIcons, EnterExitEvents and Convention again.
  void StartUp();

  // The icon's identity in the notification area.
  NotificationArea::IconId Id() const { return id_; }

  // Properties. Each setter acts at once.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  NotificationArea::IconHandle Icon() const { return icon_; }
  void SetIcon(NotificationArea::IconHandle icon);  // refreshes the icon
  bool IconVisible() const { return iconVisible_; }
  void SetIconVisible(bool visible);  // true: AddTrayIcon; false: RemoveTrayIcon
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);  // code page 1252; refreshes the icon
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool showHint);  // refreshes the icon
  PopupMenu* Menu() const { return menu_; }
  void SetMenu(PopupMenu* menu) { menu_ = menu; }
  bool MenuOnLeftButton() const { return menuOnLeftButton_; }
  void SetMenuOnLeftButton(bool value) { menuOnLeftButton_ = value; }
  bool MinimizeToTray() const { return minimizeToTray_; }
  void SetMinimizeToTray(bool value) { minimizeToTray_ = value; }
  bool EnterExitEvents() const { return enterExitEvents_; }
  void SetEnterExitEvents(bool value);
  const std::vector<NotificationArea::IconHandle>& IconList() const { return iconList_; }
  void SetIconList(std::vector<NotificationArea::IconHandle> images);  // empty: no list
  // Past the list's last index means the last index; always 0 without a list. Moving it shows
  // that image of the list.
  int32_t IconIndex() const { return iconIndex_; }
  void SetIconIndex(int32_t index);
  bool AnimateIcons() const { return animateIcons_; }
  void SetAnimateIcons(bool value);
  uint32_t AnimationInterval() const { return animationInterval_; }
  void SetAnimationInterval(uint32_t intervalMs);
  IconConvention Convention() const { return convention_; }
  // Stores the convention and tells the shell, whether or not the icon is shown. Every later
  // addition of the icon uses it too.
  void SetConvention(IconConvention convention);

  // The icon in the notification area. None of them reports the shell's answer.
  void AddTrayIcon();      // marks the icon visible and adds it
  void RemoveTrayIcon();   // marks it hidden and removes it
  void RefreshTrayIcon();  // changes the shown icon to the current image and hint

  // The main window (owner a window and a main window existing; otherwise nothing happens).
  // ShowMainWindow restores a minimised application and main window, shows the main window and
  // brings the application to the foreground; HideMainWindow hides it and the taskbar entry.
  void ShowMainWindow();
  void HideMainWindow();
  void HideTaskbarEntry();
  // HideMainWindow, then IconVisible := true.
  void SendToTray();

  // The owner window's messages, carried here by the owner before it handles them. True: the
  // icon has handled the message and the owner must not pass it on.
  bool OwnerMessage(OwnerEvent event);

  Handler OnClick;
  Handler OnDoubleClick;
  Handler OnMouseEnter;
  Handler OnMouseExit;
  Handler OnMinimizeToTray;
  Handler OnBalloonHintShow;
  Handler OnBalloonHintHide;
  Handler OnBalloonHintTimeout;
  Handler OnBalloonHintClick;
  MouseHandler OnMouseDown;
  MouseHandler OnMouseUp;
  MouseMoveHandler OnMouseMove;
  AnimateHandler OnAnimate;
  StartupHandler OnStartup;

 private:
  NotificationArea::IconLook Look() const;
  void HandleEvent(NotificationArea::Event event);
  void ApplicationEvent(Application::Event event);
  void OpenMenuAtPointer();
  void ClickDelayExpired();
  void ExitCheck();
  void IconStep();
  void UpdateIconStepTimer();
  // Runs the pointer poll exactly while the pointer is over the icon and the events are wanted.
  void UpdatePointerPoll();
  std::pair<int32_t, int32_t> PointerPos();
  void RaiseMouse(const MouseHandler& event, MouseButton button);
  ShiftState Shift(ShiftState button);

  NotificationArea& area_;
  Application& application_;
  MessagePump& pump_;
  const bool ownerIsWindow_;
  const NotificationArea::IconId id_;

  bool enabled_ = true;
  NotificationArea::IconHandle icon_ = 0;
  bool iconVisible_ = false;
  std::string hint_;
  bool showHint_ = true;
  PopupMenu* menu_ = nullptr;
  bool menuOnLeftButton_ = false;
  bool minimizeToTray_ = false;
  bool enterExitEvents_ = false;
  std::vector<NotificationArea::IconHandle> iconList_;
  int32_t iconIndex_ = 0;
  bool animateIcons_ = false;
  uint32_t animationInterval_ = 0;
  IconConvention convention_ = IconConvention::kClassic;

  bool leftButtonDown_ = false;
  bool clickPending_ = false;
  bool doubleClicked_ = false;
  bool pointerOutside_ = true;
  int32_t lastPointerX_ = 0;
  int32_t lastPointerY_ = 0;

  Timer iconStepTimer_;
  Timer clickDelayTimer_;
  Timer pointerPollTimer_;
};

}  // namespace kelvo
