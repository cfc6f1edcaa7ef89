#include "drawer/OposCashDrawer.h"

#include <exception>

#include "platform/OposLifeCycle.h"

namespace kelvo {

OposCashDrawer::~OposCashDrawer() { Discard(); }

DeviceResult OposCashDrawer::Open(const std::string& deviceName, bool stayEnabled) {
  try {
    return OpenDrawer(deviceName, stayEnabled);
  } catch (const std::exception& error) {
    // An ordinary error of the control may leave it claimed: let it go for the next opening.
    if (held_ != OposHeld::kNothing) held_ = OposHeld::kOpen;
    if (control_ && !control_->Faulted()) {
      try {
        DisableRelease(*control_);
      } catch (const std::exception&) {
      }
    }
    return DeviceResult::Failed(error.what());
  }
}

DeviceResult OposCashDrawer::OpenDrawer(const std::string& name, bool stayEnabled) {
  askFailure_.clear();
  if (!control_ || control_->Faulted() || openFailed_) {
    // A faulted control is never called again, not even to let it go. After an Open that failed,
    // a new control finds OPOS if it was installed meanwhile.
    Discard();
    control_ = makeControl_();
    openFailed_ = false;
  }
  if (held_ != OposHeld::kNothing && deviceName_ != name) {
    control_->Close();
    held_ = OposHeld::kNothing;
  }
  deviceName_ = name;
  // A device still enabled from the opening before is used as it is.
  DeviceResult opened;
  if (held_ != OposHeld::kEnabled) opened = OpenClaimEnable(*control_, name, held_);
  if (held_ == OposHeld::kNothing) {
    openFailed_ = true;
    return opened;
  }
  if (held_ == OposHeld::kOpen) return opened;
  if (opened.Succeeded()) opened = OposAnswer("OpenDrawer", control_->OpenDrawer());
  if (stayEnabled && opened.Succeeded()) return opened;
  held_ = OposHeld::kOpen;
  DisableRelease(*control_);
  return opened;
}

DrawerAnswer OposCashDrawer::AskState() {
  if (!control_ || held_ != OposHeld::kEnabled)
    return DrawerAnswer::None("the device is not enabled");
  // A control that faulted is never called again.
  if (control_->Faulted()) return DrawerAnswer::None(askFailure_);
  try {
    return control_->DrawerOpened() ? DrawerAnswer::Open() : DrawerAnswer::Closed();
  } catch (const std::exception& error) {
    askFailure_ = "DrawerOpened: " + std::string(error.what());
    return DrawerAnswer::None(askFailure_);
  }
}

void OposCashDrawer::EndWatch() {
  if (held_ != OposHeld::kEnabled) return;
  held_ = OposHeld::kOpen;
  if (!control_ || control_->Faulted()) return;
  try {
    DisableRelease(*control_);
  } catch (const std::exception&) {
  }
}

void OposCashDrawer::LetGo() {
  try {
    if (control_ && !control_->Faulted() && held_ != OposHeld::kNothing) control_->Close();
  } catch (const std::exception&) {
  }
  Discard();
}

void OposCashDrawer::Discard() {
  if (control_ && control_->Faulted()) (void)control_.release();
  control_.reset();
  held_ = OposHeld::kNothing;
}

}  // namespace kelvo
