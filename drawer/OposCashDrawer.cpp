#include "drawer/OposCashDrawer.h"

#include <exception>
#include <utility>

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

// What the background work's thread keeps between openings.
struct OposCashDrawer::Device {
  ControlFactory makeControl;
  std::unique_ptr<CashDrawerControl> control;
  std::string openName;  // the device the control has open; empty: none
  bool openFailed = false;

  // The steps of one opening; the failure's text, or empty.
  std::string OpenDrawer(const std::string& name) {
    if (!control || control->Faulted() || openFailed) {
      // A faulted control is never called again, not even to let it go. After an Open that
      // failed, a new control finds OPOS if it was installed meanwhile.
      if (control && control->Faulted()) (void)control.release();
      control = makeControl();
      openName.clear();
      openFailed = false;
    }
    if (openName != name) {
      if (!openName.empty()) control->Close();
      openName.clear();
      if (const int32_t result = control->Open(name); result != 0) {
        openFailed = true;
        return "Open answered " + Result(result);
      }
      openName = name;
    }
    if (const int32_t result = control->ClaimDevice(kClaimTimeoutMs); result != 0) {
      return result == CashDrawerControl::kClaimed ? std::string("claimed by another program")
                                                   : "ClaimDevice answered " + Result(result);
    }
    std::string failure;
    control->SetDeviceEnabled(true);
    if (const int32_t enabled = control->ResultCode(); enabled != 0) {
      failure = "enabling answered " + Result(enabled);
    } else if (const int32_t opened = control->OpenDrawer(); opened != 0) {
      failure = "OpenDrawer answered " + Result(opened);
    }
    control->SetDeviceEnabled(false);
    control->ReleaseDevice();
    return failure;
  }

  void LetGo() {
    if (control && !control->Faulted() && !openName.empty()) control->Close();
    Discard();
  }

  // Drops the control; a faulted one is left as it is, never called again, not even to end it.
  void Discard() {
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
  RunForFailure(
      work_,
      [device = device_, deviceName] {
        try {
          return device->OpenDrawer(deviceName);
        } catch (const std::exception&) {
          // An ordinary error of the control may leave it claimed: let it go for the next opening.
          if (device->control && !device->control->Faulted()) {
            try {
              device->control->SetDeviceEnabled(false);
              device->control->ReleaseDevice();
            } catch (const std::exception&) {
            }
          }
          throw;
        }
      },
      std::move(done));
}

void OposCashDrawer::LetGo(std::function<void()> done) {
  work_.Run(
      [device = device_] {
        try {
          device->LetGo();
        } catch (const std::exception&) {
          device->Discard();
        }
      },
      std::move(done));
}

}  // namespace kelvo
