#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "display/DisplayThread.h"
#include "display/TwoRows.h"
#include "platform/Dialogs.h"
#include "platform/StopSignal.h"
#include "server/Configuration.h"
#include "server/MirrorRows.h"
#include "server/ServerState.h"

namespace kelvo {

// The display work of the window's thread: what it asks of the display thread, one piece at a
// time, never one inside another, and the boxes that the work's outcomes call for. It never waits
// for the display: a piece goes out as a job and the next one starts when its outcome is back.
//
// The pieces:
// - Loading the settings (at start-up and after "&Spara"): the configuration is read, the display
//   connected, a failed connection shown in the "Fel" box (the display is then inactive), and the
//   greeting "Kelvo" / "Vovovozudar" shown on the display, then on the mirror. An error the display
//   raises while it connects is shown in the standard error report instead, and the rest is left
//   out. Loading asked for while the connection's attempts run ends them at their next step and
//   starts at once with the new settings; loading goes before rows that wait, and a newer one
//   replaces one still waiting.
// - Rows of a request, shown only while the display is active: on the mirror at once (unless the
//   settings are being loaded and the greeting is not yet under way: it comes first), on the
//   display as soon as it is free.
//   Rows that wait collapse to the newest, so the display and the mirror never go back to older
//   rows. Rows that come before the settings have been read wait for them.
// - An error the display thread reports outside any piece (a timer of the serial display's).
// An error of a piece is shown in the standard error report. A box belongs to its piece: the next
// piece waits until it is closed, so boxes never stack.
class DisplayQueue {
 public:
  static constexpr char kConnectionFailure[] = "Kunde inte ansluta till vovovozudar!";

  DisplayQueue(DisplayThread& display, Configuration& configuration, MirrorRows& mirror,
               ServerState& state, Dialogs& dialogs)
      : display_(display),
        configuration_(configuration),
        mirror_(mirror),
        state_(state),
        dialogs_(dialogs) {}
  DisplayQueue(const DisplayQueue&) = delete;
  DisplayQueue& operator=(const DisplayQueue&) = delete;

  void Show(const TwoRows& rows);
  // loaded runs once this loading has ended: the greeting shown, or the loading left off early (an
  // error, newer settings). Not at the program's end.
  void LoadSettings(std::function<void()> loaded = nullptr);
  void ReportError(const std::string& text);

  // The program's end: the piece in progress ends at its next step, nothing waiting is started,
  // and the display thread lets go of the display and ends; ended runs on the window's thread once
  // it has.
  void End(std::function<void()> ended);
  // What the display thread is busy with, for the log when it does not end.
  std::string Busy() { return display_.Busy(); }

  // No piece is in progress and none waits.
  bool Idle() const { return piece_ == Piece::kNone && !settingsWaiting_ && !newestRows_; }

 private:
  enum class Piece { kNone, kSettings, kRows, kBox };

  // Starts what waits, in order, until a piece is out on the display thread or nothing waits.
  void Next();
  void StartSettings();
  void Connected(const DisplayOutcome& outcome);
  // Rows of a request go to the mirror and, as a job, to the display; the piece ends with their
  // outcome.
  void ShowRows(const TwoRows& rows);
  void Shown(const DisplayOutcome& outcome);
  // The mirror shows rows, unless it shows them already.
  void Mirror(const TwoRows& rows);
  void PieceEnded();

  DisplayThread& display_;
  Configuration& configuration_;
  MirrorRows& mirror_;
  ServerState& state_;
  Dialogs& dialogs_;

  Piece piece_ = Piece::kNone;
  StopSignal stop_;  // of the job out on the display thread
  bool connecting_ = false;
  bool greeting_ = false;  // the loading's greeting is out on the display thread
  bool settingsWaiting_ = false;
  std::vector<std::function<void()>> loaded_;  // of the loadings asked for so far
  bool settingsRead_ = false;
  std::optional<TwoRows> newestRows_;
  std::optional<TwoRows> mirrored_;
  std::deque<std::string> errors_;  // reported by the display thread, waiting for their box
  bool ending_ = false;
};

}  // namespace kelvo
