#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/MenuDisplay.h"

namespace kelvo {

// A context menu: its entries in order, each with its handler. Shown through the platform's
// MenuDisplay; the chosen entry's handler runs after the menu has closed.
class TPopupMenu {
 public:
  struct TMenuItem {
    std::string Name;
    std::string Caption;  // code page 1252; "-" is a separator line
    std::function<void()> OnClick;
    bool Default = false;  // at most one entry of a menu is the default one
  };

  explicit TPopupMenu(MenuDisplay& display) : display_(display) {}

  void Add(TMenuItem item) { items_.push_back(std::move(item)); }
  const std::vector<TMenuItem>& Items() const { return items_; }

  // Whether the menu opens by itself from the control it belongs to (on by default).
  bool AutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool autoPopup) { autoPopup_ = autoPopup; }

  // Shows the menu at the screen position and runs the chosen entry's handler, if any. Returns
  // when the menu has closed and the handler has returned.
  void Popup(int32_t x, int32_t y) {
    std::vector<std::string> captions;
    int defaultEntry = MenuDisplay::kNothingChosen;
    for (const TMenuItem& item : items_) {
      if (item.Default) defaultEntry = static_cast<int>(captions.size());
      captions.push_back(item.Caption);
    }
    const int chosen = display_.Track(captions, defaultEntry, x, y);
    if (chosen >= 0 && static_cast<size_t>(chosen) < items_.size()) Click(items_[chosen]);
  }

  // Runs the default entry as if it had been chosen; false when there is none.
  bool RunDefaultEntry() {
    for (const TMenuItem& item : items_) {
      if (item.Default) {
        Click(item);
        return true;
      }
    }
    return false;
  }

 private:
  static void Click(const TMenuItem& item) {
    // A copy: the handler may change the menu.
    if (std::function<void()> onClick = item.OnClick) onClick();
  }

  MenuDisplay& display_;
  std::vector<TMenuItem> items_;
  bool autoPopup_ = true;
};

}  // namespace kelvo
