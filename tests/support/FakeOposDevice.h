#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvo {

// What every fake OPOS control shares: a device, closed at first, that answers Open, Close, Claim,
// Release and DeviceEnabled with OPOS's result codes (Open: 0, or 106 when open already; the
// others need it open (101) and, for Release and enabling, claimed (103); an operation needs it
// enabled too (105); Close of an open device lets go of everything), and a record of every call,
// in order, as text.
//
// A script may decide, call by call, the result code a call leaves instead of the device's own,
// or raise an error in its place; the device's state changes only with a result of 0. A fault
// inside the control's code is modelled by a script that throws VendorFault: from then on
// Faulted() is true until the next Open.
class FakeOposDevice {
 public:
  // Called with the recorded text of each call (not of ResultCode reads). Returns the result code
  // it leaves (nullopt: the device's own), or throws.
  using Script = std::function<std::optional<int32_t>(const std::string& call)>;

  std::vector<std::string> calls;
  Script script;
  // Runs inside each recorded call after the script, e.g. to deliver messages at that moment.
  std::function<void(const std::string& call)> onCall;

  bool IsOpen() const { return open_; }
  bool IsClaimed() const { return claimed_; }
  bool IsEnabled() const { return enabled_; }

 protected:
  // Each records its call and answers as the device does; the text is the call as recorded.
  int32_t RecordOpen(const std::string& call);
  int32_t RecordClose();
  int32_t RecordClaim(const std::string& call);
  int32_t RecordRelease(const std::string& call);
  void RecordEnabled(bool enabled);
  int32_t RecordResultCodeRead();
  // An operation of an enabled device; change runs when it succeeds.
  int32_t RecordOperation(const std::string& call, const std::function<void()>& change = {});
  // A property that only needs the device open.
  void RecordSetting(const std::string& call);
  // A property read, which leaves the result code as it is; the script's answer is not looked at,
  // but it may raise in the read's place.
  void RecordRead(const std::string& call);
  bool IsFaulted() const { return faulted_; }

 private:
  // Records call, runs the script (or takes the device's own result) and, on 0, the change.
  int32_t Record(const std::string& call, int32_t deviceResult,
                 const std::function<void()>& change = {});

  int32_t resultCode_ = 0;
  bool open_ = false;
  bool claimed_ = false;
  bool enabled_ = false;
  bool faulted_ = false;
};

}  // namespace kelvo
