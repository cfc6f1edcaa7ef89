#include "server/StatusBoard.h"

#include <utility>

#include "display/DisplayIdentifier.h"

namespace kelvo {

namespace {

using State = TillStatus::DisplayState;
using DrawerState = TillStatus::DrawerState;

const char* KindName(DisplayInCharge kind) {
  switch (kind) {
    case DisplayInCharge::kSerial:
      return "serial";
    case DisplayInCharge::kSharp:
      return "Sharp";
    default:
      return "OPOS";
  }
}

}  // namespace

StatusBoard::StatusBoard(std::string version, Clock now) : now_(std::move(now)) {
  status_.version = std::move(version);
  status_.startedAt = now_();
}

void StatusBoard::RequestArrived(TillStatus::RequestSource source) {
  const auto at = now_();
  std::lock_guard lock(mutex_);
  TillStatus::Requests& requests = status_.requests;
  ++requests.count;
  ++(source == TillStatus::RequestSource::kApi ? requests.fromApi : requests.fromRegister);
  requests.lastAt = at;
}

void StatusBoard::ApiRequestTaken() {
  std::lock_guard lock(mutex_);
  ++status_.api.taken;
}

void StatusBoard::ApiRequestRefused(ApiRefusal why) {
  std::lock_guard lock(mutex_);
  ++status_.api.refused[static_cast<size_t>(why)];
}

TillStatus StatusBoard::Status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void StatusBoard::Changed(const LogEvent& event) {
  using enum EventFact;
  const auto at = now_();
  std::lock_guard lock(mutex_);
  TillStatus::Display& display = status_.display;
  TillStatus::Drawer& drawer = status_.drawer;
  const auto displayIs = [&](State state, std::string why) {
    if (state == State::kLost && display.state != State::kLost) ++display.lost;
    display.state = state;
    display.since = at;
    display.why = std::move(why);
  };
  const auto displayNamed = [&](const std::string& identifier) {
    display.identifier = identifier;
    display.kind = KindName(DisplayKindOf(identifier));
  };
  const auto drawerFailed = [&](std::string why) {
    ++drawer.failed;
    drawer.lastFailureAt = at;
    drawer.lastFailure = std::move(why);
  };
  switch (event.Kind()) {
    case LogEventKind::kConfigurationLoaded:
      drawer.kind = event.Fact(kDrawerKind);
      if (event.Fact(kDisplayIdentifier) != display.identifier) {
        displayNamed(event.Fact(kDisplayIdentifier));
        displayIs(State::kNone, "");
      }
      break;
    case LogEventKind::kDisplayConnected:
      displayNamed(event.Fact(kDisplayIdentifier));
      displayIs(State::kConnected, "");
      break;
    case LogEventKind::kDisplayNotConnected:
      displayNamed(event.Fact(kDisplayIdentifier));
      displayIs(State::kNone, event.Fact(kWhy));
      break;
    case LogEventKind::kDisplayWorkNotStarted:
      displayIs(State::kNone, event.Fact(kWhy));
      break;
    case LogEventKind::kDisplayLineLost:
      displayIs(State::kLost, event.Fact(kWhy));
      break;
    case LogEventKind::kDisplayControlFaulted:
      displayIs(State::kLost, event.Fact(kWhy));
      break;
    case LogEventKind::kDisplayLineRestored:
      displayIs(State::kConnected, "");
      break;
    case LogEventKind::kDrawerOpened:
      ++drawer.opened;
      // Whatever was seen of the drawer before, it has just been opened: only the watch that
      // follows can say more.
      drawer.state = DrawerState::kUnknown;
      drawer.openSince.reset();
      break;
    case LogEventKind::kDrawerSeenOpen:
      drawer.state = DrawerState::kOpen;
      drawer.openSince = at;
      break;
    case LogEventKind::kDrawerClosed:
    case LogEventKind::kDrawerClosedAfterLeftOpen:
      drawer.state = DrawerState::kClosed;
      drawer.openSince.reset();
      break;
    case LogEventKind::kDrawerStateUnknown:
      drawer.state = DrawerState::kUnknown;
      drawer.openSince.reset();
      break;
    case LogEventKind::kDrawerLeftOpen:
      ++drawer.leftOpen;
      break;
    case LogEventKind::kDrawerNotOpened:
      // A new opening ends the watch of the one before, whether or not it opens the drawer.
      drawer.state = DrawerState::kUnknown;
      drawer.openSince.reset();
      [[fallthrough]];
    case LogEventKind::kDrawerRequestNotOpened:
      // The drawer's failure is the whole sentence, which names the drawer; the display's why is
      // the bare reason, the display being named beside it.
      drawerFailed(event.Text());
      break;
    case LogEventKind::kApiServed:
      status_.api.served = true;
      break;
    case LogEventKind::kApiNotServed:
    case LogEventKind::kApiNoLongerServed:
      status_.api.served = false;
      break;
    default:
      break;
  }
}

}  // namespace kelvo
