#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/virtual-display/VirtualDisplay.h"

namespace kelvo {

// The display as a framed box of its two rows with a status line under it, for example
//   ┌────────────────────┐
//   │Kelvo               │
//   │Vovovozudar         │
//   └────────────────────┘
//   row 2 column 12, overwrite, 33 bytes, 0 unknown
std::string RenderFrame(const VirtualDisplay& display, const std::string& status);

// Shows frames one after the other on out. On a terminal (inPlace) each frame replaces the one
// before, log lines scroll above it and the text cursor is hidden while the view lives; elsewhere
// (a pipe, a file) the log lines and every frame are simply appended.
class LiveView {
 public:
  LiveView(std::FILE* out, bool inPlace);
  // Leaves the last frame standing and the text cursor visible again.
  ~LiveView();
  LiveView(const LiveView&) = delete;
  LiveView& operator=(const LiveView&) = delete;

  void Draw(const std::vector<std::string>& newLogLines, const VirtualDisplay& display,
            const std::string& status);

 private:
  std::FILE* out_;
  bool inPlace_;
  int linesDrawn_ = 0;
};

}  // namespace kelvo
