#pragma once

#include <windows.h>

#include <functional>

#include "platform/MenuDisplay.h"

namespace kelvo {

// Context menus through TrackPopupMenuEx, made anew for each showing. owner() names the window
// the menu belongs to at that moment; it must be a window of this thread, and the foreground one,
// for the menu to close when the operator clicks elsewhere.
class Win32MenuDisplay : public MenuDisplay {
 public:
  explicit Win32MenuDisplay(std::function<HWND()> owner) : owner_(std::move(owner)) {}

  int Track(const std::vector<std::string>& entries, int defaultEntry, int32_t x,
            int32_t y) override;

 private:
  std::function<HWND()> owner_;
};

}  // namespace kelvo
