#pragma once

#include <string>

namespace kelvo {

// Writes two rows to whichever customer display is in use. Row texts are code page 1252.
// Either operation may dispatch messages while it waits, so other work of the program (a drawer
// request, the window) runs inside it; display requests wait their turn. Errors that the display
// layers do not swallow themselves reach the caller as KelvoError.
class DisplayRouting {
 public:
  virtual ~DisplayRouting() = default;

  virtual void ShowTwoRows(const std::string& row1, bool centred1, bool scroll1,
                           const std::string& row2, bool centred2, bool scroll2) = 0;
  virtual void ShowLabelValueRows(const std::string& label1, const std::string& value1,
                                  const std::string& label2, const std::string& value2) = 0;
};

}  // namespace kelvo
