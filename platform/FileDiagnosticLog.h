#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/DiagnosticLog.h"

namespace kelvo {

// The diagnostic log as a text file: one line per event, "YYYY-MM-DD hh:mm:ss.mmm  event", in
// local time, lines ended by CR LF. The file is opened, appended to and closed for every event, so
// that it can be read (or deleted) while the program runs and nothing is lost when the program
// ends abruptly.
//
// A line that would take the file past kMaxBytes first copies the file over `<name>.1` and starts
// it again empty, so the record never takes more than twice that. The two files are only ever
// written, never made anew, renamed or removed once they exist: an installation that makes them
// writable for the till's user, in a folder that user may not change, keeps its log.
//
// A file that cannot be opened (a folder the user may not write to, a share that is gone) costs
// one attempt: the log then keeps nothing until kRetryAfter has passed on the clock, so a missing
// log never slows the till down.
class FileDiagnosticLog : public DiagnosticLog {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  static constexpr uint64_t kMaxBytes = 1024 * 1024;
  static constexpr std::chrono::seconds kRetryAfter{60};

  explicit FileDiagnosticLog(std::string fileName, Clock now = std::chrono::system_clock::now)
      : fileName_(std::move(fileName)), now_(std::move(now)) {}

  void Record(const std::string& event) override;

  const std::string& FileName() const { return fileName_; }

 private:
  std::string Line(const std::string& event) const;
  bool CopyToPrevious() const;

  std::string fileName_;
  Clock now_;
  std::chrono::system_clock::time_point silentUntil_{};
};

}  // namespace kelvo
