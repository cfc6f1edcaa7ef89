#include "platform/FileDiagnosticLog.h"

#include <cstdio>
#include <ctime>
#include <memory>

namespace kelvo {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::string FileDiagnosticLog::Line(const std::string& event) const {
  const auto now = now_();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                          now.time_since_epoch() - std::chrono::seconds(seconds))
                          .count();
  char stamp[32] = "";
  // One thread: localtime's shared result is not a concern.
  if (const std::tm* local = std::localtime(&seconds)) {
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", local);
  }
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(millis));
  std::string line = std::string(stamp) + fraction + "  ";
  for (char c : event) line += (c == '\r' || c == '\n') ? ' ' : c;
  return line + "\r\n";
}

// Copies the file's bytes over `<name>.1`; false when either cannot be opened.
bool FileDiagnosticLog::CopyToPrevious() const {
  UniqueFile from(std::fopen(fileName_.c_str(), "rb"));
  UniqueFile to(std::fopen((fileName_ + ".1").c_str(), "wb"));
  if (!from || !to) return false;
  char buffer[64 * 1024];
  while (const size_t read = std::fread(buffer, 1, sizeof buffer, from.get())) {
    if (std::fwrite(buffer, 1, read, to.get()) != read) return false;
  }
  return true;
}

void FileDiagnosticLog::Record(const std::string& event) {
  if (now_() < silentUntil_) return;
  const std::string line = Line(event);
  UniqueFile file(std::fopen(fileName_.c_str(), "ab"));
  if (file && std::fseek(file.get(), 0, SEEK_END) == 0) {
    const long size = std::ftell(file.get());
    if (size > 0 && static_cast<uint64_t>(size) + line.size() > kMaxBytes) {
      file.reset();
      // Even when the previous part cannot be kept, the file starts again: it never grows past
      // its limit.
      CopyToPrevious();
      file.reset(std::fopen(fileName_.c_str(), "wb"));
    }
  }
  if (!file || std::fwrite(line.data(), 1, line.size(), file.get()) != line.size()) {
    silentUntil_ = now_() + kRetryAfter;
  }
}

}  // namespace kelvo
