#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "server/ApiRefusal.h"

namespace kelvo {

// The till's health as the shop's monitoring reads it (the web page's status answer): what the
// program's log tells of its display, its drawer, the requests of the register and of the local
// API, as figures and states. A value: it crosses threads as it is. Texts are code page 1252; never
// a sale's text.
struct TillStatus {
  using TimePoint = std::chrono::system_clock::time_point;

  enum class DisplayState { kNone, kConnected, kLost };
  // Where a request came from: the cash register's window message or the local API.
  enum class RequestSource { kRegister, kApi };
  // What the drawer's own switch says, where the way to the drawer can tell: unknown for kinds
  // that cannot, before the first opening, and when watching ended without the drawer closed.
  enum class DrawerState { kUnknown, kOpen, kClosed };

  std::string version;
  TimePoint startedAt{};

  struct Display {
    std::string identifier;  // as the settings name it
    std::string kind;        // "serial", "OPOS" or "Sharp"
    DisplayState state = DisplayState::kNone;
    std::optional<TimePoint> since;  // when it came to its state
    std::string why;  // why it is lost or not connected (the system's reason); empty when connected
    uint64_t lost = 0;  // times it became lost (a loss counts once, however long it lasts)
  } display;

  struct Drawer {
    std::string kind;  // as the settings name it
    uint64_t opened = 0;
    uint64_t failed = 0;
    std::optional<TimePoint> lastFailureAt;
    std::string lastFailure;
    DrawerState state = DrawerState::kUnknown;
    std::optional<TimePoint> openSince;  // while open: since when
    uint64_t leftOpen = 0;               // times it was left open longer than the alarm allows
  } drawer;

  // Every request taken, from the register or the local API.
  struct Requests {
    uint64_t count = 0;  // fromRegister + fromApi
    uint64_t fromRegister = 0;
    uint64_t fromApi = 0;
    std::optional<TimePoint> lastAt;
  } requests;

  struct Api {
    bool served = false;  // listening now
    uint64_t taken = 0;
    std::array<uint64_t, kApiRefusalCount> refused{};  // by ApiRefusal
  } api;
};

// The states' names, as the status answer and the metrics text both write them.
inline constexpr TillStatus::DisplayState kDisplayStates[] = {TillStatus::DisplayState::kConnected,
                                                              TillStatus::DisplayState::kLost,
                                                              TillStatus::DisplayState::kNone};
inline const char* StateName(TillStatus::DisplayState state) {
  switch (state) {
    case TillStatus::DisplayState::kConnected:
      return "connected";
    case TillStatus::DisplayState::kLost:
      return "lost";
    default:
      return "none";
  }
}
inline const char* StateName(TillStatus::DrawerState state) {
  switch (state) {
    case TillStatus::DrawerState::kOpen:
      return "open";
    case TillStatus::DrawerState::kClosed:
      return "closed";
    default:
      return "unknown";
  }
}

}  // namespace kelvo
