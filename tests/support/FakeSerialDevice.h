#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/SerialDevice.h"
#include "tests/support/FakeMessagePump.h"

namespace kelvo {

// A communications port on the fake pump's virtual time, scripted by the test and recording what
// was done to it. By default it opens, takes every setting and every byte at once and has nothing
// to read.
//
// Time passes where a real port would make the caller wait: a write that makes no progress costs
// the write time-out last set (at least 1 ms). A caller that spins on the device (a full output
// queue, a device that is gone) would never see virtual time pass and hang the test; as real time
// would, the clock moves on 1 ms after every thousand calls at one instant. Nothing sleeps.
class FakeSerialDevice : public SerialDevice {
 public:
  explicit FakeSerialDevice(FakeMessagePump& pump) : pump_(pump) {}

  bool Open(const std::string& name) override;
  std::string OpenFailure() const override { return openFailure_; }
  void Close() override;
  bool SetLineSettings(const LineSettings& settings) override;
  bool SetQueueSizes(uint32_t inQueue, uint32_t outQueue) override;
  bool SetTimeouts(const Timeouts& timeouts) override;
  bool Purge(bool inQueue, bool outQueue) override;
  bool ClearErrors(QueueStatus& status) override;
  std::string StatusFailure() const override { return statusFailure_; }
  bool GetModemStatus(ModemStatus& status) override;
  bool Read(void* buffer, uint32_t count, uint32_t& read) override;
  bool Write(const void* data, uint32_t count, uint32_t& written) override;
  std::string WriteFailure() const override { return writeFailure_; }

  // The system's error for a port that is not there, and for one that is open already.
  static constexpr char kNoSuchPort[] = "Error 2: The system cannot find the file specified.";
  static constexpr char kPortInUse[] = "Error 5: Access is denied.";
  // The system's error for a write to a device that has gone away.
  static constexpr char kDeviceGone[] = "Error 21: The device is not ready.";

  // --- Script ---
  // Opening fails, for the reason kNoSuchPort unless FailOpenWith gives another.
  void FailOpen(bool fail) { failOpen_ = fail; }
  void FailOpenWith(const std::string& reason) {
    failOpen_ = true;
    failOpenReason_ = reason;
  }
  void FailLineSettings(bool fail) { failLineSettings_ = fail; }
  void FailQueueSizes(bool fail) { failQueueSizes_ = fail; }
  void FailPurge(bool fail) { failPurge_ = fail; }
  // Bytes the driver reports as still waiting in the output queue; a purge of the output queue
  // empties it.
  void SetOutQueued(uint32_t bytes) { outQueued_ = bytes; }
  // After afterBytes more bytes have gone out, writes make no progress for ever.
  void StallWrites(uint64_t afterBytes = 0);
  // After afterBytes more bytes have gone out the device is gone, as a pulled USB adapter: from
  // then on every call fails at once and the port cannot be opened (kNoSuchPort).
  void Unplug(uint64_t afterBytes = 0);
  // The device is back (plugged in again): it opens anew; a handle from before stays dead until
  // the port is closed.
  void PlugIn();
  // A slow line: each write call takes at most bytes bytes, and after taking some the device makes
  // no progress until everyMs have passed.
  void SetWritePace(uint32_t bytes, uint32_t everyMs);
  void SetModemStatus(const ModemStatus& status) { modemStatus_ = status; }
  void FailModemStatus(bool fail) { failModemStatus_ = fail; }
  // Bytes arriving on the line; they wait in the input queue until read or purged.
  void Receive(const std::string& bytes) { input_ += bytes; }
  // A device on the line that answers: the bytes it sends back for the bytes of each write that
  // went out (none: it says nothing). A read that finds nothing waiting takes the read time-out
  // last set.
  void AnswerWrites(std::function<std::string(const std::string& written)> device) {
    answerWrites_ = std::move(device);
  }

  // --- Record ---
  bool IsOpen() const { return open_; }
  const std::string& OpenedName() const { return openedName_; }
  // Every configuration call in order: "Open <name>", "Close", "SetLineSettings",
  // "SetQueueSizes <in> <out>", "SetTimeouts", "Purge in out" (or "Purge in", "Purge out").
  const std::vector<std::string>& Calls() const { return calls_; }
  const std::vector<LineSettings>& LineSettingsWritten() const { return lineSettings_; }
  const std::optional<Timeouts>& LastTimeouts() const { return timeouts_; }
  // Every byte that went out on the line, in order.
  const std::string& Written() const { return written_; }
  // The same bytes, one stretch per opening of the port, oldest first. A port opened again after
  // its line was lost starts a new stretch; the one before may end inside a command the loss cut.
  std::vector<std::string> WrittenPerOpening() const;
  // The count asked for by each write call.
  const std::vector<uint32_t>& WriteRequests() const { return writeRequests_; }
  size_t InputWaiting() const { return input_.size(); }
  // Calls of the status, modem, read and write kind so far: a caller that spins shows up here.
  uint64_t StatusAndDataCalls() const { return statusAndDataCalls_; }
  // Calls of ClearErrors so far. A write asks once before each write call, for the room in the
  // output queue; a query beyond those looked at the line without writing.
  uint64_t StatusQueries() const { return statusQueries_; }

 private:
  enum class Fault { kNone, kStall, kUnplug };

  bool Usable() const { return open_ && !unplugged_; }
  void CountCall();

  FakeMessagePump& pump_;
  bool failOpen_ = false;
  std::string failOpenReason_ = kNoSuchPort;
  bool failLineSettings_ = false;
  bool failQueueSizes_ = false;
  bool failPurge_ = false;
  bool failModemStatus_ = false;
  uint32_t outQueued_ = 0;
  Fault fault_ = Fault::kNone;
  uint64_t faultAt_ = 0;  // count of bytes written when the fault begins
  bool unplugged_ = false;
  uint32_t paceBytes_ = 0;
  uint32_t paceMs_ = 0;
  uint64_t nextPaceAt_ = 0;
  ModemStatus modemStatus_;
  std::string input_;
  std::function<std::string(const std::string&)> answerWrites_;
  uint64_t lastCallAt_ = 0;
  uint64_t statusAndDataCalls_ = 0;
  uint64_t statusQueries_ = 0;
  int callsAtInstant_ = 0;

  bool open_ = false;
  std::string openFailure_;
  std::string statusFailure_;
  std::string writeFailure_;
  std::string openedName_;
  std::vector<std::string> calls_;
  std::vector<LineSettings> lineSettings_;
  std::optional<Timeouts> timeouts_;
  std::string written_;
  std::vector<size_t> openings_;  // where in written_ each opening of the port began
  std::vector<uint32_t> writeRequests_;
};

}  // namespace kelvo
