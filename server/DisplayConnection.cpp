#include "server/DisplayConnection.h"

#include <algorithm>
#include <charconv>
#include <exception>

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

void LetGo(LineDisplayControl& control) {
  try {
    DisableReleaseClose(control);
  } catch (const std::exception&) {
  }
}

}  // namespace

bool DisplayConnection::ConnectDisplay(const std::string& identifier) {
  const std::string low = LowerCase(identifier);
  if (low.find("sharp") != std::string::npos) return ConnectSharp(identifier);
  if (low.find("comport") != std::string::npos) return ConnectSerial(identifier);
  return ConnectOpos(identifier);
}

bool DisplayConnection::ConnectSerial(const std::string& identifier) {
  // "Epson kompatibel comport 3" -> "3". The word is looked for as written, so an identifier with
  // it in other letters yields no number.
  std::string port = identifier;
  ReplaceSubstring("comport", port, "]", false);
  port = ExtractField(port, 2, ']');
  ReplaceSubstring(" ", port, "", true);
  int32_t number = 0;
  if (!ParsePortNumber(port, number)) return false;
  if (vfd_.PortComport() != 0 && vfd_.PortComport() != number) vfd_.Disconnect();
  try {
    vfd_.SetComport(number);
    vfd_.Connect();
    return vfd_.Connected();
  } catch (const std::exception&) {
    return false;
  }
}

bool DisplayConnection::ConnectSharp(const std::string& identifier) {
  if (sharpConnected_) {
    sharpConnected_ = false;
    if (TSharpVFD* previous = sharpFrames_.SharpFrame(); previous != nullptr && previous->POS) {
      LetGo(*previous->POS);
    }
  }
  TSharpVFD* frame = nullptr;
  try {
    frame = &sharpFrames_.Create();
  } catch (const std::exception&) {
  }
  state_.SharpMode = true;
  // Without a new frame there is no control to try: as if every attempt failed.
  if (frame == nullptr || frame->POS == nullptr) return false;
  sharpConnected_ = OpenClaimEnable(*frame->POS, identifier, nullptr);
  return sharpConnected_;
}

bool DisplayConnection::ConnectOpos(const std::string& identifier) {
  if (oposConnected_) {
    oposConnected_ = false;
    LetGo(opos_);
  }
  oposConnected_ = OpenClaimEnable(opos_, identifier, &pump_);
  return oposConnected_;
}

}  // namespace kelvo
