#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/MessagePump.h"
#include "platform/TimerHost.h"

namespace kelvo {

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
