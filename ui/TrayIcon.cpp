/*
 * Keeps one icon in the notification area in step with its stored properties and turns the area's
 * notifications into handler calls. The constructor attaches HandleEvent to the area and
 * ApplicationEvent to the application, and StartUp later replays the stored properties. Three
 * timers share the work: the click delay tells a click from a double-click, the pointer poll tells
 * when the pointer has left the icon, and the icon step animates the image list. Setters push a
 * new look built by Look to the area, and the main-window methods hide or show the window and its
 * taskbar entry.
 */
#include "ui/TrayIcon.h"

#include <algorithm>
#include <utility>

namespace kelvo {

namespace {

void Raise(const TrayIcon::Handler& event, TrayIcon& sender) {
  // A copy: the handler may assign the event anew.
  if (TrayIcon::Handler handler = event) handler(sender);
}

}  // namespace

// Member order matters here: area_ is set before id_ is taken from Attach, and the timers come
// last, with handlers that call back into this object.
TrayIcon::TrayIcon(NotificationArea& area, Application& application, TimerHost& timers,
                   MessagePump& pump, bool ownerIsWindow)
    : area_(area),
      application_(application),
      pump_(pump),
      ownerIsWindow_(ownerIsWindow),
      id_(area_.Attach([this](NotificationArea::Event event) { HandleEvent(event); })),
      iconStepTimer_(timers, Timer::kDefaultInterval, [this](Timer&) { IconStep(); }),
      clickDelayTimer_(timers, Timer::kDefaultInterval, [this](Timer&) { ClickDelayExpired(); }),
      pointerPollTimer_(timers, kPointerPollInterval, [this](Timer&) { ExitCheck(); }) {
  application_.Watch([this](Application::Event event) { ApplicationEvent(event); });
}

// The icon is removed while its id is still attached; detaching comes last.
TrayIcon::~TrayIcon() {
  RemoveTrayIcon();
  application_.Watch(nullptr);
  area_.Detach(id_);
}

void TrayIcon::StartUp() {
  if (ownerIsWindow_) {
    // The window is shown unless the start-up handler says otherwise.
    bool showAtStart = true;
    if (StartupHandler onStartup = OnStartup) onStartup(*this, showAtStart);
    if (!showAtStart) {
      application_.SetShowMainWindowAtStart(false);
      // Does nothing while there is no main window yet, as at the program's start; the flag
      // above keeps the window hidden when it comes.
      HideMainWindow();
    }
  }
  // Replays the stored properties, so anything set before StartUp reaches the notification area
  // and the timers.
  RefreshTrayIcon();
  SetIconVisible(iconVisible_);
  SetAnimateIcons(animateIcons_);
  SetEnterExitEvents(enterExitEvents_);
  SetConvention(convention_);
}

void TrayIcon::SetIcon(NotificationArea::IconHandle icon) {
  // Also with the same handle: that is how an image changed in place is shown.
  icon_ = icon;
  RefreshTrayIcon();
}

void TrayIcon::SetIconVisible(bool visible) {
  // There is no check against the current state: each call adds or removes again.
  if (visible) {
    AddTrayIcon();
  } else {
    RemoveTrayIcon();
  }
}

void TrayIcon::SetHint(const std::string& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  RefreshTrayIcon();
}

void TrayIcon::SetShowHint(bool showHint) {
  if (showHint == showHint_) return;
  showHint_ = showHint;
  RefreshTrayIcon();
}

void TrayIcon::SetEnterExitEvents(bool value) {
  enterExitEvents_ = value;
  UpdatePointerPoll();
}

void TrayIcon::SetIconList(std::vector<NotificationArea::IconHandle> images) {
  iconList_ = std::move(images);
  // Re-clamps the index to the new list: index 5 with three images becomes 2, and that image is
  // shown.
  SetIconIndex(iconIndex_);
  UpdateIconStepTimer();
}

void TrayIcon::SetIconIndex(int32_t index) {
  // Without a list the index is 0, and the shown image stays as it was.
  if (iconList_.empty()) {
    iconIndex_ = 0;
    return;
  }
  const int32_t last = static_cast<int32_t>(iconList_.size()) - 1;
  // For example, -1 becomes 0, and 7 with four images becomes 3.
  iconIndex_ = std::clamp(index, 0, last);
  SetIcon(iconList_[static_cast<size_t>(iconIndex_)]);
}

void TrayIcon::SetAnimateIcons(bool value) {
  animateIcons_ = value;
  UpdateIconStepTimer();
}

void TrayIcon::SetAnimationInterval(uint32_t intervalMs) {
  animationInterval_ = intervalMs;
  // While not animating the interval is only stored; SetAnimateIcons applies it later.
  if (animateIcons_) UpdateIconStepTimer();
}

void TrayIcon::SetConvention(IconConvention convention) {
  convention_ = convention;
  area_.SetConvention(id_, convention_);
}

void TrayIcon::AddTrayIcon() {
  iconVisible_ = true;
  area_.Add(id_, Look(), convention_);
}

void TrayIcon::RemoveTrayIcon() {
  iconVisible_ = false;
  area_.Remove(id_);
}

void TrayIcon::RefreshTrayIcon() { area_.Change(id_, Look()); }

void TrayIcon::ShowMainWindow() {
  if (!ownerIsWindow_ || !application_.HasMainWindow()) return;
  if (application_.Minimized()) application_.Restore();
  if (application_.MainWindowMinimized()) application_.SetMainWindowNormal();
  application_.SetMainWindowVisible(true);
  application_.BringToForeground(true);
}

void TrayIcon::HideMainWindow() {
  if (!ownerIsWindow_ || !application_.HasMainWindow()) return;
  application_.SetMainWindowVisible(false);
  HideTaskbarEntry();
}

void TrayIcon::HideTaskbarEntry() {
  // Acts only when the entry is shown, so repeated calls do nothing more.
  if (application_.TaskbarEntryVisible()) application_.HideTaskbarEntry();
}

void TrayIcon::SendToTray() {
  HideMainWindow();
  SetIconVisible(true);
}

bool TrayIcon::OwnerMessage(OwnerEvent event) {
  switch (event) {
    // The application is brought forward, but the answer is false: the owner still handles the
    // show itself.
    case OwnerEvent::kShownExplicitly:
      application_.BringToForeground(true);
      return false;
    case OwnerEvent::kMinimizeCommand:
    case OwnerEvent::kHiddenForOwnerMinimize:
      // Without the option or a handler, the owner minimises as usual. Otherwise the handler runs,
      // the window goes to the icon and the message is swallowed.
      if (!minimizeToTray_ || !OnMinimizeToTray) return false;
      Raise(OnMinimizeToTray, *this);
      SendToTray();
      return true;
  }
  return false;
}

NotificationArea::IconLook TrayIcon::Look() const {
  return {.image = icon_, .hint = showHint_ ? hint_ : std::string()};
}

void TrayIcon::HandleEvent(NotificationArea::Event event) {
  using enum NotificationArea::Event;
  switch (event) {
    case kBalloonShown:
      return Raise(OnBalloonHintShow, *this);
    case kBalloonHidden:
      return Raise(OnBalloonHintHide, *this);
    case kBalloonTimedOut:
      return Raise(OnBalloonHintTimeout, *this);
    case kBalloonClicked:
      return Raise(OnBalloonHintClick, *this);
    case kShellRestarted:
      // The restarted notification area has forgotten every icon.
      if (iconVisible_) AddTrayIcon();
      return;
    default:
      break;
  }
  // The balloon events and a shell restart are handled above even when the icon is disabled; every
  // other event needs enabled_.
  if (!enabled_) return;

  // For the right-button release, the classic convention reports it as button-up; later
  // conventions report it through the menu and select notifications instead.
  const bool classic = convention_ == IconConvention::kClassic;
  switch (event) {
    case kPointerMoved: {
      const auto [x, y] = PointerPos();
      // Stored before any handler runs: a handler that dispatches messages lets the exit check
      // run, which must compare with this position.
      lastPointerX_ = x;
      lastPointerY_ = y;
      // OnMouseEnter fires once for each stay over the icon; from then on the pointer poll looks
      // for the exit.
      if (enterExitEvents_ && pointerOutside_) {
        Raise(OnMouseEnter, *this);
        pointerOutside_ = false;
        UpdatePointerPoll();
      }
      if (MouseMoveHandler onMouseMove = OnMouseMove) onMouseMove(*this, Shift(0), x, y);
      return;
    }
    case kLeftButtonDown:
      if (OnDoubleClick) {
        // Stopped first, so that a double-click time of 0 leaves the timer stopped (the click
        // then comes on release) rather than enabled without a platform timer behind it.
        clickDelayTimer_.SetEnabled(false);
        clickDelayTimer_.SetInterval(area_.DoubleClickTime());
        clickDelayTimer_.SetEnabled(true);
      }
      RaiseMouse(OnMouseDown, MouseButton::kLeft);
      leftButtonDown_ = true;
      if (menuOnLeftButton_) OpenMenuAtPointer();
      return;
    case kLeftButtonUp:
      if (leftButtonDown_) {
        clickPending_ = true;
        // While the click delay runs, the click waits for ClickDelayExpired. Without OnDoubleClick
        // the timer never starts, so OnClick comes on release.
        if (!clickDelayTimer_.Enabled()) {
          leftButtonDown_ = false;
          clickPending_ = false;
          Raise(OnClick, *this);
        }
      }
      leftButtonDown_ = false;
      RaiseMouse(OnMouseUp, MouseButton::kLeft);
      return;
    case kLeftDoubleClick:
      clickPending_ = false;
      // Only the click delay clears the mark; without it running, a mark left here would swallow
      // the first delayed click after an OnDoubleClick handler is assigned later.
      doubleClicked_ = clickDelayTimer_.Enabled();
      Raise(OnDoubleClick, *this);
      // A double-click then runs the menu's default entry, unless the menu belongs to the left
      // button.
      if (menu_ != nullptr && menu_->AutoPopup() && !menuOnLeftButton_) {
        menu_->RunDefaultEntry();
      }
      return;
    case kRightButtonDown:
      RaiseMouse(OnMouseDown, MouseButton::kRight);
      // The menu opens when the right button is pressed, not when it is released.
      OpenMenuAtPointer();
      return;
    case kRightButtonUp:
      if (classic) RaiseMouse(OnMouseUp, MouseButton::kRight);
      return;
    case kMenuAsked:
    case kSelected:
    case kKeySelected:
      if (!classic) RaiseMouse(OnMouseUp, MouseButton::kRight);
      return;
    case kMiddleButtonDown:
      RaiseMouse(OnMouseDown, MouseButton::kMiddle);
      return;
    case kMiddleButtonUp:
      RaiseMouse(OnMouseUp, MouseButton::kMiddle);
      return;
    default:
      return;
  }
}

void TrayIcon::ApplicationEvent(Application::Event event) {
  switch (event) {
    case Application::Event::kMinimized:
      // When the option is set, minimising the whole application also sends the window to the
      // icon.
      if (minimizeToTray_) SendToTray();
      return;
    case Application::Event::kRestoreCommand:
      if (application_.HasMainWindow()) application_.SetMainWindowVisible(true);
      return;
  }
}

void TrayIcon::OpenMenuAtPointer() {
  if (menu_ == nullptr || !menu_->AutoPopup()) return;
  int32_t x = 0;
  int32_t y = 0;
  // No menu opens when the cursor position cannot be read.
  if (!area_.CursorPos(x, y)) return;
  // Without the foreground the menu would not close when the operator clicks elsewhere.
  application_.BringToForeground(false);
  pump_.ProcessMessages();
  // A request handled just now may have taken the menu away.
  if (menu_ == nullptr) return;
  menu_->Popup(x, y);
  // Wakes the owner's queue, so that the menu's next opening is not dismissed at once.
  if (ownerIsWindow_) application_.PostEmptyMessage();
}

void TrayIcon::ClickDelayExpired() {
  clickDelayTimer_.SetEnabled(false);
  // A worked sequence: down, then up (clickPending_ set), then double-click (clickPending_
  // cleared, doubleClicked_ set), then expiry: no OnClick, and the mark is cleared. If the button
  // is held past the delay, clickPending_ is false here, so the click comes on release with the
  // timer stopped.
  const bool click = !doubleClicked_ && clickPending_;
  doubleClicked_ = false;
  if (click) {
    clickPending_ = false;
    Raise(OnClick, *this);
  }
}

void TrayIcon::ExitCheck() {
  if (pointerOutside_) return;
  int32_t x = 0;
  int32_t y = 0;
  if (!area_.CursorPos(x, y)) return;
  // Any cursor movement not reported as a pointer move over the icon counts as leaving it.
  if (x == lastPointerX_ && y == lastPointerY_) return;
  pointerOutside_ = true;
  // The poll stops before OnMouseExit runs, so a handler that dispatches messages sees no further
  // checks.
  UpdatePointerPoll();
  Raise(OnMouseExit, *this);
}

void TrayIcon::IconStep() {
  if (iconList_.empty()) return;
  const int32_t last = static_cast<int32_t>(iconList_.size()) - 1;
  // The index wraps: with three images, index 2 steps to 0. OnAnimate sees the next index before
  // it is shown, and SetIconIndex clamps it if the handler shrank the list.
  const int32_t next = iconIndex_ >= last ? 0 : iconIndex_ + 1;
  if (AnimateHandler onAnimate = OnAnimate) onAnimate(*this, next);
  SetIconIndex(next);
}

void TrayIcon::UpdateIconStepTimer() {
  // The timer runs only when animation is on and a list is present.
  if (animateIcons_ && !iconList_.empty()) {
    iconStepTimer_.SetInterval(animationInterval_);
    iconStepTimer_.SetEnabled(true);
  } else {
    iconStepTimer_.SetEnabled(false);
  }
}

void TrayIcon::UpdatePointerPoll() {
  const bool poll = enterExitEvents_ && !pointerOutside_;
  // The states are compared first, so a poll already in the right state is not set again.
  if (poll != pointerPollTimer_.Enabled()) pointerPollTimer_.SetEnabled(poll);
}

std::pair<int32_t, int32_t> TrayIcon::PointerPos() {
  int32_t x = 0;
  int32_t y = 0;
  // Unreadable (a secure desktop in front, say): the last position known is the best guess.
  if (!area_.CursorPos(x, y)) return {lastPointerX_, lastPointerY_};
  return {x, y};
}

void TrayIcon::RaiseMouse(const MouseHandler& event, MouseButton button) {
  MouseHandler handler = event;
  if (!handler) return;
  // For example, the right button with Ctrl held gives 16 | 4 = 20.
  const ShiftState held = button == MouseButton::kLeft    ? kLeftHeld
                          : button == MouseButton::kRight ? kRightHeld
                                                          : kMiddleHeld;
  const auto [x, y] = PointerPos();
  handler(*this, button, Shift(held), x, y);
}

ShiftState TrayIcon::Shift(ShiftState button) {
  const NotificationArea::Modifiers keys = area_.KeyState();
  // Pointer moves pass 0, so only the modifier bits are set.
  return button | (keys.shift ? kShiftHeld : 0) | (keys.ctrl ? kCtrlHeld : 0) |
         (keys.alt ? kAltHeld : 0);
}

}  // namespace kelvo
