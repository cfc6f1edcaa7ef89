/*
 * Draws the virtual display as a box of its rows with a status line under it. On a terminal it
 * redraws that box in place with ANSI escape sequences, and it hides the text cursor for the life
 * of the view. Draw remembers how many lines its last frame took, so the next call can move back
 * over exactly that frame.
 */
#include "tools/vfd-sim/LiveView.h"

#include <algorithm>

namespace kelvo {

namespace {

constexpr const char* kHideCursor = "\x1B[?25l";
constexpr const char* kShowCursor = "\x1B[?25h";

// The border is kColumns box-drawing characters wide, the same width as each row string between
// the vertical bars.
std::string Border(const char* left, const char* right) {
  std::string line = left;
  for (int i = 0; i < VirtualDisplay::kColumns; ++i) line += "─";
  return line + right + "\n";
}

}  // namespace

std::string RenderFrame(const VirtualDisplay& display, const std::string& status) {
  std::string frame = Border("┌", "┐");
  for (int row = 1; row <= VirtualDisplay::kRows; ++row) frame += "│" + display.Row(row) + "│\n";
  return frame + Border("└", "┘") + status + "\n";
}

LiveView::LiveView(std::FILE* out, bool inPlace) : out_(out), inPlace_(inPlace) {
  if (inPlace_) {
    std::fputs(kHideCursor, out_);
    std::fflush(out_);
  }
}

LiveView::~LiveView() {
  if (inPlace_) {
    std::fputs(kShowCursor, out_);
    std::fflush(out_);
  }
}

void LiveView::Draw(const std::vector<std::string>& newLogLines, const VirtualDisplay& display,
                    const std::string& status) {
  std::string text;
  if (inPlace_ && linesDrawn_ > 0) {
    // Back to the first line of the previous frame, and away with everything below it.
    text += "\x1B[" + std::to_string(linesDrawn_) + "F\x1B[J";
  }
  for (const std::string& line : newLogLines) text += line + "\n";
  const std::string frame = RenderFrame(display, status);
  // Only the frame's newlines are counted, not the log lines'. The next "ESC [n F" therefore lands
  // on the frame's first line, and the log lines written before it stay scrolled above.
  linesDrawn_ = static_cast<int>(std::count(frame.begin(), frame.end(), '\n'));
  text += frame;
  std::fputs(text.c_str(), out_);
  std::fflush(out_);
}

}  // namespace kelvo
