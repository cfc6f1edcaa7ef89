#include "drawer/ReceiptPrinterDrawer.h"

#include <cstdint>

namespace kelvo {

namespace {

// The byte as the log writes it: "0x16".
std::string HexByte(uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {'0', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

// A write to the printer on a COM port that took less than it was given, in the log's words.
std::string TookOnly(const std::string& port, uint32_t written, size_t size) {
  return "the printer on " + port + " took " + std::to_string(written) + " of " +
         std::to_string(size) + " bytes";
}

}  // namespace

std::string ReceiptPrinterDrawer::KickBytes(const DrawerChoice& choice) {
  return {'\x1B', 'p', static_cast<char>(choice.pin), static_cast<char>(choice.onSteps),
          static_cast<char>(choice.offSteps)};
}

DrawerAnswer ReceiptPrinterDrawer::ReadStatus(const std::string& answer, DrawerOpenLevel level) {
  if (answer.size() != 1) return DrawerAnswer::None("no status byte");
  const auto status = static_cast<uint8_t>(answer[0]);
  constexpr uint8_t kFixedBits = 0x93;  // bits 0, 1, 4 and 7
  constexpr uint8_t kFixedValues = 0x12;
  if ((status & kFixedBits) != kFixedValues) {
    return DrawerAnswer::None("the answer " + HexByte(status) + " is no status byte");
  }
  const bool pin3High = (status & 0x04) != 0;
  return pin3High == (level == DrawerOpenLevel::kHigh) ? DrawerAnswer::Open()
                                                       : DrawerAnswer::Closed();
}

DeviceResult ReceiptPrinterDrawer::Open(const DrawerChoice& choice, bool keepLine) {
  const std::string kick = KickBytes(choice);
  switch (choice.kind) {
    case DrawerKind::kWindowsPrinter:
      return spooler_.SendRaw(choice.target, kDocumentName, kick);
    case DrawerKind::kNetworkPrinter:
      return network_.Send(choice.target, choice.networkPort, kick, kConnectTimeoutMs);
    case DrawerKind::kSerialPort:
      return KickOnComPort(choice, keepLine);
    default:
      return DeviceResult::Failed("no receipt printer");
  }
}

// The line runs at the choice's speed, 8 data bits, no parity, one stop bit, DTR and RTS on and no
// handshake: what a receipt printer's serial interface and a serial drawer trigger take out of
// the box. The kick succeeds when every byte went out.
DeviceResult ReceiptPrinterDrawer::KickOnComPort(const DrawerChoice& choice, bool keepLine) {
  const std::string kick = KickBytes(choice);
  if (!linePort_.empty() && (linePort_ != choice.target || lineSpeed_ != choice.bitsPerSecond)) {
    CloseLine();
  }
  DeviceResult sent;
  if (linePort_.empty()) {
    if (!serial_.Open(ComDeviceName(choice.target))) {
      const std::string reason = serial_.OpenFailure();
      return DeviceResult::Failed(reason.empty() ? choice.target + " could not be opened"
                                                 : "Opening " + choice.target + ": " + reason);
    }
    linePort_ = choice.target;
    lineSpeed_ = choice.bitsPerSecond;
    SerialDevice::LineSettings line;
    line.baudRate = choice.bitsPerSecond;
    line.binary = true;
    line.dtrControl = SerialDevice::DtrControl::kEnable;
    line.rtsControl = SerialDevice::RtsControl::kEnable;
    line.byteSize = 8;
    // A status request's answer is one byte, waited for at most kStatusReadTimeoutMs.
    SerialDevice::Timeouts timeouts{.writeTotalConstant = kSerialWriteTimeoutMs};
    if (keepLine) timeouts.readTotalConstant = kStatusReadTimeoutMs;
    if (!serial_.SetLineSettings(line) || !serial_.SetTimeouts(timeouts)) {
      sent = DeviceResult::Failed(choice.target + " refused the line settings");
    }
  }
  uint32_t written = 0;
  if (sent.Succeeded() &&
      (!serial_.Write(kick.data(), static_cast<uint32_t>(kick.size()), written) ||
       written != kick.size())) {
    sent = DeviceResult::Failed(TookOnly(choice.target, written, kick.size()));
  }
  if (!sent.Succeeded() || !keepLine) CloseLine();
  return sent;
}

DrawerAnswer ReceiptPrinterDrawer::AskState(const DrawerChoice& choice) {
  const std::string request(kStatusRequest, sizeof kStatusRequest);
  switch (choice.kind) {
    case DrawerKind::kNetworkPrinter: {
      std::string answer;
      const DeviceResult asked = network_.Ask(choice.target, choice.networkPort, request,
                                              kConnectTimeoutMs, kStatusReadTimeoutMs, 1, answer);
      if (!asked.Succeeded()) return DrawerAnswer::None(asked.Why());
      return ReadStatus(answer, choice.openLevel);
    }
    case DrawerKind::kSerialPort:
      return AskOnComPort(choice);
    default:
      return DrawerAnswer::None("the printer cannot be asked");
  }
}

DrawerAnswer ReceiptPrinterDrawer::AskOnComPort(const DrawerChoice& choice) {
  if (linePort_ != choice.target) return DrawerAnswer::None(choice.target + " is not open");
  const std::string request(kStatusRequest, sizeof kStatusRequest);
  // Whatever came before (an answer too late for the last request) is not this one's answer.
  serial_.Purge(true, false);
  uint32_t written = 0;
  if (!serial_.Write(request.data(), static_cast<uint32_t>(request.size()), written)) {
    return DrawerAnswer::None("writing to " + choice.target + ": " + serial_.WriteFailure());
  }
  if (written != request.size()) {
    return DrawerAnswer::None(TookOnly(choice.target, written, request.size()));
  }
  char status = 0;
  uint32_t read = 0;
  if (!serial_.Read(&status, 1, read)) {
    return DrawerAnswer::None("reading from " + choice.target + " failed");
  }
  if (read == 0) {
    return DrawerAnswer::None("no answer from the printer on " + choice.target + " within " +
                              std::to_string(kStatusReadTimeoutMs) + " ms");
  }
  return ReadStatus(std::string(1, status), choice.openLevel);
}

void ReceiptPrinterDrawer::CloseLine() {
  if (linePort_.empty()) return;
  serial_.Close();
  linePort_.clear();
  lineSpeed_ = 0;
}

}  // namespace kelvo
