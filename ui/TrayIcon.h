#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Application.h"
#include "platform/MessagePump.h"
#include "platform/NotificationArea.h"
#include "platform/TimerHost.h"
#include "ui/PopupMenu.h"
#include "ui/SharedTimer.h"

namespace kelvo {

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// The modifier keys at the moment of an event, and for a button event that button.
using TShiftState = uint32_t;
inline constexpr TShiftState ssShift = 1;
inline constexpr TShiftState ssAlt = 2;
inline constexpr TShiftState ssCtrl = 4;
inline constexpr TShiftState ssLeft = 8;
inline constexpr TShiftState ssRight = 16;
inline constexpr TShiftState ssMiddle = 32;

// Which of the shell's two conventions the icon's notifications follow: the classic one, or the
// version-3 one (a right click ends with WM_CONTEXTMENU, a left click or the keyboard adds
// NIN_SELECT or NIN_KEYSELECT).
enum class TIconBehaviour { ibClassic = 0, ibShellVersion3 = 1 };

// Messages of the owner window (the main window) that the icon sees before the window handles them.
enum class TOwnerEvent {
  kShownExplicitly,  // shown by a show call of its own, not because its owner or parent was shown
  kMinimizeCommand,  // the minimise command reached it
  kHiddenForOwnerMinimize,  // hidden because its own owner is being minimised (not at the end)
};

// A non-visual component on a window, its owner, that keeps an icon in the notification area: it
// shows a context menu from the icon, turns the icon's notifications into events, and moves the
// application's main window between the screen and the notification area.
//
// Everything runs on the one GUI thread: notifications, timer ticks and watched messages arrive as
// window messages. Opening the menu dispatches messages (its own loop does), so any request can
// run nested inside it. No setter or handler raises for a failed notification-area call; those
// outcomes are ignored. An error raised by an event handler propagates to the caller (the window
// procedure or timer host, which reports it).
//
// The pointer poll that tells when the pointer has left the icon (every 20 ms) runs only while the
// pointer is over the icon: from the mouse-move notification that raises OnMouseEnter until the
// poll has raised OnMouseExit. An idle program does not wake up for it.
class TTrayIcon {
 public:
  using TNotifyEvent = std::function<void(TTrayIcon& sender)>;
  using TMouseEvent = std::function<void(TTrayIcon& sender, TMouseButton button, TShiftState shift,
                                         int32_t x, int32_t y)>;
  using TMouseMoveEvent =
      std::function<void(TTrayIcon& sender, TShiftState shift, int32_t x, int32_t y)>;
  using TAnimateEvent = std::function<void(TTrayIcon& sender, int32_t nextIndex)>;
  using TStartupEvent = std::function<void(TTrayIcon& sender, bool& showAtStart)>;

  static constexpr uint32_t kPointerPollInterval = 20;

  // Created when the owner's components are: attaches to the shared notification window, makes
  // the three timers (none running) and watches the application window; with ownerIsWindow the
  // owner is a window, which enables the start-up event and the main window operations. The
  // borrowed objects must outlive the component.
  TTrayIcon(NotificationArea& area, Application& application, TimerHost& timers, MessagePump& pump,
            bool ownerIsWindow);
  // Removes the icon, stops watching and detaches from the shared notification window.
  ~TTrayIcon();
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;

  // Run once all components of the owner are loaded: raises OnStartup (owner a window only) and,
  // when it answers that the main window is not to be shown, tells the application so and hides
  // the main window; then refreshes the icon and applies IconVisible, AnimateIcons,
  // EnterExitEvents and IconBehaviour again.
  void Loaded();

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
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }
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
  TIconBehaviour IconBehaviour() const { return iconBehaviour_; }
  // Stores the convention and tells the shell (NIM_SETVERSION), whether or not the icon is shown.
  void SetIconBehaviour(TIconBehaviour behaviour);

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
  bool OwnerMessage(TOwnerEvent event);

  // The record of the last notification-area call.
  const NotificationArea::IconRecord& Record() const { return record_; }

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseExit;
  TNotifyEvent OnMinimizeToTray;
  TNotifyEvent OnBalloonHintShow;
  TNotifyEvent OnBalloonHintHide;
  TNotifyEvent OnBalloonHintTimeout;
  TNotifyEvent OnBalloonHintClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TAnimateEvent OnAnimate;
  TStartupEvent OnStartup;

 private:
  void FillIconRecord();
  void HandleNotification(uint32_t notification);
  void ApplicationEvent(Application::Event event);
  void OpenMenuAtPointer();
  void ClickDelayExpired();
  void ExitCheck();
  void IconStep();
  void UpdateIconStepTimer();
  // Runs the pointer poll exactly while the pointer is over the icon and the events are wanted.
  void UpdatePointerPoll();
  std::pair<int32_t, int32_t> PointerPos();
  void RaiseMouse(const TMouseEvent& event, TMouseButton button);
  TShiftState Shift(TShiftState button);

  NotificationArea& area_;
  Application& application_;
  MessagePump& pump_;
  const bool ownerIsWindow_;
  const uint32_t identity_;

  bool enabled_ = true;
  NotificationArea::IconHandle icon_ = 0;
  bool iconVisible_ = false;
  std::string hint_;
  bool showHint_ = true;
  TPopupMenu* popupMenu_ = nullptr;
  bool menuOnLeftButton_ = false;
  bool minimizeToTray_ = false;
  bool enterExitEvents_ = false;
  std::vector<NotificationArea::IconHandle> iconList_;
  int32_t iconIndex_ = 0;
  bool animateIcons_ = false;
  uint32_t animationInterval_ = 0;
  TIconBehaviour iconBehaviour_ = TIconBehaviour::ibClassic;

  NotificationArea::IconRecord record_;
  bool leftButtonDown_ = false;
  bool clickPending_ = false;
  bool doubleClicked_ = false;
  bool pointerOutside_ = true;
  int32_t lastPointerX_ = 0;
  int32_t lastPointerY_ = 0;
  bool startupPending_ = true;

  TSharedTimer iconStepTimer_;
  TSharedTimer clickDelayTimer_;
  TSharedTimer pointerPollTimer_;
};

}  // namespace kelvo
