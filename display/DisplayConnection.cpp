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

// "Epson kompatibel comport 3" -> 3. The word is looked for as written, so an identifier with it
// in other letters yields no number.
std::optional<int32_t> ComPortOf(const std::string& identifier) {
  std::string port = identifier;
  ReplaceSubstring("comport", port, "]", false);
  port = ExtractField(port, 2, ']');
  ReplaceSubstring(" ", port, "", true);
  // A whole decimal number with an optional sign.
  std::string_view digits = port;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int32_t number = 0;
  if (!ParseWholeNumber(digits, number)) return std::nullopt;
  return number;
}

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
    // The serial display that stays on its port is the display in charge already.
    const std::optional<int32_t> port = ComPortOf(identifier);
    const bool samePort = kind == Display::kSerial && inCharge_ == Display::kSerial && port &&
                          *port == vfd_.OpenPortNumber();
    if (!samePort) LetGoOfDisplay();
    switch (kind) {
      case Display::kSharp:
        connected = ConnectSharp(identifier, stop, failure);
        break;
      case Display::kSerial:
        connected = ConnectSerial(port, failure);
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
      vfd_.Disconnect();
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

bool DisplayConnection::ConnectSerial(std::optional<int32_t> number, std::string& failure) {
  if (!number) {
    failure = "no COM port number after \"comport\"";
    return false;
  }
  if (vfd_.OpenPortNumber() != 0 && vfd_.OpenPortNumber() != *number) vfd_.Disconnect();
  failure = "COM" + std::to_string(*number) + " could not be opened";
  try {
    vfd_.SetPortNumber(*number);
    vfd_.Connect();
    if (vfd_.Connected()) return true;
    if (!vfd_.ConnectFailure().empty()) failure = vfd_.ConnectFailure();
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
