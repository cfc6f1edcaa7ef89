#include "server/DisplayQueue.h"

#include <exception>
#include <utility>

#include "display/TestPattern.h"

namespace kelvo {

namespace {

TwoRows Greeting(const ServerState& state) {
  return {TwoRows::Layout::kTexts, TextRow("Kelvo", state.centreRow1),
          TextRow("Vovovozudar", state.centreRow2)};
}

}  // namespace

DisplayQueue::DisplayQueue(DisplayJobs& display, Configuration& configuration, MirrorRows& mirror,
                           ServerState& state, Dialogs& dialogs, DiagnosticLog& log,
                           TimerHost& timers)
    : display_(display),
      configuration_(configuration),
      mirror_(mirror),
      state_(state),
      dialogs_(dialogs),
      loggedDialogs_(dialogs, log),
      testHold_(timers) {
  testHold_.SetOnTimer([this](Timer&) { TestFrameHeld(); });
}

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
  // Attempts with the old settings are of no use any more, nor is a test.
  if (connecting_) stop_.Request();
  if (piece_ == Piece::kTest || piece_ == Piece::kRestore) StopTest();
  Next();
}

void DisplayQueue::TestDisplay(const std::string& identifier) {
  if (ending_) return;
  testWaiting_ = identifier;
  if (piece_ == Piece::kTest || piece_ == Piece::kRestore) StopTest();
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
  testHold_.Stop();
  settingsWaiting_ = false;
  testWaiting_.reset();
  restoreWaiting_ = false;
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
      restoreWaiting_ = false;  // the loading connects the display of the settings
      StartSettings();
    } else if (!errors_.empty()) {
      const std::string text = std::move(errors_.front());
      errors_.pop_front();
      piece_ = Piece::kBox;
      loggedDialogs_.ShowErrorReport(text);
      piece_ = Piece::kNone;
    } else if (testWaiting_) {
      const std::string identifier = std::move(*testWaiting_);
      testWaiting_.reset();
      StartTest(identifier);
    } else if (restoreWaiting_) {
      restoreWaiting_ = false;
      StartRestore();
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
    loggedDialogs_.ShowErrorReport(error.what());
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
  if (!outcome.result.Succeeded()) {
    // A control that raised an error while connecting: no failure box, no greeting.
    dialogs_.ShowErrorReport(outcome.result.Why());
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
  onDisplay_ = greeting;
  stop_ = StopSignal();
  display_.Show(greeting, stop_, [this, greeting](const DisplayOutcome& shown) {
    greeting_ = false;
    // Rows that came meanwhile are on the mirror already: it does not go back to the greeting.
    const bool newerRows = newestRows_ && mirrored_ == newestRows_;
    if (!ending_ && !shown.stopped && shown.result.Succeeded() && !newerRows) Mirror(greeting);
    Shown(shown);
  });
}

void DisplayQueue::ShowRows(const TwoRows& rows) {
  piece_ = Piece::kRows;
  Mirror(rows);
  onDisplay_ = rows;
  stop_ = StopSignal();
  display_.Show(rows, stop_, [this](const DisplayOutcome& outcome) { Shown(outcome); });
}

void DisplayQueue::Mirror(const TwoRows& rows) {
  if (mirrored_ == rows) return;
  mirrored_ = rows;
  mirror_.ShowRows(rows);
}

void DisplayQueue::Shown(const DisplayOutcome& outcome) {
  if (!ending_ && !outcome.stopped && !outcome.result.Succeeded()) {
    dialogs_.ShowErrorReport(outcome.result.Why());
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

void DisplayQueue::StartTest(const std::string& identifier) {
  piece_ = Piece::kTest;
  restoreWaiting_ = true;
  tested_ = identifier;
  testConnected_ = false;
  stop_ = StopSignal();
  display_.Connect(identifier, stop_,
                   [this](const DisplayOutcome& outcome) { TestConnected(outcome); });
}

bool DisplayQueue::TestStepWentOn(const DisplayOutcome& outcome) {
  // Ended by the program's end, newer settings or a newer test: what waits follows at once.
  if (ending_ || outcome.stopped || stop_.Requested()) {
    PieceEnded();
    return false;
  }
  if (!outcome.result.Succeeded()) {
    dialogs_.ShowErrorReport(outcome.result.Why());
    PieceEnded();
    return false;
  }
  return true;
}

void DisplayQueue::TestConnected(const DisplayOutcome& outcome) {
  if (!TestStepWentOn(outcome)) return;
  if (!outcome.connected) {
    dialogs_.ShowFailure(kConnectionFailure);
    return PieceEnded();
  }
  testConnected_ = true;
  testFrames_ = TestPatternFrames(tested_);
  testFrame_ = 0;
  ShowTestFrame();
}

void DisplayQueue::ShowTestFrame() {
  display_.Show(testFrames_[testFrame_], stop_,
                [this](const DisplayOutcome& outcome) { TestFrameShown(outcome); });
}

void DisplayQueue::TestFrameShown(const DisplayOutcome& outcome) {
  if (!TestStepWentOn(outcome)) return;
  try {
    testHold_.Start(kTestPatternHoldMs);
  } catch (const std::exception& error) {
    loggedDialogs_.ShowErrorReport(error.what());
    PieceEnded();
  }
}

void DisplayQueue::TestFrameHeld() {
  testHold_.Stop();
  if (++testFrame_ < testFrames_.size()) return ShowTestFrame();
  PieceEnded();
}

void DisplayQueue::StopTest() {
  stop_.Request();
  // A frame being held has nothing out on the display thread: the piece ends now.
  if (testHold_.Enabled()) {
    testHold_.Stop();
    PieceEnded();
  }
}

void DisplayQueue::StartRestore() {
  piece_ = Piece::kRestore;
  stop_ = StopSignal();
  if (testConnected_ && tested_ == state_.displayIdentifier) {
    DisplayOutcome inCharge;
    inCharge.connected = true;
    return Restored(inCharge);
  }
  display_.Connect(state_.displayIdentifier, stop_,
                   [this](const DisplayOutcome& outcome) { Restored(outcome); });
}

void DisplayQueue::Restored(const DisplayOutcome& outcome) {
  if (!TestStepWentOn(outcome)) return;
  if (!outcome.connected) {
    // Shown as at start-up, unless the display was not in use before the test either.
    if (state_.displayActive) {
      dialogs_.ShowFailure(kConnectionFailure);
      state_.displayActive = false;
    }
    return PieceEnded();
  }
  // The newest rows of a request win over those the display showed before the test; they are on
  // the mirror already.
  if (newestRows_ && settingsRead_ && state_.displayActive) {
    const TwoRows rows = std::move(*newestRows_);
    newestRows_.reset();
    return ShowRows(rows);
  }
  if (!onDisplay_) return PieceEnded();
  ShowOnDisplayOnly(*onDisplay_);
}

void DisplayQueue::ShowOnDisplayOnly(const TwoRows& rows) {
  stop_ = StopSignal();
  display_.Show(rows, stop_, [this](const DisplayOutcome& outcome) { Shown(outcome); });
}

}  // namespace kelvo
