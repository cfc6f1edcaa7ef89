#include "ui/TrayIcon.h"

#include <algorithm>
#include <utility>

namespace kelvo {

namespace {

// Notification codes the notification area sends for an icon.
constexpr uint32_t kMouseMove = 0x200;
constexpr uint32_t kLeftButtonDown = 0x201;
constexpr uint32_t kLeftButtonUp = 0x202;
constexpr uint32_t kLeftButtonDoubleClick = 0x203;
constexpr uint32_t kRightButtonDown = 0x204;
constexpr uint32_t kRightButtonUp = 0x205;
constexpr uint32_t kMiddleButtonDown = 0x207;
constexpr uint32_t kMiddleButtonUp = 0x208;
constexpr uint32_t kContextMenu = 0x7B;
constexpr uint32_t kSelect = 0x400;
constexpr uint32_t kKeySelect = 0x401;
constexpr uint32_t kBalloonShow = 0x402;
constexpr uint32_t kBalloonHide = 0x403;
constexpr uint32_t kBalloonTimeout = 0x404;
constexpr uint32_t kBalloonUserClick = 0x405;

constexpr uint32_t kShellVersion3 = 3;
constexpr size_t kHintLength = NotificationArea::kTipSize - 1;

// The record's uID is 32 bits wide, so the identity is a number of our own rather than the
// component's address.
uint32_t NextIdentity() {
  static uint32_t last = 0;
  return ++last;
}

void Raise(const TTrayIcon::TNotifyEvent& event, TTrayIcon& sender) {
  // A copy: the handler may assign the event anew.
  if (TTrayIcon::TNotifyEvent handler = event) handler(sender);
}

}  // namespace

TTrayIcon::TTrayIcon(NotificationArea& area, Application& application, TimerHost& timers,
                     MessagePump& pump, bool ownerIsWindow)
    : area_(area),
      application_(application),
      pump_(pump),
      ownerIsWindow_(ownerIsWindow),
      identity_(NextIdentity()),
      iconStepTimer_(timers, TSharedTimer::kDefaultInterval, [this](TSharedTimer&) { IconStep(); }),
      clickDelayTimer_(timers, TSharedTimer::kDefaultInterval,
                       [this](TSharedTimer&) { ClickDelayExpired(); }),
      pointerPollTimer_(timers, kPointerPollInterval, [this](TSharedTimer&) { ExitCheck(); }) {
  record_.cbSize = NotificationArea::kRecordSize;
  record_.uID = identity_;
  record_.uFlags =
      NotificationArea::kFlagMessage | NotificationArea::kFlagIcon | NotificationArea::kFlagTip;
  record_.uCallbackMessage = NotificationArea::kCallbackMessage;
  record_.hWnd =
      area_.Attach(identity_, [this](uint32_t notification) { HandleNotification(notification); });
  application_.Watch([this](Application::Event event) { ApplicationEvent(event); });
}

TTrayIcon::~TTrayIcon() {
  RemoveTrayIcon();
  application_.Watch(nullptr);
  area_.Detach(identity_);
}

void TTrayIcon::Loaded() {
  if (ownerIsWindow_) {
    bool showAtStart = true;
    if (TStartupEvent onStartup = OnStartup) onStartup(*this, showAtStart);
    if (!showAtStart) {
      application_.SetShowMainWindowAtStart(false);
      // Does nothing while the main window is still being created, which is when this runs for
      // the main window's own icon; the flag above keeps it hidden then.
      HideMainWindow();
    }
  }
  RefreshTrayIcon();
  SetIconVisible(iconVisible_);
  SetAnimateIcons(animateIcons_);
  SetEnterExitEvents(enterExitEvents_);
  SetIconBehaviour(iconBehaviour_);
}

void TTrayIcon::SetIcon(NotificationArea::IconHandle icon) {
  // Also with the same handle: that is how an image changed in place is shown.
  icon_ = icon;
  RefreshTrayIcon();
}

void TTrayIcon::SetIconVisible(bool visible) {
  if (visible) {
    AddTrayIcon();
  } else {
    RemoveTrayIcon();
  }
}

void TTrayIcon::SetHint(const std::string& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  RefreshTrayIcon();
}

void TTrayIcon::SetShowHint(bool showHint) {
  if (showHint == showHint_) return;
  showHint_ = showHint;
  RefreshTrayIcon();
}

void TTrayIcon::SetEnterExitEvents(bool value) {
  enterExitEvents_ = value;
  UpdatePointerPoll();
}

void TTrayIcon::SetIconList(std::vector<NotificationArea::IconHandle> images) {
  iconList_ = std::move(images);
  SetIconIndex(iconIndex_);
  UpdateIconStepTimer();
}

void TTrayIcon::SetIconIndex(int32_t index) {
  if (iconList_.empty()) {
    iconIndex_ = 0;
    return;
  }
  const int32_t last = static_cast<int32_t>(iconList_.size()) - 1;
  iconIndex_ = std::clamp(index, 0, last);
  SetIcon(iconList_[static_cast<size_t>(iconIndex_)]);
}

void TTrayIcon::SetAnimateIcons(bool value) {
  animateIcons_ = value;
  UpdateIconStepTimer();
}

void TTrayIcon::SetAnimationInterval(uint32_t intervalMs) {
  animationInterval_ = intervalMs;
  if (animateIcons_) UpdateIconStepTimer();
}

void TTrayIcon::SetIconBehaviour(TIconBehaviour behaviour) {
  iconBehaviour_ = behaviour;
  FillIconRecord();
  area_.Notify(NotificationArea::Operation::kSetVersion, record_);
}

void TTrayIcon::AddTrayIcon() {
  iconVisible_ = true;
  FillIconRecord();
  area_.Notify(NotificationArea::Operation::kAdd, record_);
}

void TTrayIcon::RemoveTrayIcon() {
  iconVisible_ = false;
  FillIconRecord();
  area_.Notify(NotificationArea::Operation::kDelete, record_);
}

void TTrayIcon::RefreshTrayIcon() {
  FillIconRecord();
  area_.Notify(NotificationArea::Operation::kModify, record_);
}

void TTrayIcon::ShowMainWindow() {
  if (!ownerIsWindow_ || !application_.HasMainWindow()) return;
  if (application_.Minimized()) application_.Restore();
  if (application_.MainWindowMinimized()) application_.SetMainWindowNormal();
  application_.SetMainWindowVisible(true);
  application_.BringToForeground(true);
}

void TTrayIcon::HideMainWindow() {
  if (!ownerIsWindow_ || !application_.HasMainWindow()) return;
  application_.SetMainWindowVisible(false);
  HideTaskbarEntry();
}

void TTrayIcon::HideTaskbarEntry() {
  if (application_.TaskbarEntryVisible()) application_.HideTaskbarEntry();
}

void TTrayIcon::SendToTray() {
  HideMainWindow();
  SetIconVisible(true);
}

bool TTrayIcon::OwnerMessage(TOwnerEvent event) {
  switch (event) {
    case TOwnerEvent::kShownExplicitly:
      application_.BringToForeground(true);
      return false;
    case TOwnerEvent::kMinimizeCommand:
    case TOwnerEvent::kHiddenForOwnerMinimize:
      if (!minimizeToTray_ || !OnMinimizeToTray) return false;
      Raise(OnMinimizeToTray, *this);
      SendToTray();
      return true;
  }
  return false;
}

void TTrayIcon::FillIconRecord() {
  record_.hIcon = icon_;
  record_.szTip.fill('\0');
  if (showHint_ && !hint_.empty()) {
    hint_.copy(record_.szTip.data(), kHintLength);
  }
  record_.uVersion = iconBehaviour_ == TIconBehaviour::ibShellVersion3 ? kShellVersion3 : 0;
}

void TTrayIcon::HandleNotification(uint32_t notification) {
  switch (notification) {
    case kBalloonShow:
      return Raise(OnBalloonHintShow, *this);
    case kBalloonHide:
      return Raise(OnBalloonHintHide, *this);
    case kBalloonTimeout:
      return Raise(OnBalloonHintTimeout, *this);
    case kBalloonUserClick:
      return Raise(OnBalloonHintClick, *this);
    default:
      break;
  }
  if (!enabled_) return;

  const bool classic = iconBehaviour_ == TIconBehaviour::ibClassic;
  switch (notification) {
    case kMouseMove: {
      const auto [x, y] = PointerPos();
      // Stored before any handler runs: a handler that dispatches messages lets the exit check
      // run, which must compare with this position.
      lastPointerX_ = x;
      lastPointerY_ = y;
      if (enterExitEvents_ && pointerOutside_) {
        Raise(OnMouseEnter, *this);
        pointerOutside_ = false;
        UpdatePointerPoll();
      }
      if (TMouseMoveEvent onMouseMove = OnMouseMove) onMouseMove(*this, Shift(0), x, y);
      return;
    }
    case kLeftButtonDown:
      if (OnDblClick) {
        // Stopped first, so that a double-click time of 0 leaves the timer stopped (the click
        // then comes on release) rather than enabled without a platform timer behind it.
        clickDelayTimer_.SetEnabled(false);
        clickDelayTimer_.SetInterval(area_.DoubleClickTime());
        clickDelayTimer_.SetEnabled(true);
      }
      RaiseMouse(OnMouseDown, TMouseButton::mbLeft);
      leftButtonDown_ = true;
      if (menuOnLeftButton_) OpenMenuAtPointer();
      return;
    case kLeftButtonUp:
      if (leftButtonDown_) {
        clickPending_ = true;
        if (!clickDelayTimer_.Enabled()) {
          leftButtonDown_ = false;
          clickPending_ = false;
          Raise(OnClick, *this);
        }
      }
      leftButtonDown_ = false;
      RaiseMouse(OnMouseUp, TMouseButton::mbLeft);
      return;
    case kLeftButtonDoubleClick:
      clickPending_ = false;
      // Only the click delay clears the mark; without it running, a mark left here would swallow
      // the first delayed click after an OnDblClick handler is assigned later.
      doubleClicked_ = clickDelayTimer_.Enabled();
      Raise(OnDblClick, *this);
      if (popupMenu_ != nullptr && popupMenu_->AutoPopup() && !menuOnLeftButton_) {
        popupMenu_->RunDefaultEntry();
      }
      return;
    case kRightButtonDown:
      RaiseMouse(OnMouseDown, TMouseButton::mbRight);
      OpenMenuAtPointer();
      return;
    case kRightButtonUp:
      if (classic) RaiseMouse(OnMouseUp, TMouseButton::mbRight);
      return;
    case kContextMenu:
    case kSelect:
    case kKeySelect:
      if (!classic) RaiseMouse(OnMouseUp, TMouseButton::mbRight);
      return;
    case kMiddleButtonDown:
      RaiseMouse(OnMouseDown, TMouseButton::mbMiddle);
      return;
    case kMiddleButtonUp:
      RaiseMouse(OnMouseUp, TMouseButton::mbMiddle);
      return;
    default:
      return;
  }
}

void TTrayIcon::ApplicationEvent(Application::Event event) {
  switch (event) {
    case Application::Event::kMinimized:
      if (minimizeToTray_) SendToTray();
      return;
    case Application::Event::kPositionChanged:
      if (startupPending_ && application_.HasMainWindow()) startupPending_ = false;
      return;
    case Application::Event::kRestoreCommand:
      if (application_.HasMainWindow()) application_.SetMainWindowVisible(true);
      return;
    case Application::Event::kShellRestarted:
      // The restarted notification area has forgotten every icon.
      if (iconVisible_) AddTrayIcon();
      return;
  }
}

void TTrayIcon::OpenMenuAtPointer() {
  if (popupMenu_ == nullptr || !popupMenu_->AutoPopup()) return;
  int32_t x = 0;
  int32_t y = 0;
  if (!area_.CursorPos(x, y)) return;
  // Without the foreground the menu would not close when the operator clicks elsewhere.
  application_.BringToForeground(false);
  pump_.ProcessMessages();
  // A request handled just now may have taken the menu away.
  if (popupMenu_ == nullptr) return;
  popupMenu_->Popup(x, y);
  // Wakes the owner's queue, so that the menu's next opening is not dismissed at once.
  if (ownerIsWindow_) application_.PostEmptyMessage();
}

void TTrayIcon::ClickDelayExpired() {
  clickDelayTimer_.SetEnabled(false);
  const bool click = !doubleClicked_ && clickPending_;
  doubleClicked_ = false;
  if (click) {
    clickPending_ = false;
    Raise(OnClick, *this);
  }
}

void TTrayIcon::ExitCheck() {
  if (pointerOutside_) return;
  int32_t x = 0;
  int32_t y = 0;
  if (!area_.CursorPos(x, y)) return;
  if (x == lastPointerX_ && y == lastPointerY_) return;
  pointerOutside_ = true;
  UpdatePointerPoll();
  Raise(OnMouseExit, *this);
}

void TTrayIcon::IconStep() {
  if (iconList_.empty()) return;
  const int32_t last = static_cast<int32_t>(iconList_.size()) - 1;
  const int32_t next = iconIndex_ >= last ? 0 : iconIndex_ + 1;
  if (TAnimateEvent onAnimate = OnAnimate) onAnimate(*this, next);
  SetIconIndex(next);
}

void TTrayIcon::UpdateIconStepTimer() {
  if (animateIcons_ && !iconList_.empty()) {
    iconStepTimer_.SetInterval(animationInterval_);
    iconStepTimer_.SetEnabled(true);
  } else {
    iconStepTimer_.SetEnabled(false);
  }
}

void TTrayIcon::UpdatePointerPoll() {
  const bool poll = enterExitEvents_ && !pointerOutside_;
  if (poll != pointerPollTimer_.Enabled()) pointerPollTimer_.SetEnabled(poll);
}

std::pair<int32_t, int32_t> TTrayIcon::PointerPos() {
  int32_t x = 0;
  int32_t y = 0;
  // Unreadable (a secure desktop in front, say): the last position known is the best guess.
  if (!area_.CursorPos(x, y)) return {lastPointerX_, lastPointerY_};
  return {x, y};
}

void TTrayIcon::RaiseMouse(const TMouseEvent& event, TMouseButton button) {
  TMouseEvent handler = event;
  if (!handler) return;
  const TShiftState held = button == TMouseButton::mbLeft    ? ssLeft
                           : button == TMouseButton::mbRight ? ssRight
                                                             : ssMiddle;
  const auto [x, y] = PointerPos();
  handler(*this, button, Shift(held), x, y);
}

TShiftState TTrayIcon::Shift(TShiftState button) {
  const NotificationArea::Modifiers keys = area_.KeyState();
  return button | (keys.shift ? ssShift : 0) | (keys.ctrl ? ssCtrl : 0) | (keys.alt ? ssAlt : 0);
}

}  // namespace kelvo
