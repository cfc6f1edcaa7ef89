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

void FileDiagnosticLog::Record(const std::string& event) {
  if (now_() < silentUntil_) return;
  const std::string line = Line(event);
  UniqueFile file(std::fopen(fileName_.c_str(), "ab"));
  if (file && std::fseek(file.get(), 0, SEEK_END) == 0) {
    const long size = std::ftell(file.get());
    if (size > 0 && static_cast<uint64_t>(size) + line.size() > kMaxBytes) {
      file.reset();
      const std::string previous = fileName_ + ".1";
      std::remove(previous.c_str());
      std::rename(fileName_.c_str(), previous.c_str());
      file.reset(std::fopen(fileName_.c_str(), "ab"));
    }
  }
  if (!file || std::fwrite(line.data(), 1, line.size(), file.get()) != line.size()) {
    silentUntil_ = now_() + kRetryAfter;
  }
}

}  // namespace kelvo
