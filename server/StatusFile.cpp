/*
 * Turns the figures into metrics text at each timer look, writes the file whole only when the text
 * changed, and logs a failing write once until one succeeds.
 */
#include "server/StatusFile.h"

#include <optional>
#include <utility>

#include "log/LogEvents.h"
#include "server/MetricsText.h"

namespace kelvo {

StatusFile::StatusFile(std::string path, Figures figures, std::unique_ptr<WholeFileWriter> files,
                       TimerHost& timers, DiagnosticLog& log)
    : path_(std::move(path)),
      figures_(std::move(figures)),
      files_(std::move(files)),
      log_(log),
      timer_(timers, kEveryMs, [this](Timer&) { Look(); }) {
  Look();
  timer_.Start(kEveryMs);
}

void StatusFile::Look() {
  std::string text = MetricsText(figures_(), std::nullopt);
  // After a failed write, written_ still holds the older text, so the next look tries again.
  if (text == written_) return;
  if (const std::optional<std::string> why = files_->WriteWhole(path_, text)) {
    // std::exchange returns the old flag, so only the first failure of a run is logged.
    if (!std::exchange(failing_, true)) log_.RecordChange(StatusFileNotWritten(path_, *why));
    return;
  }
  failing_ = false;
  written_ = std::move(text);
}

}  // namespace kelvo
