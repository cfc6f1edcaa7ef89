#include "drawer/OposCashDrawer.h"

#include <exception>

#include "platform/OposResult.h"

namespace kelvo {

OposCashDrawer::~OposCashDrawer() { Discard(); }

DeviceResult OposCashDrawer::Open(const std::string& deviceName) {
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
    return DeviceResult::Failed(error.what());
  }
}

DeviceResult OposCashDrawer::OpenDrawer(const std::string& name) {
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
    if (const int32_t result = control_->Open(name); result != kOposSuccess) {
      openFailed_ = true;
      return DeviceResult::Failed("Open answered " + OposResultText(result));
    }
    openName_ = name;
  }
  if (const int32_t result = control_->ClaimDevice(kClaimTimeoutMs); result != kOposSuccess) {
    // A claim with a time-out that another program holds through it answers time-out, not
    // claimed: both mean the same to the shop.
    if (result == kOposClaimed || result == kOposTimeout) {
      return DeviceResult::Failed(OposResultMeaning(kOposClaimed));
    }
    return DeviceResult::Failed("ClaimDevice answered " + OposResultText(result));
  }
  DeviceResult opened;
  control_->SetDeviceEnabled(true);
  if (const int32_t enabled = control_->ResultCode(); enabled != kOposSuccess) {
    opened = DeviceResult::Failed("enabling answered " + OposResultText(enabled));
  } else if (const int32_t result = control_->OpenDrawer(); result != kOposSuccess) {
    opened = DeviceResult::Failed("OpenDrawer answered " + OposResultText(result));
  }
  control_->SetDeviceEnabled(false);
  control_->ReleaseDevice();
  return opened;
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
