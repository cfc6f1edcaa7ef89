#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/MessagePump.h"
#include "platform/SerialDevice.h"
#include "platform/TimerHost.h"

namespace kelvo {

enum class TPortNumber : uint8_t {
  portCustom,
  portCOM1,
  portCOM2,
  portCOM3,
  portCOM4,
  portCOM5,
  portCOM6,
  portCOM7,
  portCOM8,
  portCOM9,
  portCOM10,
  portCOM11,
  portCOM12,
  portCOM13,
  portCOM14,
  portCOM15,
  portCOM16,
};

enum class TBaudRate : uint8_t {
  baudCustom,  // the rate lives only in BitsPerSecond
  baud110,
  baud300,
  baud600,
  baud1200,
  baud2400,
  baud4800,
  baud9600,
  baud14400,
  baud19200,
  baud38400,
  baud56000,
  baud57600,
  baud115200,
  baud128000,
  baud256000,
};

// The line gets 5 + ordinal data bits.
enum class TDataBits : uint8_t { dataBits5, dataBits6, dataBits7, dataBits8 };
enum class TStopBits : uint8_t { stopBits1, stopBits1Half, stopBits2 };
enum class TParity : uint8_t { parityNone, parityOdd, parityEven, parityMark, paritySpace };
enum class THardwareFlow : uint8_t {
  hwFlowNone,    // RTS off, no handshake
  hwFlowRtsOn,   // RTS held on, no handshake
  hwFlowRtsCts,  // RTS/CTS handshake
};
enum class TSoftwareFlow : uint8_t { swFlowNone, swFlowXonXoff };
// What becomes of an incomplete packet whose time-out has passed.
enum class TPacketMode : uint8_t {
  packetDiscard,  // read and dropped
  packetPass,     // delivered as a short packet
};

// Bits of ModemLines().
constexpr uint8_t kModemCts = 1 << 0;
constexpr uint8_t kModemDsr = 1 << 1;
constexpr uint8_t kModemRing = 1 << 2;
constexpr uint8_t kModemRlsd = 1 << 3;  // receive-line-signal-detect (carrier)

// Bits per second of a rate; 0 for baudCustom.
uint32_t RateOf(TBaudRate rate);

class TSerialPort;
// The bytes are the port's receive buffer, valid only during the call.
using TReceiveDataEvent =
    std::function<void(TSerialPort& sender, const uint8_t* dataPtr, uint32_t dataSize)>;
using TReceivePacketEvent =
    std::function<void(TSerialPort& sender, const uint8_t* packet, uint32_t dataSize)>;

// A serial port: opens a communications device by name, writes the line settings to it, writes
// blocks of bytes with an output time-out, and polls for input on a timer of its own, handing what
// arrives to OnReceiveData as it comes or to OnReceivePacket cut into packets of PacketSize bytes.
//
// Seams: the device, the clock and the timer host are borrowed and must outlive the port. All
// calls and events happen on the thread that dispatches the timer host's messages. Writes block
// their caller without dispatching messages; the receive events run from the poll timer, between
// other messages, and may call anything on the port (Disconnect included).
//
// Errors: nothing raises or reports; failures show only in the Boolean and count results.
//
// Properties follow the settings of the line: the setters apply their rule at once. Port,
// PortName, InQueueSize and OutQueueSize refuse changes silently while the port is open; the line
// settings (BaudRate, BitsPerSecond, DataBits, StopBits, Parity, HardwareFlow, SoftwareFlow) are
// written to an open port at once, which also empties both queues, losing output not yet sent.
//
// Choices where the rules leave room:
// - PacketSize above 8192 (the largest receive buffer) is cut to 8192.
// - A PacketSize larger than InQueueSize raises InQueueSize (and the receive buffer) to it even
//   while the port is open, so a packet always fits the buffer; the driver's queue follows at the
//   next ApplySettings.
// - With BaudRate baudCustom, the time a packet takes on the line is reckoned from
//   BitsPerSecond; with a rate of 0 it is taken as 0 ms.
// - When whole packets are read while no incomplete packet was pending, the bytes that remain
//   start a new packet at the current tick.
// - A write that the device refuses (it has gone away, as when a USB adapter is pulled) ends the
//   write at once with the count written so far; only a write that makes no progress waits out
//   its time-out.
class TSerialPort {
 public:
  TSerialPort(SerialDevice& device, MessagePump& pump, TimerHost& timers);
  // Disconnects.
  ~TSerialPort();
  TSerialPort(const TSerialPort&) = delete;
  TSerialPort& operator=(const TSerialPort&) = delete;

  // Opens the port and writes the settings; true at once when already open (nothing is written
  // again). False when the device cannot be opened or refuses the settings, the purge or the queue
  // sizes; the port is then closed again and nothing polls.
  bool Connect();
  // Stops polling and closes the port; nothing is purged or changed on the line first.
  void Disconnect();
  bool Connected() const { return open_; }

  // Writes the line settings to the open port, empties both queues and sets the queue sizes.
  // False when closed or when the device refuses any of it.
  bool ApplySettings();
  bool PurgeQueues(bool inQueue, bool outQueue);
  // Room left in the output queue (computed in 16 bits); 0xFFFF when closed.
  uint16_t OutQueueRoom();
  // kModemCts | kModemDsr | kModemRing | kModemRlsd for the lines that are on; 0 when closed or
  // when the lines cannot be read.
  uint8_t ModemLines();

  // Writes count bytes as the output queue makes room, spinning (no sleep, no messages) until all
  // are written, until timeoutMs pass without progress, until the device refuses a write, or, with
  // CheckModemLines, until no modem line is on. Returns the count written; 0 when closed.
  uint32_t WriteTimed(const void* data, uint32_t count, uint32_t timeoutMs);
  // WriteTimed with WriteTimeout.
  uint32_t WriteData(const void* data, uint32_t count);
  // True when exactly one byte was written.
  bool WriteByte(uint8_t byte);
  // True when every byte was written (so always for an empty text).
  bool WriteText(const std::string& text);
  // Whether the device refused the last write call (it has gone away), as opposed to a write that
  // only timed out or completed.
  bool WriteRefused() const { return writeRefused_; }

  TPortNumber Port() const { return port_; }
  // Other than portCustom also sets PortName to "\\.\COMn".
  void SetPort(TPortNumber port);
  const std::string& PortName() const { return portName_; }
  // Makes Port portCustom.
  void SetPortName(const std::string& name);

  TBaudRate BaudRate() const { return baudRate_; }
  // Other than baudCustom also sets BitsPerSecond from the rate table.
  void SetBaudRate(TBaudRate rate);
  uint32_t BitsPerSecond() const { return bitsPerSecond_; }
  // Makes BaudRate baudCustom.
  void SetBitsPerSecond(uint32_t bitsPerSecond);
  TDataBits DataBits() const { return dataBits_; }
  void SetDataBits(TDataBits dataBits);
  TStopBits StopBits() const { return stopBits_; }
  void SetStopBits(TStopBits stopBits);
  TParity Parity() const { return parity_; }
  // Sent to the line as the parity to generate; the parity check stays off.
  void SetParity(TParity parity);
  THardwareFlow HardwareFlow() const { return hardwareFlow_; }
  void SetHardwareFlow(THardwareFlow flow);
  TSoftwareFlow SoftwareFlow() const { return softwareFlow_; }
  void SetSoftwareFlow(TSoftwareFlow flow);

  // Input queue and receive buffer size, clamped to 128..8192; raised to PacketSize when that is
  // larger.
  uint32_t InQueueSize() const { return inQueueSize_; }
  void SetInQueueSize(uint32_t size);
  // Clamped to 128..8192.
  uint32_t OutQueueSize() const { return outQueueSize_; }
  void SetOutQueueSize(uint32_t size);

  // -1: no packets (input is delivered as it comes).
  int16_t PacketSize() const { return packetSize_; }
  // 0 or less stores -1; above 8192 stores 8192.
  void SetPacketSize(int16_t size);
  // -1: an incomplete packet never times out.
  int32_t PacketTimeout() const { return packetTimeout_; }
  // 0 or less stores -1; a positive value below PollInterval stores PollInterval plus 40 % (so that
  // a time-out always spans more than one poll).
  void SetPacketTimeout(int32_t timeoutMs);
  TPacketMode PacketMode() const { return packetMode_; }
  void SetPacketMode(TPacketMode mode) { packetMode_ = mode; }
  uint16_t PollInterval() const { return pollInterval_; }
  // At least 5 ms; restarts a running poll at the new period and applies PacketTimeout's rule
  // again.
  void SetPollInterval(uint16_t intervalMs);

  // Stored only: these take effect at the next settings write or the next write.
  bool DtrOnOpen() const { return dtrOnOpen_; }
  void SetDtrOnOpen(bool on) { dtrOnOpen_ = on; }
  // How long a write may go without progress.
  uint16_t WriteTimeout() const { return writeTimeout_; }
  void SetWriteTimeout(uint16_t timeoutMs) { writeTimeout_ = timeoutMs; }
  // A write stops as soon as none of the four modem input lines is on.
  bool CheckModemLines() const { return checkModemLines_; }
  void SetCheckModemLines(bool check) { checkModemLines_ = check; }

  // Input as it comes, when PacketSize is -1. Without a handler, input is read and dropped.
  TReceiveDataEvent OnReceiveData;
  // Input in packets, when PacketSize is positive.
  TReceivePacketEvent OnReceivePacket;

 private:
  void Poll();
  void ApplyIfOpen();
  void ResizeReceiveBuffer(uint32_t size);
  uint32_t PacketTimeMs() const;

  SerialDevice& device_;
  MessagePump& pump_;
  TimerHost& timers_;

  TPortNumber port_ = TPortNumber::portCOM2;
  std::string portName_ = "\\\\.\\COM2";
  TBaudRate baudRate_ = TBaudRate::baud9600;
  uint32_t bitsPerSecond_ = 9600;
  TDataBits dataBits_ = TDataBits::dataBits8;
  TStopBits stopBits_ = TStopBits::stopBits1;
  TParity parity_ = TParity::parityNone;
  THardwareFlow hardwareFlow_ = THardwareFlow::hwFlowRtsOn;
  TSoftwareFlow softwareFlow_ = TSoftwareFlow::swFlowNone;
  uint32_t inQueueSize_ = 2048;
  uint32_t outQueueSize_ = 2048;
  int16_t packetSize_ = -1;
  int32_t packetTimeout_ = -1;
  TPacketMode packetMode_ = TPacketMode::packetDiscard;
  uint16_t pollInterval_ = 50;
  bool dtrOnOpen_ = true;
  uint16_t writeTimeout_ = 500;
  bool writeRefused_ = false;
  bool checkModemLines_ = false;

  bool open_ = false;
  TimerHost::TimerId pollTimer_ = TimerHost::kNoTimer;
  std::vector<uint8_t> receiveBuffer_;
  // Tick at which the first byte of a still incomplete packet was seen.
  std::optional<uint32_t> packetStart_;
};

}  // namespace kelvo
