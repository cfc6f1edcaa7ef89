#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/MenuDisplay.h"

namespace kelvo {

// Records every menu shown and answers with the scripted choice. whileOpen runs while the menu is
// open, as the messages its own loop dispatches would.
class FakeMenuDisplay : public MenuDisplay {
 public:
  struct Shown {
    std::vector<std::string> entries;
    int defaultEntry;
    int32_t x;
    int32_t y;
  };

  std::vector<Shown> shown;
  int choice = kNothingChosen;
  std::function<void()> whileOpen;

  int Track(const std::vector<std::string>& entries, int defaultEntry, int32_t x,
            int32_t y) override {
    shown.push_back({entries, defaultEntry, x, y});
    if (whileOpen) whileOpen();
    return choice;
  }
};

}  // namespace kelvo
