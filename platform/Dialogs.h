#pragma once

#include <string>

#include "platform/ErrorReport.h"

namespace kelvo {

// Modal boxes shown to the operator. A modal box runs a nested message loop: requests are still
// handled while it is open.
class Dialogs {
 public:
  // How the operator left a confirmation.
  enum class Answer { kYes, kNo, kDismissed };

  virtual ~Dialogs() = default;

  // The standard error report: the error's text (code page 1252) in a box with one button.
  virtual void ShowErrorReport(const std::string& text) = 0;

  // A failure the operator must acknowledge: title "Fel", the error icon, one "OK" button.
  virtual void ShowFailure(const std::string& text) = 0;

  // A question: title "Bekräfta", the question icon, the text and the buttons "&Ja" (the default:
  // Enter) and "&Nej" (also Escape). kDismissed when the box is closed with its own close button.
  // The buttons and keys are the same on a Windows of any language.
  virtual Answer Confirm(const std::string& text) = 0;
};

// The standard error report as a callable, for the windows and timers that hand their errors on.
inline ErrorReport ErrorReportOf(Dialogs& dialogs) {
  return [&dialogs](const std::string& text) { dialogs.ShowErrorReport(text); };
}

}  // namespace kelvo
