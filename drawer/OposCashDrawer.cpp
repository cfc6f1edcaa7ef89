#include "drawer/OposCashDrawer.h"

#include <exception>

namespace kelvo {

namespace {

// A result code of OPOS, with what it means where a shop can act on it.
std::string Result(int32_t code) {
  std::string text = std::to_string(code);
  switch (code) {
    case 101:
      return text + " (the device is closed)";
    case CashDrawerControl::kNoService:
      return text + " (no OPOS CashDrawer control or service object is installed for it)";
    case 106:
      return text + " (not allowed now)";
    case 109:
      return text + " (no such device in the OPOS set-up)";
    case 111:
      return text + " (the device failed)";
    default:
      return text;
  }
}

}  // namespace

OposCashDrawer::~OposCashDrawer() { Discard(); }

std::string OposCashDrawer::Open(const std::string& deviceName) {
  try {
    return OpenDrawer(deviceName);
  } catch (const std::exception& error) {
    // An ordinary error of the control may leave it claimed: let it go for the next opening.
    if (control_ && !control_->Faulted()) {
      try {
        control_->SetDeviceEnabled(false);
        control_->ReleaseDevice();
      } catch (const std::exception&) {
      }
    }
    return error.what();
  }
}

std::string OposCashDrawer::OpenDrawer(const std::string& name) {
  if (!control_ || control_->Faulted() || openFailed_) {
    // A faulted control is never called again, not even to let it go. After an Open that failed,
    // a new control finds OPOS if it was installed meanwhile.
    Discard();
    control_ = makeControl_();
    openFailed_ = false;
  }
  if (openName_ != name) {
    if (!openName_.empty()) control_->Close();
    openName_.clear();
    if (const int32_t result = control_->Open(name); result != 0) {
      openFailed_ = true;
      return "Open answered " + Result(result);
    }
    openName_ = name;
  }
  if (const int32_t result = control_->ClaimDevice(kClaimTimeoutMs); result != 0) {
    return result == CashDrawerControl::kClaimed ? std::string("claimed by another program")
                                                 : "ClaimDevice answered " + Result(result);
  }
  std::string failure;
  control_->SetDeviceEnabled(true);
  if (const int32_t enabled = control_->ResultCode(); enabled != 0) {
    failure = "enabling answered " + Result(enabled);
  } else if (const int32_t opened = control_->OpenDrawer(); opened != 0) {
    failure = "OpenDrawer answered " + Result(opened);
  }
  control_->SetDeviceEnabled(false);
  control_->ReleaseDevice();
  return failure;
}

void OposCashDrawer::LetGo() {
  try {
    if (control_ && !control_->Faulted() && !openName_.empty()) control_->Close();
  } catch (const std::exception&) {
  }
  Discard();
}

void OposCashDrawer::Discard() {
  if (control_ && control_->Faulted()) (void)control_.release();
  control_.reset();
  openName_.clear();
}

}  // namespace kelvo
