#include "display/serial/SerialPort.h"

#include <algorithm>
#include <array>

namespace kelvo {

namespace {

constexpr uint32_t kMinQueueSize = 128;
constexpr uint32_t kMaxQueueSize = 8192;
constexpr uint16_t kMinPollInterval = 5;
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;

// Reads return at once with what has arrived; a single write call gives up after 10 ms, so the
// write loop keeps control of its own time-out.
constexpr SerialDevice::Timeouts kPortTimeouts{.readInterval = 1,
                                               .readTotalMultiplier = 0,
                                               .readTotalConstant = 1,
                                               .writeTotalMultiplier = 0,
                                               .writeTotalConstant = 10};

constexpr std::array<uint32_t, 16> kRates = {0,     110,    300,    600,   1200,  2400,
                                             4800,  9600,   14400,  19200, 38400, 56000,
                                             57600, 115200, 128000, 256000};

}  // namespace

uint32_t RateOf(TBaudRate rate) { return kRates[static_cast<size_t>(rate)]; }

TSerialPort::TSerialPort(SerialDevice& device, MessagePump& pump, TimerHost& timers)
    : device_(device), pump_(pump), timers_(timers), receiveBuffer_(inQueueSize_) {}

TSerialPort::~TSerialPort() { Disconnect(); }

bool TSerialPort::Connect() {
  if (open_) return true;
  if (!device_.Open(portName_)) return false;
  open_ = true;
  if (!ApplySettings()) {
    Disconnect();
    return false;
  }
  device_.SetTimeouts(kPortTimeouts);
  pollTimer_ = timers_.StartTimer(pollInterval_, [this] { Poll(); });
  return true;
}

void TSerialPort::Disconnect() {
  if (!open_) return;
  timers_.StopTimer(pollTimer_);
  pollTimer_ = TimerHost::kNoTimer;
  device_.Close();
  open_ = false;
}

bool TSerialPort::ApplySettings() {
  if (!open_) return false;
  SerialDevice::LineSettings line;
  line.baudRate = bitsPerSecond_;
  line.binary = true;
  line.dtrControl =
      dtrOnOpen_ ? SerialDevice::DtrControl::kEnable : SerialDevice::DtrControl::kDisable;
  if (hardwareFlow_ == THardwareFlow::hwFlowRtsOn) {
    line.rtsControl = SerialDevice::RtsControl::kEnable;
  } else if (hardwareFlow_ == THardwareFlow::hwFlowRtsCts) {
    line.rtsControl = SerialDevice::RtsControl::kHandshake;
    line.outxCtsFlow = true;
  }
  if (softwareFlow_ == TSoftwareFlow::swFlowXonXoff) {
    line.outX = true;
    line.inX = true;
  }
  line.xonLim = static_cast<uint16_t>(inQueueSize_ / 4);
  line.xoffLim = line.xonLim;
  line.byteSize = static_cast<uint8_t>(5 + static_cast<uint8_t>(dataBits_));
  line.parity = static_cast<uint8_t>(parity_);
  line.stopBits = static_cast<uint8_t>(stopBits_);
  line.xonChar = kXon;
  line.xoffChar = kXoff;
  if (!device_.SetLineSettings(line)) return false;
  if (!PurgeQueues(true, true)) return false;
  return device_.SetQueueSizes(inQueueSize_, outQueueSize_);
}

bool TSerialPort::PurgeQueues(bool inQueue, bool outQueue) {
  if (!open_) return false;
  if (!device_.Purge(inQueue, outQueue)) return false;
  packetStart_.reset();
  return true;
}

uint16_t TSerialPort::OutQueueRoom() {
  if (!open_) return 0xFFFF;
  // A failed query leaves the queue counted as empty: the write that follows then meets the
  // device's own failure.
  SerialDevice::QueueStatus status;
  device_.ClearErrors(status);
  return static_cast<uint16_t>(outQueueSize_ - status.outQueue);
}

uint8_t TSerialPort::ModemLines() {
  SerialDevice::ModemStatus status;
  if (!open_ || !device_.GetModemStatus(status)) return 0;
  return (status.cts ? kModemCts : 0) | (status.dsr ? kModemDsr : 0) |
         (status.ring ? kModemRing : 0) | (status.rlsd ? kModemRlsd : 0);
}

uint32_t TSerialPort::WriteTimed(const void* data, uint32_t count, uint32_t timeoutMs) {
  writeRefused_ = false;
  if (!open_) return 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t total = 0;
  uint32_t lastProgress = pump_.TickCount();
  while (total < count) {
    uint16_t room = OutQueueRoom();
    if (room > 0) {
      if (checkModemLines_ && ModemLines() == 0) break;
      uint32_t written = 0;
      bool accepted =
          device_.Write(bytes + total, std::min<uint32_t>(count - total, room), written);
      if (written > 0) {
        total += written;
        lastProgress = pump_.TickCount();
      }
      // A refused write means the device is gone: waiting out the time-out cannot help, and a
      // display request of several writes would block the till for seconds.
      if (!accepted) {
        writeRefused_ = true;
        break;
      }
      if (written > 0) continue;
    }
    if (static_cast<uint32_t>(pump_.TickCount() - lastProgress) > timeoutMs) break;
  }
  return total;
}

uint32_t TSerialPort::WriteData(const void* data, uint32_t count) {
  return WriteTimed(data, count, writeTimeout_);
}

bool TSerialPort::WriteByte(uint8_t byte) { return WriteData(&byte, 1) == 1; }

bool TSerialPort::WriteText(const std::string& text) {
  return WriteData(text.data(), static_cast<uint32_t>(text.size())) == text.size();
}

void TSerialPort::SetPort(TPortNumber port) {
  if (open_) return;
  port_ = port;
  if (port != TPortNumber::portCustom) {
    portName_ = "\\\\.\\COM" + std::to_string(static_cast<int>(port));
  }
}

void TSerialPort::SetPortName(const std::string& name) {
  if (open_) return;
  portName_ = name;
  port_ = TPortNumber::portCustom;
}

void TSerialPort::SetBaudRate(TBaudRate rate) {
  baudRate_ = rate;
  if (rate != TBaudRate::baudCustom) bitsPerSecond_ = RateOf(rate);
  ApplyIfOpen();
}

void TSerialPort::SetBitsPerSecond(uint32_t bitsPerSecond) {
  bitsPerSecond_ = bitsPerSecond;
  baudRate_ = TBaudRate::baudCustom;
  ApplyIfOpen();
}

void TSerialPort::SetDataBits(TDataBits dataBits) {
  dataBits_ = dataBits;
  ApplyIfOpen();
}

void TSerialPort::SetStopBits(TStopBits stopBits) {
  stopBits_ = stopBits;
  ApplyIfOpen();
}

void TSerialPort::SetParity(TParity parity) {
  parity_ = parity;
  ApplyIfOpen();
}

void TSerialPort::SetHardwareFlow(THardwareFlow flow) {
  hardwareFlow_ = flow;
  ApplyIfOpen();
}

void TSerialPort::SetSoftwareFlow(TSoftwareFlow flow) {
  softwareFlow_ = flow;
  ApplyIfOpen();
}

void TSerialPort::SetInQueueSize(uint32_t size) {
  if (open_) return;
  ResizeReceiveBuffer(std::clamp(size, kMinQueueSize, kMaxQueueSize));
  SetPacketSize(packetSize_);
}

void TSerialPort::SetOutQueueSize(uint32_t size) {
  if (open_) return;
  outQueueSize_ = std::clamp(size, kMinQueueSize, kMaxQueueSize);
}

void TSerialPort::SetPacketSize(int16_t size) {
  if (size <= 0) {
    packetSize_ = -1;
    return;
  }
  packetSize_ = static_cast<int16_t>(std::min<uint32_t>(size, kMaxQueueSize));
  if (static_cast<uint32_t>(packetSize_) > inQueueSize_) ResizeReceiveBuffer(packetSize_);
}

void TSerialPort::SetPacketTimeout(int32_t timeoutMs) {
  if (timeoutMs <= 0) {
    packetTimeout_ = -1;
  } else if (timeoutMs < pollInterval_) {
    packetTimeout_ = pollInterval_ + pollInterval_ * 40 / 100;
  } else {
    packetTimeout_ = timeoutMs;
  }
}

void TSerialPort::SetPollInterval(uint16_t intervalMs) {
  intervalMs = std::max(intervalMs, kMinPollInterval);
  if (intervalMs == pollInterval_) return;
  if (open_) {
    timers_.StopTimer(pollTimer_);
    pollInterval_ = intervalMs;
    pollTimer_ = timers_.StartTimer(pollInterval_, [this] { Poll(); });
  } else {
    pollInterval_ = intervalMs;
  }
  SetPacketTimeout(packetTimeout_);
}

void TSerialPort::ApplyIfOpen() {
  if (open_) ApplySettings();
}

void TSerialPort::ResizeReceiveBuffer(uint32_t size) {
  inQueueSize_ = size;
  receiveBuffer_.assign(size, 0);
}

uint32_t TSerialPort::PacketTimeMs() const {
  // packetSize / (rate / 10) * 1000 ms (ten bit times a byte), rounded to the nearest
  // millisecond with halves to even, in exact integer arithmetic.
  uint32_t rate = baudRate_ == TBaudRate::baudCustom ? bitsPerSecond_ : RateOf(baudRate_);
  if (rate == 0) return 0;
  uint64_t numerator = static_cast<uint64_t>(packetSize_) * 10000;
  uint64_t quotient = numerator / rate;
  uint64_t twiceRemainder = (numerator % rate) * 2;
  if (twiceRemainder > rate || (twiceRemainder == rate && quotient % 2 == 1)) ++quotient;
  return static_cast<uint32_t>(quotient);
}

void TSerialPort::Poll() {
  if (!open_) return;
  // Line errors are cleared here and not reported; a failed query reads as nothing waiting.
  SerialDevice::QueueStatus status;
  device_.ClearErrors(status);
  uint32_t waiting = status.inQueue;
  uint32_t read = 0;

  if (packetSize_ <= 0) {
    if (waiting == 0) return;
    if (device_.Read(receiveBuffer_.data(), std::min(waiting, inQueueSize_), read) && read > 0 &&
        OnReceiveData) {
      OnReceiveData(*this, receiveBuffer_.data(), read);
    }
    return;
  }

  const int16_t packetSize = packetSize_;
  const auto size = static_cast<uint32_t>(packetSize);
  if (waiting >= size) {
    while (waiting >= size) {
      if (device_.Read(receiveBuffer_.data(), size, read) && read > 0 && OnReceivePacket) {
        OnReceivePacket(*this, receiveBuffer_.data(), read);
        // The handler may have closed the port or changed the packets; the rest waits for the
        // next poll under the new rules.
        if (!open_ || packetSize_ != packetSize) return;
      }
      if (packetStart_) *packetStart_ += PacketTimeMs();
      waiting -= size;
      if (waiting == 0) packetStart_.reset();
    }
    if (waiting > 0 && !packetStart_) packetStart_ = pump_.TickCount();
    return;
  }

  const uint32_t now = pump_.TickCount();
  if (packetTimeout_ > 0 && packetStart_ &&
      now - *packetStart_ > static_cast<uint32_t>(packetTimeout_)) {
    packetStart_.reset();
    if (waiting > 0 && device_.Read(receiveBuffer_.data(), waiting, read) &&
        packetMode_ == TPacketMode::packetPass && read > 0 && OnReceivePacket) {
      OnReceivePacket(*this, receiveBuffer_.data(), read);
    }
  } else if (waiting > 0 && !packetStart_) {
    packetStart_ = now;
  }
}

}  // namespace kelvo
