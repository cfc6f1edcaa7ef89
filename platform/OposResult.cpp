#include "platform/OposResult.h"

namespace kelvo {

std::string OposResultMeaning(int32_t code) {
  switch (code) {
    case kOposSuccess:
      return "success";
    case kOposClosed:
      return "the device is closed";
    case kOposClaimed:
      return "claimed by another program";
    case kOposNotClaimed:
      return "the device is not claimed";
    case kOposNoService:
      return "no OPOS control or service object is installed for it";
    case kOposDisabled:
      return "the device is not enabled";
    case kOposIllegal:
      return "not allowed now";
    case kOposNoHardware:
      return "the device is not connected or switched off";
    case kOposOffline:
      return "the device is off line";
    case kOposNoExist:
      return "no such device in the OPOS set-up";
    case kOposExists:
      return "it exists already";
    case kOposFailure:
      return "the device failed";
    case kOposTimeout:
      return "timed out";
    case kOposBusy:
      return "the device is busy";
    case kOposExtended:
      return "an error of the device's own kind";
    default:
      return {};
  }
}

std::string OposResultText(int32_t code) {
  std::string text = std::to_string(code);
  if (const std::string meaning = OposResultMeaning(code); !meaning.empty()) {
    text += " (" + meaning + ")";
  }
  return text;
}

}  // namespace kelvo
