#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "drawer/DrawerKind.h"
#include "log/DiagnosticLog.h"
#include "log/LogEvent.h"
#include "platform/DeviceResult.h"
#include "platform/Worker.h"

namespace kelvo {

class Drawers;

// The window thread's handle on the drawer thread: the cash drawers as the window's thread uses
// them. Every operation is a job of the drawer thread (the worker whose devices are Drawers), given
// values only (the drawer's choice, as the caller read it), and answered with its outcome
// through done on the window's thread. An opening logs itself where its job ends (see Drawers), so
// done only tells the caller. Work that did not run (the drawer thread cannot be started: at once;
// it could not make its devices, or an error left the work: in its turn) is a failure that says
// why, logged here with the event of its operation: nothing is opened or started. The thread runs
// one job at a time in the order given, never merged or dropped; nothing here waits.
class DrawerJobs {
 public:
  using Done = std::function<void(const DeviceResult& outcome)>;

  DrawerJobs(Worker<Drawers>& worker, DiagnosticLog& log) : worker_(worker), log_(log) {}
  DrawerJobs(const DrawerJobs&) = delete;
  DrawerJobs& operator=(const DrawerJobs&) = delete;

  // The port module's start-up (see Drawers::StartPortAccess); work that did not run is logged as
  // the port driver not started.
  void StartPortAccess(Done done);
  // Opens the drawer that choice names (any kind but none and unknown), then watches it with the
  // left-open alarm after leftOpenAlarmSeconds (see Drawers::Open); work that did not run is
  // logged as the drawer request not opened.
  void Open(const DrawerChoice& choice, uint32_t leftOpenAlarmSeconds, Done done);
  // The same, with the port module's start-up first in the same job (it runs once: on a thread
  // that has had it, it does nothing), so that no opening comes before the start-up, even on a
  // thread that could not be given the start-up on its own: a thread that cannot be given the one
  // cannot be given the other, and the one failure is the opening's.
  void StartPortAccessAndOpen(const DrawerChoice& choice, uint32_t leftOpenAlarmSeconds, Done done);
  // Lets go of the drawers after the work given before, then ends the thread; ended runs on the
  // window's thread once it has. A thread that cannot be started has nothing to let go of: that
  // is logged, and the thread ends all the same.
  void LetGoAndEnd(std::function<void()> ended);

 private:
  // The event of work that did not run, made of why it did not.
  using NotRunEvent = LogEvent (*)(std::string why);

  // Runs work on the drawer thread; its outcome reaches done. Work that did not run is logged as
  // notRun says.
  void Run(const char* what, std::function<DeviceResult(Drawers&)> work, NotRunEvent notRun,
           const Done& done);
  // Work that did not run, for why: logged as notRun, and done with the failure.
  void NotStarted(NotRunEvent notRun, const std::string& why, const Done& done);

  Worker<Drawers>& worker_;
  DiagnosticLog& log_;
};

}  // namespace kelvo
