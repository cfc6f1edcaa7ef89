#pragma once

#include <functional>
#include <memory>
#include <string>

#include "log/DiagnosticLog.h"
#include "platform/Timer.h"
#include "platform/TimerHost.h"
#include "platform/WholeFileWriter.h"
#include "server/TillStatus.h"

namespace kelvo {

// The status file ([STATUS] Fil=): the till's figures as MetricsText (without the web page's
// clients, which only the web page's thread knows), for the Windows exporter's text-file
// collector on tills without the web page. Owned by a thread of its own, whose timer looks at the
// figures once every kEveryMs and writes the file whole (WholeFileWriter) when the text is not the
// one written last: the file follows a change within a second, and is written at most once a
// second, however often the figures change. The first look writes it.
//
// A write that fails is tried again at the next look; the log gets one line for the failure
// ("Status file PATH not written: WHY"), not one per attempt, and another only after the file was
// written again. figures is called on the owning thread: it must only copy a value
// (StatusBoard::Status).
class StatusFile {
 public:
  static constexpr uint32_t kEveryMs = 1000;
  using Figures = std::function<TillStatus()>;

  StatusFile(std::string path, Figures figures, std::unique_ptr<WholeFileWriter> files,
             TimerHost& timers, DiagnosticLog& log);
  StatusFile(const StatusFile&) = delete;
  StatusFile& operator=(const StatusFile&) = delete;

 private:
  void Look();

  const std::string path_;
  const Figures figures_;
  const std::unique_ptr<WholeFileWriter> files_;
  DiagnosticLog& log_;
  std::string written_;   // the text in the file, as far as this program knows
  bool failing_ = false;  // the last write failed, and the log has said so
  Timer timer_;
};

}  // namespace kelvo
