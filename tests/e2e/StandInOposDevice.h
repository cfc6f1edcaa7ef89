// The device that every stand-in OPOS control models, as a strict one, so that a test tells a
// program that drives it right from one that does not. It is closed at first:
//   Open(name)        closed: opens (any name), 0; open already: 106 (illegal), nothing changes
//   Claim(timeout)    open: claims, 0 (also when claimed already); closed: 101; timeout < -1: 106;
//                     claimed by another program: 102 and claims nothing
//   DeviceEnabled     := 1 claimed: 0; open, not claimed: 103. := 0 open: 0 (disables). closed: 101
//   Release           claimed: disables and releases, 0; open, not claimed: 103; closed: 101
//   Close             open: disables, releases and closes, 0; closed: 101
// An operation of the device itself needs it enabled: closed 101, open but not claimed 103,
// claimed but disabled 105.
#pragma once

#include <cstdint>

#include "tests/e2e/StandInControl.h"

namespace stand_in {

constexpr int32_t kSuccess = 0;            // OPOS_SUCCESS
constexpr int32_t kErrorClosed = 101;      // OPOS_E_CLOSED
constexpr int32_t kErrorClaimed = 102;     // OPOS_E_CLAIMED
constexpr int32_t kErrorNotClaimed = 103;  // OPOS_E_NOTCLAIMED
constexpr int32_t kErrorDisabled = 105;    // OPOS_E_DISABLED
constexpr int32_t kErrorIllegal = 106;     // OPOS_E_ILLEGAL

class OposDevice {
 public:
  // While the environment variable claimedVariable is set, to anything, another program has
  // claimed the device.
  explicit OposDevice(const wchar_t* claimedVariable) : claimedVariable_(claimedVariable) {}

  int32_t Open() {
    if (state_ != State::kClosed) return kErrorIllegal;
    state_ = State::kOpen;
    return kSuccess;
  }

  int32_t Close() {
    if (state_ == State::kClosed) return kErrorClosed;
    state_ = State::kClosed;
    return kSuccess;
  }

  int32_t Claim(int32_t timeoutMs) {
    if (state_ == State::kClosed) return kErrorClosed;
    if (timeoutMs < -1) return kErrorIllegal;  // -1: wait forever
    if (EnvironmentSet(claimedVariable_)) return kErrorClaimed;
    if (state_ == State::kOpen) state_ = State::kClaimed;
    return kSuccess;
  }

  int32_t Release() {
    if (state_ == State::kClosed) return kErrorClosed;
    if (state_ == State::kOpen) return kErrorNotClaimed;
    state_ = State::kOpen;
    return kSuccess;
  }

  int32_t SetDeviceEnabled(bool enabled) {
    if (state_ == State::kClosed) return kErrorClosed;
    if (!enabled) {
      if (state_ == State::kEnabled) state_ = State::kClaimed;
    } else if (state_ == State::kOpen) {
      return kErrorNotClaimed;
    } else {
      state_ = State::kEnabled;
    }
    return kSuccess;
  }

  bool IsOpen() const { return state_ != State::kClosed; }

  // Why an operation that needs the device enabled cannot run now; kSuccess when it can.
  int32_t Refused() const {
    switch (state_) {
      case State::kClosed:
        return kErrorClosed;
      case State::kOpen:
        return kErrorNotClaimed;
      case State::kClaimed:
        return kErrorDisabled;
      case State::kEnabled:
        break;
    }
    return kSuccess;
  }

 private:
  enum class State { kClosed, kOpen, kClaimed, kEnabled };

  const wchar_t* claimedVariable_;
  State state_ = State::kClosed;
};

}  // namespace stand_in
