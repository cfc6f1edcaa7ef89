#pragma once

#include <functional>
#include <memory>
#include <string>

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
//                   system's list of COM ports (PanelListDevices).
//   name lookup     a network printer's name being looked up for the drawer thread, which waits
//                   for it only so long (NameResolver, Win32NameLookup); it owns only its own
//                   copies and is never joined: it ends when the system's lookup returns.
//   log writer      the diagnostic log's file (FileDiagnosticLog).
//   web page        the web page's server with its listening socket and its clients (WebServer),
//                   when [WEBB] has a port: made there and served by the one job of the thread,
//                   which runs an Asio context until the program's end; the window's thread hands
//                   it the newest rows through a mailbox (PageMailbox) and never waits for it. On
//                   Windows the Asio context keeps a thread of its own that only wakes it for its
//                   timers.
// The port module's state (PortAccess) is the process's, but only the drawer thread touches it:
// its start-up is that thread's first job and its shut-down its last.
//
// A worker thread as it runs, whatever its devices: the part of a Worker (Worker.h) that is the
// same for every worker, so that the thread's code is written once. It makes its owner's devices
// first thing, runs tasks on them one at a time in the order given (never one inside another),
// and destroys the devices last, all on its own thread. Each task is completed afterwards on the
// owner's thread (the one that made the thread), from its message dispatch, in the same order.
// A task is handed over whole, from the owner's thread to the worker's and back: the two threads
// never hold it at once.
class BackgroundWork {
 public:
  // Whose devices the thread makes and destroys: its Worker.
  class Owner {
   public:
    // Makes the devices, on the worker's thread, first thing, with that thread's own clock, queue
    // and timers, which live until after Destroy. An error it raises goes to the thread's error
    // report; the tasks then find no devices, but are completed all the same.
    virtual void Make(MessagePump& pump, TimerHost& timers) = 0;
    // Destroys the devices, on the worker's thread, last.
    virtual void Destroy() = 0;

   protected:
    ~Owner() = default;
  };

  // A job and what comes of it.
  class Task {
   public:
    virtual ~Task() = default;
    // On the worker's thread. An exception that leaves it is dropped.
    virtual void Work() = 0;
    // On the owner's thread, once Work has run.
    virtual void Complete() = 0;
  };

  virtual ~BackgroundWork() = default;

  // Queues task, named by what (a string literal, for the log should it never return). Tasks
  // given after Finish are dropped. Raises KelvoError, with nothing queued, when the thread cannot
  // be started (the system has no thread left); a later Run tries again.
  virtual void Run(const char* what, std::unique_ptr<Task> task) = 0;

  // The thread ends once the tasks given so far have run: its devices are destroyed on it, and
  // ended runs on the owner's thread after their completions.
  virtual void Finish(std::function<void()> ended) = 0;

  // What the thread is busy with, for the log when it does not end: the vendor's call it is in
  // ("DisplayTextAt"), else the name of the task it runs; empty when it runs none.
  virtual std::string Busy() = 0;
};

}  // namespace kelvo
