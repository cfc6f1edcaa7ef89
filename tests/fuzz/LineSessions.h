#pragma once

#include <string>
#include <vector>

#include "platform/SerialDevice.h"

namespace kelvo {

// A serial device that passes every call on to another and keeps the bytes that went out on the
// line, one stretch per opening of the port. A port opened again after its line was lost starts a
// new stretch; the stretch before it may end inside a command that the loss cut off.
class LineSessions : public SerialDevice {
 public:
  explicit LineSessions(SerialDevice& device) : device_(device) {}

  bool Open(const std::string& name) override {
    if (!device_.Open(name)) return false;
    sessions_.emplace_back();
    return true;
  }
  void Close() override { device_.Close(); }
  bool SetLineSettings(const LineSettings& settings) override {
    return device_.SetLineSettings(settings);
  }
  bool SetQueueSizes(uint32_t inQueue, uint32_t outQueue) override {
    return device_.SetQueueSizes(inQueue, outQueue);
  }
  bool SetTimeouts(const Timeouts& timeouts) override { return device_.SetTimeouts(timeouts); }
  bool Purge(bool inQueue, bool outQueue) override { return device_.Purge(inQueue, outQueue); }
  bool ClearErrors(QueueStatus& status) override { return device_.ClearErrors(status); }
  bool GetModemStatus(ModemStatus& status) override { return device_.GetModemStatus(status); }
  bool Read(void* buffer, uint32_t count, uint32_t& read) override {
    return device_.Read(buffer, count, read);
  }
  bool Write(const void* data, uint32_t count, uint32_t& written) override {
    const bool accepted = device_.Write(data, count, written);
    if (!sessions_.empty()) sessions_.back().append(static_cast<const char*>(data), written);
    return accepted;
  }

  // The stretches of the line, oldest first.
  const std::vector<std::string>& Sessions() const { return sessions_; }

 private:
  SerialDevice& device_;
  std::vector<std::string> sessions_;
};

}  // namespace kelvo
