#pragma once

#include <cstdint>
#include <string>

namespace kelvo {

// The result codes that every OPOS control answers, whatever its device class: the value its
// methods return and its ResultCode property. A device class's own codes come as kOposExtended
// with a further code of the class, which the program does not read.
enum OposResult : int32_t {
  kOposSuccess = 0,
  kOposClosed = 101,      // the device is not open
  kOposClaimed = 102,     // another program holds the device claimed
  kOposNotClaimed = 103,  // the operation needs the device claimed
  kOposNoService = 104,   // no control or service object for the device
  kOposDisabled = 105,    // the operation needs the device enabled
  kOposIllegal = 106,     // not allowed in the device's present state
  kOposNoHardware = 107,  // the device is not connected or not powered
  kOposOffline = 108,     // the device is off line
  kOposNoExist = 109,     // no such device (or file) in the OPOS set-up
  kOposExists = 110,      // what was to be made exists already
  kOposFailure = 111,     // the device could not do it
  kOposTimeout = 112,     // the time-out passed (a claim: another program still holds the device)
  kOposBusy = 113,        // the device is busy with other work
  kOposExtended = 114,    // an error of the device class
};

// What a result code means, for the log ("no such device in the OPOS set-up"); empty for a code
// that is none of the above.
std::string OposResultMeaning(int32_t code);

// A result code for the log: the number and, when it has one, its meaning in brackets, as
// "109 (no such device in the OPOS set-up)"; any other code is the bare number.
std::string OposResultText(int32_t code);

}  // namespace kelvo
