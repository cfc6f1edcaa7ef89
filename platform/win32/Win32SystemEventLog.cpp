#include "platform/win32/Win32SystemEventLog.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/win32/CodePage.h"

namespace kelvo {

DWORD Win32SystemEventLog::EventId(uint16_t number, EventType type) {
  DWORD severity = 1;
  if (type == EventType::kWarning) severity = 2;
  if (type == EventType::kError) severity = 3;
  return (severity << 30) | number;
}

WORD Win32SystemEventLog::ReportType(EventType type) {
  switch (type) {
    case EventType::kWarning:
      return EVENTLOG_WARNING_TYPE;
    case EventType::kError:
      return EVENTLOG_ERROR_TYPE;
    case EventType::kInformation:
      break;
  }
  return EVENTLOG_INFORMATION_TYPE;
}

void Win32SystemEventLog::Report(const SystemEvent& event) {
  try {
    if (!source_) {
      const RetryPacing::TimePoint now = std::chrono::steady_clock::now();
      if (!opening_.MayTry(now)) return;
      source_.reset(RegisterEventSourceW(nullptr, kSourceName));
      if (!source_) {
        opening_.Failed(now);
        return;
      }
    }
    std::vector<std::wstring> strings;
    strings.reserve(event.strings.size());
    for (const std::string& text : event.strings) strings.push_back(WideFrom1252(text));
    std::vector<LPCWSTR> pointers;
    pointers.reserve(strings.size());
    for (const std::wstring& text : strings) pointers.push_back(text.c_str());
    const auto count =
        static_cast<WORD>(std::min<size_t>(pointers.size(), std::numeric_limits<WORD>::max()));
    ReportEventW(source_.get(), ReportType(event.type), 0, EventId(event.id, event.type), nullptr,
                 count, 0, count > 0 ? pointers.data() : nullptr, nullptr);
  } catch (...) {
    // Out of memory for the strings' copies: the event is lost, as one the service does not take.
  }
}

}  // namespace kelvo
