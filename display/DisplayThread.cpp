#include "display/DisplayThread.h"

#include <exception>
#include <memory>
#include <utility>

#include "display/Displays.h"

namespace kelvo {

void DisplayThread::Run(const char* what, std::function<void(Displays&, DisplayOutcome&)> work,
                        Done done) {
  auto outcome = std::make_shared<DisplayOutcome>();
  try {
    RunOn<Displays>(
        work_, what,
        [outcome, work = std::move(work)](Displays& displays) {
          try {
            work(displays, *outcome);
          } catch (const WorkStopped&) {
            outcome->stopped = true;
          } catch (const std::exception& error) {
            outcome->error = error.what();
          } catch (...) {
            outcome->error = "Unknown error";
          }
        },
        [outcome, done] { done(*outcome); });
  } catch (const std::exception& error) {
    // No display thread to do it: the work's outcome is that error.
    outcome->error = error.what();
    done(*outcome);
  }
}

void DisplayThread::Connect(const std::string& identifier, const StopSignal& stop, Done done) {
  Run(
      "connecting the display",
      [identifier, stop](Displays& displays, DisplayOutcome& outcome) {
        outcome.connected = displays.Connect(identifier, stop);
        outcome.stopped = stop.Requested() && !outcome.connected;
      },
      std::move(done));
}

void DisplayThread::Show(const TwoRows& rows, const StopSignal& stop, Done done) {
  Run(
      "showing rows",
      [rows, stop](Displays& displays, DisplayOutcome&) { displays.Show(rows, stop); },
      std::move(done));
}

void DisplayThread::LetGoAndEnd(std::function<void()> ended) {
  RunOn<Displays>(
      work_, "letting go of the display", [](Displays& displays) { displays.LetGo(); }, nullptr);
  work_.Finish(std::move(ended));
}

}  // namespace kelvo
