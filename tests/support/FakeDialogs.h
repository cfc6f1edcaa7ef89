#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace kelvo {

// Records the boxes shown, as "Fel: <text>", "Error report: <text>" or "Bekr\xE4fta: <text>".
// whileOpen runs while a box is open, as the messages a modal box dispatches would; a
// confirmation is answered with answer.
class FakeDialogs : public Dialogs {
 public:
  std::vector<std::string> shown;
  std::function<void()> whileOpen;
  Answer answer = Answer::kYes;

  void ShowErrorReport(const std::string& text) override { Show("Error report: " + text); }
  void ShowFailure(const std::string& text) override { Show("Fel: " + text); }
  Answer Confirm(const std::string& text) override {
    Show(
        "Bekr\xE4"
        "fta: " +
        text);
    return answer;
  }

 private:
  void Show(const std::string& box) {
    shown.push_back(box);
    if (whileOpen) whileOpen();
  }
};

}  // namespace kelvo
