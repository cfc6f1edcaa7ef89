#include "drawer/OposCashDrawer.h"

#include <exception>
#include <utility>

#include "platform/VendorFault.h"

namespace kelvo {

// What the background work's thread keeps between openings.
struct OposCashDrawer::Device {
  ControlFactory makeControl;
  std::unique_ptr<CashDrawerControl> control;
  std::string openName;  // the device the control has open; empty: none

  // The steps of one opening; the failure's text, or empty.
  std::string OpenDrawer(const std::string& name) {
    if (!control || control->Faulted()) {
      // A faulted control is never called again, not even to let it go.
      (void)control.release();
      control = makeControl();
      openName.clear();
    }
    if (openName != name) {
      if (!openName.empty()) control->Close();
      openName.clear();
      if (const int32_t result = control->Open(name); result != 0) {
        return "Open answered " + std::to_string(result);
      }
      openName = name;
    }
    if (const int32_t result = control->ClaimDevice(kClaimTimeoutMs); result != 0) {
      return result == CashDrawerControl::kClaimed
                 ? std::string("claimed by another program")
                 : "ClaimDevice answered " + std::to_string(result);
    }
    std::string failure;
    control->SetDeviceEnabled(true);
    if (const int32_t enabled = control->ResultCode(); enabled != 0) {
      failure = "enabling answered " + std::to_string(enabled);
    } else if (const int32_t opened = control->OpenDrawer(); opened != 0) {
      failure = "OpenDrawer answered " + std::to_string(opened);
    }
    control->SetDeviceEnabled(false);
    control->ReleaseDevice();
    return failure;
  }

  void LetGo() {
    if (control && !control->Faulted() && !openName.empty()) control->Close();
    if (control && control->Faulted()) (void)control.release();
    control.reset();
    openName.clear();
  }
};

OposCashDrawer::OposCashDrawer(BackgroundWork& work, ControlFactory makeControl)
    : work_(work), device_(std::make_shared<Device>()) {
  device_->makeControl = std::move(makeControl);
}

OposCashDrawer::~OposCashDrawer() {
  // Not on the work's thread: the control, if any, must not be touched here.
  if (device_.use_count() == 1) (void)device_->control.release();
}

void OposCashDrawer::Open(const std::string& deviceName, Done done) {
  auto failure = std::make_shared<std::string>();
  work_.Run(
      [device = device_, deviceName, failure] {
        try {
          *failure = device->OpenDrawer(deviceName);
        } catch (const std::exception& error) {
          *failure = error.what();
          // An ordinary error of the control may leave it claimed: let it go for the next opening.
          if (device->control && !device->control->Faulted()) {
            try {
              device->control->SetDeviceEnabled(false);
              device->control->ReleaseDevice();
            } catch (const std::exception&) {
            }
          }
        }
      },
      [failure, done = std::move(done)] { done(*failure); });
}

void OposCashDrawer::LetGo(std::function<void()> done) {
  work_.Run(
      [device = device_] {
        try {
          device->LetGo();
        } catch (const std::exception&) {
          if (device->control && device->control->Faulted()) (void)device->control.release();
          device->control.reset();
          device->openName.clear();
        }
      },
      std::move(done));
}

}  // namespace kelvo
