#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/MessagePump.h"
#include "platform/TimerHost.h"

namespace kelvo {

// The program's threads, and what each owns. A device belongs to the thread that made it: it is
// made, called and destroyed there, and nothing else holds a reference to it. Work and results
// cross between threads as values (the rows with their centring, a drawer's choice, a failure's
// text), never as references to another thread's objects.
//
//   window thread   the windows, menus, boxes and the icon; the request intake with its display
//                   and drawer queues; the mirror rows; the settings. It never calls a device and
//                   never waits for one: it answers the cash register at once and hands the work
//                   on.
//   display thread  the serial display with its port, the OPOS device's line display control,
//                   the Sharp terminal's display frames and which of them is in charge (Displays),
//                   in a single-threaded COM apartment with its own message loop and timers.
//   drawer thread   the drawer library, the port module's pulse, the spooler, the network and the
//                   COM port of a receipt printer, and the OPOS cash drawer control (Drawers), in
//                   an apartment of its own too.
//   panel lists     the spooler the settings panel asks for the installed printers, and the
//                   system's list of COM ports; ended by the program's end like the others.
//   name lookup     a network printer's name being looked up for the drawer thread, which waits
//                   for it only so long (NameResolver, Win32NameLookup); it owns only its own
//                   copies and is never joined: it ends when the system's lookup returns.
//   log writer      the diagnostic log's file (FileDiagnosticLog).
//   web page        the web page's listening socket and its clients (WebServer), when [WEBB] has a
//                   port: made, served and closed by the one job of its work, which runs an Asio
//                   context until the program's end; the window's thread hands it the newest rows
//                   through a mailbox (PageMailbox) and never waits for it. On Windows the Asio
//                   context keeps a thread of its own that only wakes it for its timers.
// The port module's state (PortAccess) is the process's, but only the drawer thread touches it:
// its start-up is that thread's first job and its shut-down its last.
//
// A worker thread is a BackgroundWork: it makes its devices first thing, runs jobs on them one at
// a time in the order given (never one inside another), and destroys them last, all on its own
// thread. Each job's completion runs afterwards on the owner's thread (the one that made the
// work), from its message dispatch, in the same order.
class BackgroundWork {
 public:
  // What a worker's thread owns. A concrete class of devices derives from it.
  class Devices {
   public:
    virtual ~Devices() = default;
  };
  // Makes the devices, on the worker's thread, with that thread's own clock and queue and timers,
  // which live as long as the devices. An error it raises goes to the work's error report; the
  // jobs then do not run, but their completions still do.
  using MakeDevices = std::function<std::unique_ptr<Devices>(MessagePump& pump, TimerHost& timers)>;
  using Job = std::function<void(Devices& devices)>;
  using Completion = std::function<void()>;

  virtual ~BackgroundWork() = default;

  // Queues job, named by what (a string literal, for the log should it never return); completion
  // runs on the owner's thread once it has run. A job hands its result to its completion through
  // a value both capture. An exception that leaves a job is dropped. Jobs given after Finish are
  // dropped with their completions. Raises KelvoError, with nothing queued, when the thread cannot
  // be started (the system has no thread left); a later Run tries again.
  virtual void Run(const char* what, Job job, Completion completion) = 0;

  // The thread ends once the jobs given so far have run: its devices are destroyed on it, and
  // ended runs on the owner's thread afterwards.
  virtual void Finish(Completion ended) = 0;

  // What the thread is busy with, for the log when it does not end: the vendor's call it is in
  // ("DisplayTextAt"), else the name of the job it runs; empty when it runs none.
  virtual std::string Busy() = 0;
};

// Runs job on the work's devices, which are of the class Owned.
template <class Owned>
void RunOn(BackgroundWork& work, const char* what, std::function<void(Owned& devices)> job,
           BackgroundWork::Completion completion) {
  work.Run(
      what,
      [job = std::move(job)](BackgroundWork::Devices& devices) {
        job(static_cast<Owned&>(devices));
      },
      std::move(completion));
}

}  // namespace kelvo
