#include "display/DisplayConnection.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "display/opos/LineDisplayInCharge.h"
#include "display/opos/OposClaim.h"
#include "platform/TextUtils.h"
#include "platform/VendorFault.h"

namespace kelvo {

namespace {

using Display = DisplayInCharge;

Display KindOf(const std::string& identifier) {
  const std::string low = LowerCase(identifier);
  if (low.find("sharp") != std::string::npos) return Display::kSharp;
  if (low.find("comport") != std::string::npos) return Display::kSerial;
  return Display::kOpos;
}

constexpr char kOposFailure[] = "the OPOS device did not open, claim and enable in any attempt";
constexpr char kStopped[] = "the attempts were ended (newer settings, or the program's end)";

// The failure of attempts that did not connect: why they ended.
std::string AttemptsFailure(const StopSignal& stop) {
  return stop.Requested() ? kStopped : kOposFailure;
}

}  // namespace

bool DisplayConnection::ConnectDisplay(const std::string& identifier, const StopSignal& stop) {
  const Display kind = KindOf(identifier);
  std::string failure;
  bool connected = false;
  try {
    // The serial display that stays on its port with its line settings is the display in charge
    // already.
    const SerialDisplayChoice serial = ReadSerialIdentifier(identifier);
    const bool sameSerialDisplay =
        kind == Display::kSerial && inCharge_ == Display::kSerial && serial.refused.empty() &&
        serial.port && *serial.port == serialDisplay_.OpenPortNumber() && SameLine(serial);
    if (!sameSerialDisplay) LetGoOfDisplay();
    switch (kind) {
      case Display::kSharp:
        connected = ConnectSharp(identifier, stop, failure);
        break;
      case Display::kSerial:
        connected = ConnectSerial(serial, failure);
        break;
      default:
        connected = ConnectOpos(identifier, stop, failure);
        break;
    }
  } catch (const std::exception& error) {
    log_.Record("Display \"" + identifier + "\" not connected: " + error.what());
    throw;
  }
  inCharge_ = connected ? kind : Display::kNone;
  log_.Record("Display \"" + identifier + "\" " +
              (connected ? std::string("connected") : "not connected: " + failure));
  return connected;
}

void DisplayConnection::LetGoOfDisplay() {
  const Display display = inCharge_;
  inCharge_ = Display::kNone;
  switch (display) {
    case Display::kSerial:
      serialDisplay_.Disconnect();
      break;
    case Display::kOpos:
    case Display::kSharp:
      if (LineDisplayControl* control = LineDisplayInCharge(display, opos_, sharpFrames_)) {
        try {
          IgnoringReportedErrors([control] { DisableReleaseClose(*control); });
        } catch (const VendorFault& fault) {
          log_.Record("Display control faulted while it was let go of: " +
                      std::string(fault.what()));
          throw;
        }
      }
      break;
    case Display::kNone:
      break;
  }
}

bool DisplayConnection::SameLine(const SerialDisplayChoice& serial) const {
  return serial.commandSet == serialDisplay_.CommandSet() &&
         serial.bitsPerSecond == serialDisplay_.BitsPerSecond();
}

bool DisplayConnection::ConnectSerial(const SerialDisplayChoice& serial, std::string& failure) {
  if (!serial.refused.empty()) {
    failure = serial.refused;
    return false;
  }
  if (!serial.port) {
    failure = "no COM port number after \"comport\"";
    return false;
  }
  const int32_t number = *serial.port;
  if (serialDisplay_.OpenPortNumber() != 0 &&
      (serialDisplay_.OpenPortNumber() != number || !SameLine(serial))) {
    serialDisplay_.Disconnect();
  }
  failure = "COM" + std::to_string(number) + " could not be opened";
  try {
    serialDisplay_.SetPortNumber(number);
    serialDisplay_.SetBitsPerSecond(serial.bitsPerSecond);
    serialDisplay_.SetCommandSet(serial.commandSet);
    serialDisplay_.Connect();
    if (serialDisplay_.Connected()) return true;
    if (!serialDisplay_.ConnectFailure().empty()) failure = serialDisplay_.ConnectFailure();
    return false;
  } catch (const std::exception& error) {
    failure += std::string(": ") + error.what();
    return false;
  }
}

bool DisplayConnection::ConnectSharp(const std::string& identifier, const StopSignal& stop,
                                     std::string& failure) {
  SharpDisplayFrame* frame = nullptr;
  try {
    frame = &sharpFrames_.Create();
  } catch (const std::exception& error) {
    failure = std::string("no Sharp display control: ") + error.what();
  }
  // Without a new frame there is no control to try: as if every attempt failed.
  if (frame == nullptr || frame->control == nullptr) {
    if (failure.empty()) failure = "no Sharp display control";
    return false;
  }
  if (OpenClaimEnable(*frame->control, identifier, nullptr, stop)) return true;
  failure = AttemptsFailure(stop);
  return false;
}

bool DisplayConnection::ConnectOpos(const std::string& identifier, const StopSignal& stop,
                                    std::string& failure) {
  if (OpenClaimEnable(opos_, identifier, &pump_, stop)) return true;
  failure = AttemptsFailure(stop);
  return false;
}

}  // namespace kelvo
