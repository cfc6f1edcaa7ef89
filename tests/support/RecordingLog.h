#pragma once

#include <string>
#include <vector>

#include "platform/DiagnosticLog.h"

namespace kelvo {

// Keeps the events recorded, in order.
class RecordingLog : public DiagnosticLog {
 public:
  std::vector<std::string> events;

  void Record(const std::string& event) override { events.push_back(event); }
};

}  // namespace kelvo
