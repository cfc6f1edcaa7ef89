#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/PortDevice.h"
#include "tests/support/FakeSystemLog.h"

namespace kelvo {

// A device that opens as the test scripts it and keeps every control request sent to it. Calls
// are logged, for example
//   SetLastError(0)
//   CreateFileA("\\.\ZLPORTIO", 0xC0000000, 0, 3, 0x80) -> 100
//   DeviceIoControl(100, 0x80FF0008, B8 04 00 00 00 00 00 00 01 00 00 00, 0) -> true
// Handles count up from 100.
class FakePortDevice : public PortDevice {
 public:
  struct Request {
    Handle device;
    uint32_t controlCode;
    std::vector<uint8_t> input;
    bool hasOutput;  // an output buffer was given
    uint32_t outputSize;
    uint64_t atMs;
  };

  explicit FakePortDevice(FakeSystemLog& log) : log_(log) {}

  Handle Open(const std::string& name, uint32_t desiredAccess, uint32_t shareMode,
              uint32_t creationDisposition, uint32_t flagsAndAttributes) override;
  bool Control(Handle device, uint32_t controlCode, const void* input, uint32_t inputSize,
               void* output, uint32_t outputSize, uint32_t& bytesReturned) override;
  void ClearLastError() override;
  uint32_t LastError() override { return log_.lastError; }

  // --- Script ---
  // The outcome of the coming opens, in order, as the last error each leaves: 0 opens and leaves
  // the last error as it was, 183 (already exists) opens and sets it, any other code fails with
  // it. Once the list is used up every open works.
  std::deque<uint32_t> openErrors;
  // The outcome of the coming control requests on a handle the device gave out, in order: 0 works,
  // any other code fails with it (a driver that refuses the request). Once the list is used up
  // every request works.
  std::deque<uint32_t> controlErrors;

  // --- Record ---
  const std::vector<Request>& Requests() const { return requests_; }

 private:
  FakeSystemLog& log_;
  std::vector<Request> requests_;
  static constexpr Handle kFirstHandle = 100;
  Handle nextHandle_ = kFirstHandle;
};

}  // namespace kelvo
