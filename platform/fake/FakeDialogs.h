#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace kelvo {

// Records the boxes shown, as "Fel: <text>" or "Error report: <text>". whileOpen runs while a box
// is open, as the messages a modal box dispatches would.
class FakeDialogs : public Dialogs {
 public:
  std::vector<std::string> shown;
  std::function<void()> whileOpen;

  void ShowErrorReport(const std::string& text) override { Show("Error report: " + text); }
  void ShowFailure(const std::string& text) override { Show("Fel: " + text); }

 private:
  void Show(const std::string& box) {
    shown.push_back(box);
    if (whileOpen) whileOpen();
  }
};

}  // namespace kelvo
