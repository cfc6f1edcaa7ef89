#include "drawer/ReceiptPrinterDrawer.h"

namespace kelvo {

namespace {

// Sends bytes to the COM port port ("COM3") at the choice's speed, 8 data bits, no parity, one
// stop bit, DTR and RTS on and no handshake: what a receipt printer's serial interface and a
// serial drawer trigger take out of the box. Succeeds when every byte went out.
DeviceResult SendToComPort(SerialDevice& device, const DrawerChoice& choice,
                           const std::string& bytes) {
  if (!device.Open(ComDeviceName(choice.target))) {
    const std::string reason = device.OpenFailure();
    return DeviceResult::Failed(reason.empty() ? choice.target + " could not be opened"
                                               : "Opening " + choice.target + ": " + reason);
  }
  SerialDevice::LineSettings line;
  line.baudRate = choice.bitsPerSecond;
  line.binary = true;
  line.dtrControl = SerialDevice::DtrControl::kEnable;
  line.rtsControl = SerialDevice::RtsControl::kEnable;
  line.byteSize = 8;
  DeviceResult sent;
  uint32_t written = 0;
  if (!device.SetLineSettings(line) ||
      !device.SetTimeouts({.writeTotalConstant = ReceiptPrinterDrawer::kSerialWriteTimeoutMs})) {
    sent = DeviceResult::Failed(choice.target + " refused the line settings");
  } else if (!device.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), written) ||
             written != bytes.size()) {
    sent = DeviceResult::Failed("the printer on " + choice.target + " took " +
                                std::to_string(written) + " of " + std::to_string(bytes.size()) +
                                " bytes");
  }
  device.Close();
  return sent;
}

}  // namespace

std::string ReceiptPrinterDrawer::KickBytes(const DrawerChoice& choice) {
  return {'\x1B', 'p', static_cast<char>(choice.pin), static_cast<char>(choice.onSteps),
          static_cast<char>(choice.offSteps)};
}

DeviceResult ReceiptPrinterDrawer::Open(const DrawerChoice& choice) {
  const std::string kick = KickBytes(choice);
  switch (choice.kind) {
    case DrawerKind::kWindowsPrinter:
      return spooler_.SendRaw(choice.target, kDocumentName, kick);
    case DrawerKind::kNetworkPrinter:
      return network_.Send(choice.target, choice.networkPort, kick, kConnectTimeoutMs);
    case DrawerKind::kSerialPort:
      return SendToComPort(serial_, choice, kick);
    default:
      return DeviceResult::Failed("no receipt printer");
  }
}

}  // namespace kelvo
