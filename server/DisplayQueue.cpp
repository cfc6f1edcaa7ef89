#include "server/DisplayQueue.h"

#include <exception>
#include <utility>

namespace kelvo {

namespace {

TwoRows Greeting(const ServerState& state) {
  return {TwoRows::Layout::kTexts, TextRow("Kelvo", state.centreRow1),
          TextRow("Vovovozudar", state.centreRow2)};
}

}  // namespace

void DisplayQueue::Show(const TwoRows& rows) {
  if (ending_) return;
  // While the settings load, the mirror waits for the greeting; once it is under way (the
  // connection's outcome known), rows go to the mirror at once again.
  if (state_.displayActive && settingsRead_ && (piece_ != Piece::kSettings || greeting_)) {
    Mirror(rows);
  }
  newestRows_ = rows;
  Next();
}

void DisplayQueue::LoadSettings(std::function<void()> loaded) {
  if (ending_) return;
  if (loaded) loaded_.push_back(std::move(loaded));
  settingsWaiting_ = true;
  // Attempts with the old settings are of no use any more.
  if (connecting_) stop_.Request();
  Next();
}

void DisplayQueue::ReportError(const std::string& text) {
  if (ending_) return;
  errors_.push_back(text);
  Next();
}

void DisplayQueue::End(std::function<void()> ended) {
  if (ending_) return;
  ending_ = true;
  settingsWaiting_ = false;
  loaded_.clear();
  newestRows_.reset();
  errors_.clear();
  stop_.Request();
  display_.LetGoAndEnd(std::move(ended));
}

void DisplayQueue::Next() {
  // A box of a piece dispatches messages: whatever arrives meanwhile finds the piece in progress
  // and waits for this loop.
  while (piece_ == Piece::kNone && !ending_) {
    if (settingsWaiting_) {
      settingsWaiting_ = false;
      StartSettings();
    } else if (!errors_.empty()) {
      const std::string text = std::move(errors_.front());
      errors_.pop_front();
      piece_ = Piece::kBox;
      dialogs_.ShowErrorReport(text);
      piece_ = Piece::kNone;
    } else if (newestRows_ && settingsRead_) {
      const TwoRows rows = std::move(*newestRows_);
      newestRows_.reset();
      if (state_.displayActive) ShowRows(rows);
    } else {
      break;
    }
  }
}

void DisplayQueue::StartSettings() {
  piece_ = Piece::kSettings;
  try {
    configuration_.ReadSettings();
  } catch (const std::exception& error) {
    dialogs_.ShowErrorReport(error.what());
    return PieceEnded();
  }
  settingsRead_ = true;
  stop_ = StopSignal();
  connecting_ = true;
  display_.Connect(state_.displayIdentifier, stop_,
                   [this](const DisplayOutcome& outcome) { Connected(outcome); });
}

void DisplayQueue::Connected(const DisplayOutcome& outcome) {
  connecting_ = false;
  // Attempts ended by newer settings: those follow at once.
  if (ending_ || outcome.stopped) return PieceEnded();
  if (!outcome.error.empty()) {
    // A control that raised an error while connecting: no failure box, no greeting.
    dialogs_.ShowErrorReport(outcome.error);
    return PieceEnded();
  }
  if (!outcome.connected) {
    dialogs_.ShowFailure(kConnectionFailure);
    state_.displayActive = false;
    if (ending_) return PieceEnded();
  }
  // The greeting goes to the display whatever the connection gave (with none in charge it sends
  // nothing), then to the mirror, and ends the loading; the mirror keeps its rows when the display
  // raises an error.
  const TwoRows greeting = Greeting(state_);
  greeting_ = true;
  stop_ = StopSignal();
  display_.Show(greeting, stop_, [this, greeting](const DisplayOutcome& shown) {
    greeting_ = false;
    // Rows that came meanwhile are on the mirror already: it does not go back to the greeting.
    const bool newerRows = newestRows_ && mirrored_ == newestRows_;
    if (!ending_ && !shown.stopped && shown.error.empty() && !newerRows) Mirror(greeting);
    Shown(shown);
  });
}

void DisplayQueue::ShowRows(const TwoRows& rows) {
  piece_ = Piece::kRows;
  Mirror(rows);
  stop_ = StopSignal();
  display_.Show(rows, stop_, [this](const DisplayOutcome& outcome) { Shown(outcome); });
}

void DisplayQueue::Mirror(const TwoRows& rows) {
  if (mirrored_ == rows) return;
  mirrored_ = rows;
  mirror_.ShowRows(rows);
}

void DisplayQueue::Shown(const DisplayOutcome& outcome) {
  if (!ending_ && !outcome.stopped && !outcome.error.empty()) {
    dialogs_.ShowErrorReport(outcome.error);
  }
  PieceEnded();
}

void DisplayQueue::PieceEnded() {
  const bool loading = piece_ == Piece::kSettings;
  piece_ = Piece::kNone;
  if (loading && !ending_) {
    for (const std::function<void()>& loaded : std::exchange(loaded_, {})) loaded();
  }
  Next();
}

}  // namespace kelvo
