#include "tests/support/FakeSerialDevice.h"

#include <algorithm>
#include <cstring>

namespace kelvo {

namespace {
constexpr int kCallsPerMillisecond = 1000;
}  // namespace

void FakeSerialDevice::CountCall() {
  ++statusAndDataCalls_;
  if (pump_.Now() != lastCallAt_) {
    lastCallAt_ = pump_.Now();
    callsAtInstant_ = 0;
  }
  if (++callsAtInstant_ >= kCallsPerMillisecond) pump_.Elapse(1);
}

bool FakeSerialDevice::Open(const std::string& name) {
  calls_.push_back("Open " + name);
  // Not shared: a second open fails, as it does on the real system.
  openFailure_ = failOpen_ ? failOpenReason_ : unplugged_ ? kNoSuchPort : open_ ? kPortInUse : "";
  if (!openFailure_.empty()) return false;
  open_ = true;
  openedName_ = name;
  openings_.push_back(written_.size());
  return true;
}

std::vector<std::string> FakeSerialDevice::WrittenPerOpening() const {
  std::vector<std::string> stretches;
  for (size_t i = 0; i < openings_.size(); ++i) {
    const size_t end = i + 1 < openings_.size() ? openings_[i + 1] : written_.size();
    stretches.push_back(written_.substr(openings_[i], end - openings_[i]));
  }
  return stretches;
}

void FakeSerialDevice::Close() {
  if (!open_) return;
  calls_.push_back("Close");
  open_ = false;
}

bool FakeSerialDevice::SetLineSettings(const LineSettings& settings) {
  calls_.push_back("SetLineSettings");
  if (!Usable() || failLineSettings_) return false;
  lineSettings_.push_back(settings);
  return true;
}

bool FakeSerialDevice::SetQueueSizes(uint32_t inQueue, uint32_t outQueue) {
  calls_.push_back("SetQueueSizes " + std::to_string(inQueue) + " " + std::to_string(outQueue));
  return Usable() && !failQueueSizes_;
}

bool FakeSerialDevice::SetTimeouts(const Timeouts& timeouts) {
  calls_.push_back("SetTimeouts");
  if (!Usable()) return false;
  timeouts_ = timeouts;
  return true;
}

bool FakeSerialDevice::Purge(bool inQueue, bool outQueue) {
  calls_.push_back(std::string("Purge") + (inQueue ? " in" : "") + (outQueue ? " out" : ""));
  if (!Usable() || failPurge_) return false;
  if (inQueue) input_.clear();
  if (outQueue) outQueued_ = 0;
  return true;
}

bool FakeSerialDevice::ClearErrors(QueueStatus& status) {
  CountCall();
  ++statusQueries_;
  statusFailure_ = Usable() ? "" : kDeviceGone;
  if (!Usable()) return false;
  status.inQueue = static_cast<uint32_t>(input_.size());
  status.outQueue = outQueued_;
  return true;
}

bool FakeSerialDevice::GetModemStatus(ModemStatus& status) {
  CountCall();
  if (!Usable() || failModemStatus_) return false;
  status = modemStatus_;
  return true;
}

bool FakeSerialDevice::Read(void* buffer, uint32_t count, uint32_t& read) {
  CountCall();
  read = 0;
  if (!Usable()) return false;
  if (input_.empty() && count > 0 && timeouts_) {
    // Nothing comes: the call returns when its time-out runs out.
    pump_.Elapse(timeouts_->readTotalConstant);
  }
  read = static_cast<uint32_t>(std::min<size_t>(count, input_.size()));
  std::memcpy(buffer, input_.data(), read);
  input_.erase(0, read);
  return true;
}

void FakeSerialDevice::StallWrites(uint64_t afterBytes) {
  fault_ = Fault::kStall;
  faultAt_ = written_.size() + afterBytes;
}

void FakeSerialDevice::Unplug(uint64_t afterBytes) {
  fault_ = Fault::kUnplug;
  faultAt_ = written_.size() + afterBytes;
  if (afterBytes == 0) unplugged_ = true;
}

void FakeSerialDevice::PlugIn() {
  if (open_) return;  // the old handle is dead; only a new open brings the device back
  fault_ = Fault::kNone;
  unplugged_ = false;
}

void FakeSerialDevice::SetWritePace(uint32_t bytes, uint32_t everyMs) {
  paceBytes_ = bytes;
  paceMs_ = everyMs;
  nextPaceAt_ = pump_.Now();
}

bool FakeSerialDevice::Write(const void* data, uint32_t count, uint32_t& written) {
  CountCall();
  written = 0;
  writeRequests_.push_back(count);
  writeFailure_.clear();
  if (!Usable()) {
    writeFailure_ = kDeviceGone;
    return false;
  }
  uint64_t allowed = count;
  if (fault_ != Fault::kNone) allowed = std::min<uint64_t>(allowed, faultAt_ - written_.size());
  if (paceBytes_ > 0)
    allowed = pump_.Now() < nextPaceAt_ ? 0 : std::min<uint64_t>(allowed, paceBytes_);
  if (allowed == 0 && count > 0) {
    if (fault_ == Fault::kUnplug && written_.size() >= faultAt_) {
      unplugged_ = true;
      writeFailure_ = kDeviceGone;
      return false;
    }
    // No progress: the call returns when its time-out runs out.
    uint32_t timeout = timeouts_ ? timeouts_->writeTotalConstant : 0;
    pump_.Elapse(std::max<uint32_t>(timeout, 1));
    return true;
  }
  written = static_cast<uint32_t>(allowed);
  written_.append(static_cast<const char*>(data), written);
  if (answerWrites_) input_ += answerWrites_(std::string(static_cast<const char*>(data), written));
  if (paceBytes_ > 0) nextPaceAt_ = pump_.Now() + paceMs_;
  return true;
}

}  // namespace kelvo
