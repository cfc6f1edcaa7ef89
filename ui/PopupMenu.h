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
class PopupMenu {
 public:
  struct Entry {
    std::string caption;  // code page 1252; MenuDisplay::kSeparator is a separator line
    std::function<void()> onClick;
    bool isDefault = false;  // at most one entry of a menu is the default one
  };

  explicit PopupMenu(MenuDisplay& display) : display_(display) {}

  void Add(Entry entry) { entries_.push_back(std::move(entry)); }
  const std::vector<Entry>& Entries() const { return entries_; }

  // Whether the menu opens by itself from the control it belongs to (on by default).
  bool AutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool autoPopup) { autoPopup_ = autoPopup; }

  // Shows the menu at the screen position and runs the chosen entry's handler, if any. Returns
  // when the menu has closed and the handler has returned.
  void Popup(int32_t x, int32_t y) {
    std::vector<std::string> captions;
    int defaultEntry = MenuDisplay::kNothingChosen;
    for (const Entry& entry : entries_) {
      if (entry.isDefault) defaultEntry = static_cast<int>(captions.size());
      captions.push_back(entry.caption);
    }
    const int chosen = display_.Track(captions, defaultEntry, x, y);
    if (chosen >= 0 && static_cast<size_t>(chosen) < entries_.size()) Click(entries_[chosen]);
  }

  // Runs the default entry as if it had been chosen; false when there is none.
  bool RunDefaultEntry() {
    for (const Entry& entry : entries_) {
      if (entry.isDefault) {
        Click(entry);
        return true;
      }
    }
    return false;
  }

 private:
  static void Click(const Entry& entry) {
    // A copy: the handler may change the menu.
    if (std::function<void()> onClick = entry.onClick) onClick();
  }

  MenuDisplay& display_;
  std::vector<Entry> entries_;
  bool autoPopup_ = true;
};

}  // namespace kelvo
