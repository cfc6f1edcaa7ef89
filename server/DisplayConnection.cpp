#include "server/DisplayConnection.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <string>

#include "server/TextUtils.h"
#include "server/opos/OposClaim.h"

namespace kelvo {

namespace {

// A whole decimal number with an optional sign, or nothing.
bool ParsePortNumber(const std::string& text, int32_t& number) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  auto [end, error] = std::from_chars(first, last, number);
  return error == std::errc() && end == last && first != last;
}

constexpr char kOposFailure[] = "the OPOS device did not open, claim and enable in any attempt";

void LetGo(LineDisplayControl& control) {
  try {
    DisableReleaseClose(control);
  } catch (const std::exception&) {
  }
}

}  // namespace

bool DisplayConnection::ConnectDisplay(const std::string& identifier) {
  const std::string low = LowerCase(identifier);
  std::string failure;
  bool connected = false;
  try {
    if (low.find("sharp") != std::string::npos) {
      connected = ConnectSharp(identifier, failure);
    } else if (low.find("comport") != std::string::npos) {
      connected = ConnectSerial(identifier, failure);
    } else {
      connected = ConnectOpos(identifier, failure);
    }
  } catch (const std::exception& error) {
    log_.Record("Display \"" + identifier + "\" not connected: " + error.what());
    throw;
  }
  log_.Record("Display \"" + identifier + "\" " +
              (connected ? std::string("connected") : "not connected: " + failure));
  return connected;
}

bool DisplayConnection::ConnectSerial(const std::string& identifier, std::string& failure) {
  // "Epson kompatibel comport 3" -> "3". The word is looked for as written, so an identifier with
  // it in other letters yields no number.
  std::string port = identifier;
  ReplaceSubstring("comport", port, "]", false);
  port = ExtractField(port, 2, ']');
  ReplaceSubstring(" ", port, "", true);
  int32_t number = 0;
  if (!ParsePortNumber(port, number)) {
    failure = "no COM port number after \"comport\"";
    return false;
  }
  if (vfd_.OpenPortNumber() != 0 && vfd_.OpenPortNumber() != number) vfd_.Disconnect();
  failure = "COM" + std::to_string(number) + " could not be opened";
  try {
    vfd_.SetPortNumber(number);
    vfd_.Connect();
    return vfd_.Connected();
  } catch (const std::exception& error) {
    failure += std::string(": ") + error.what();
    return false;
  }
}

bool DisplayConnection::ConnectSharp(const std::string& identifier, std::string& failure) {
  if (sharpConnected_) {
    sharpConnected_ = false;
    if (SharpDisplayFrame* previous = sharpFrames_.Newest();
        previous != nullptr && previous->control) {
      LetGo(*previous->control);
    }
  }
  SharpDisplayFrame* frame = nullptr;
  try {
    frame = &sharpFrames_.Create();
  } catch (const std::exception& error) {
    failure = std::string("no Sharp display control: ") + error.what();
  }
  state_.sharpMode = true;
  // Without a new frame there is no control to try: as if every attempt failed.
  if (frame == nullptr || frame->control == nullptr) {
    if (failure.empty()) failure = "no Sharp display control";
    return false;
  }
  sharpConnected_ = OpenClaimEnable(*frame->control, identifier, nullptr);
  if (!sharpConnected_) failure = kOposFailure;
  return sharpConnected_;
}

bool DisplayConnection::ConnectOpos(const std::string& identifier, std::string& failure) {
  if (oposConnected_) {
    oposConnected_ = false;
    LetGo(opos_);
  }
  oposConnected_ = OpenClaimEnable(opos_, identifier, &pump_);
  if (!oposConnected_) failure = kOposFailure;
  return oposConnected_;
}

}  // namespace kelvo
