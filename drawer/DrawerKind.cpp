#include "drawer/DrawerKind.h"

#include <algorithm>
#include <string_view>

#include "platform/TextUtils.h"

namespace kelvo {

namespace {

constexpr char kWindowsPrinter[] = "SKRIVARE";
constexpr char kNetworkPrinter[] = "N\xC4TSKRIVARE";
constexpr char kSerialPort[] = "SERIELL";
constexpr char kOpos[] = "OPOS";
constexpr uint32_t kMaxPulseMs = 510;
constexpr char kUseBrackets[] =
    "an IPv6 address goes in brackets, as in N\xC4TSKRIVARE:[fd00::12] or "
    "N\xC4TSKRIVARE:[fd00::12]:9100";
constexpr uint32_t kSpeeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// A whole decimal number within [low, high], or false.
bool ParseNumber(std::string_view text, uint32_t low, uint32_t high, uint32_t& number) {
  return ParseWholeNumber(text, number) && number >= low && number <= high;
}

// "COM3", in any letters, with a port number of 1 to 255.
bool IsComPort(std::string_view text) {
  uint32_t number = 0;
  return text.size() > 3 && LowerCase(std::string(text.substr(0, 3))) == "com" &&
         ParseNumber(text.substr(3), 1, 255, number);
}

// Applies one option to choice; false when the kind takes no such option.
bool ApplyOption(std::string_view option, DrawerChoice& choice) {
  const bool printer = choice.kind != DrawerKind::kOposCashDrawer;
  if (printer && option == "STIFT2") {
    choice.pin = DrawerPin::kPin2;
    return true;
  }
  if (printer && option == "STIFT5") {
    choice.pin = DrawerPin::kPin5;
    return true;
  }
  if (printer && option == "OPPEN=H\xD6G") {
    choice.openLevel = DrawerOpenLevel::kHigh;
    return true;
  }
  if (printer && option == "OPPEN=L\xC5G") {
    choice.openLevel = DrawerOpenLevel::kLow;
    return true;
  }
  if (printer && option.starts_with("PULS=")) {
    const std::string_view times = option.substr(5);
    const size_t dash = times.find('-');
    uint32_t on = 0;
    uint32_t off = 0;
    if (dash == std::string_view::npos || !ParseNumber(times.substr(0, dash), 0, kMaxPulseMs, on) ||
        !ParseNumber(times.substr(dash + 1), 0, kMaxPulseMs, off)) {
      return false;
    }
    choice.onSteps = static_cast<uint8_t>(on / 2);
    choice.offSteps = static_cast<uint8_t>(off / 2);
    return true;
  }
  uint32_t speed = 0;
  if (choice.kind == DrawerKind::kSerialPort && ParseNumber(option, 1, 115200, speed)) {
    for (uint32_t known : kSpeeds) {
      if (speed == known) {
        choice.bitsPerSecond = speed;
        return true;
      }
    }
  }
  return false;
}

// Splits the network printer's target, "host", "host:port", "[address]" or "[address]:port", into
// the host (without brackets) and the port; false when it is none of these. An IPv6 address has
// colons of its own, so it takes a port only in brackets: "fd00::12:50" could be the host
// fd00::12 on port 50 or the host fd00::12:50 on port 9100, and is refused rather than guessed.
bool SplitHostAndPort(DrawerChoice& choice) {
  std::string_view target = choice.target;
  std::string_view host = target;
  std::string_view port;
  if (target.starts_with('[')) {
    const size_t close = target.find(']');
    if (close == std::string_view::npos) return false;
    host = target.substr(1, close - 1);
    const std::string_view rest = target.substr(close + 1);
    if (!rest.empty()) {
      if (!rest.starts_with(':')) return false;
      port = rest.substr(1);
      if (port.empty()) return false;
    }
  } else if (const size_t colon = target.find(':'); colon != std::string_view::npos) {
    host = target.substr(0, colon);
    port = target.substr(colon + 1);
    if (port.empty() || port.find(':') != std::string_view::npos) return false;
  }
  if (host.empty() || host.find_first_of("[]") != std::string_view::npos) return false;
  if (!port.empty()) {
    uint32_t number = 0;
    if (!ParseNumber(port, 1, 65535, number)) return false;
    choice.networkPort = static_cast<uint16_t>(number);
  }
  choice.target = std::string(host);
  return true;
}

DrawerChoice Of(DrawerKind kind) {
  DrawerChoice choice;
  choice.kind = kind;
  return choice;
}

}  // namespace

DrawerChoice ParseDrawerChoice(const std::string& text) {
  if (text.empty()) return {};
  for (const FixedDrawer& fixed : kFixedDrawers) {
    if (text == fixed.text) return Of(fixed.kind);
  }

  const size_t colon = text.find(':');
  if (colon == std::string::npos) return Of(DrawerKind::kUnknown);
  std::string_view head(text.data(), colon);
  DrawerChoice choice;
  choice.target = text.substr(colon + 1);
  const std::string_view kind = head.substr(0, head.find('/'));
  if (kind == kWindowsPrinter) {
    choice.kind = DrawerKind::kWindowsPrinter;
  } else if (kind == kNetworkPrinter) {
    choice.kind = DrawerKind::kNetworkPrinter;
  } else if (kind == kSerialPort) {
    choice.kind = DrawerKind::kSerialPort;
  } else if (kind == kOpos) {
    choice.kind = DrawerKind::kOposCashDrawer;
  } else {
    return Of(DrawerKind::kUnknown);
  }
  head.remove_prefix(kind.size());
  while (!head.empty()) {
    head.remove_prefix(1);  // the slash
    const std::string_view option = head.substr(0, head.find('/'));
    if (!ApplyOption(option, choice)) return Of(DrawerKind::kUnknown);
    head.remove_prefix(option.size());
  }
  if (choice.target.empty()) return Of(DrawerKind::kUnknown);
  if (choice.kind == DrawerKind::kNetworkPrinter && !SplitHostAndPort(choice)) {
    DrawerChoice unknown = Of(DrawerKind::kUnknown);
    if (std::count(choice.target.begin(), choice.target.end(), ':') > 1 &&
        choice.target.front() != '[') {
      unknown.whyUnknown = kUseBrackets;
    }
    return unknown;
  }
  if (choice.kind == DrawerKind::kSerialPort && !IsComPort(choice.target))
    return Of(DrawerKind::kUnknown);
  return choice;
}

std::string WindowsPrinterChoice(const std::string& name) {
  return std::string(kWindowsPrinter) + ":" + name;
}

}  // namespace kelvo
