#pragma once

#include <string>
#include <utility>

namespace kelvo {

// What a piece of device work came to: it succeeded, or it says why not, in words with the
// system's reason ("Opening COM4: Error 2: The system cannot find the file specified.",
// "connecting to kvitto.butik.lan:9100: no answer within 300 ms"). Device work returns one up to
// the end of its job, where it is logged once; exceptions stay for a vendor's code that faulted and
// for programming errors. A value: it crosses threads as it is.
class DeviceResult {
 public:
  // Succeeded.
  DeviceResult() = default;
  // Failed, for the reason why (not empty).
  static DeviceResult Failed(std::string why) {
    DeviceResult result;
    result.failed_ = true;
    result.why_ = std::move(why);
    return result;
  }

  bool Succeeded() const { return !failed_; }
  // Why it failed; empty when it succeeded.
  const std::string& Why() const { return why_; }

  bool operator==(const DeviceResult&) const = default;

 private:
  bool failed_ = false;
  std::string why_;
};

}  // namespace kelvo
