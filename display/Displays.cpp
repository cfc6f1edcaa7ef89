#include "display/Displays.h"

#include <exception>
#include <utility>

namespace kelvo {

Displays::Displays(std::unique_ptr<SerialDevice> serialDevice,
                   std::unique_ptr<LineDisplayControl> opos,
                   SharpFrames::ControlFactory makeSharpControl, MessagePump& pump,
                   TimerHost& timers, DiagnosticLog& log)
    : serialDevice_(std::move(serialDevice)),
      opos_(std::move(opos)),
      serialDisplay_(*serialDevice_, pump, timers),
      sharpFrames_(std::move(makeSharpControl)),
      log_(log),
      router_(inCharge_, pump, *opos_, serialDisplay_, sharpFrames_, log),
      connection_(inCharge_, pump, *opos_, serialDisplay_, sharpFrames_, log) {
  serialDisplay_.OnFailure = [&log](SerialDisplay&, const std::string& message) {
    log.Record("Serial display: " + message);
  };
  serialDisplay_.OnLineLost = [&log](SerialDisplay& display) {
    log.Record("Serial display on COM" + std::to_string(display.OpenPortNumber()) +
               ": line lost, opening it again");
  };
  serialDisplay_.OnLineRestored = [&log](SerialDisplay& display) {
    log.Record("Serial display on COM" + std::to_string(display.OpenPortNumber()) +
               ": line restored");
  };
}

bool Displays::Connect(const std::string& identifier, const StopSignal& stop) {
  return connection_.ConnectDisplay(identifier, stop);
}

void Displays::Show(const TwoRows& rows, const StopSignal& stop) { router_.Show(rows, stop); }

void Displays::LetGo() {
  try {
    connection_.LetGoOfDisplay();
  } catch (const std::exception& error) {
    log_.Record(std::string("The display was not let go of: ") + error.what());
  }
}

}  // namespace kelvo
