#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace kelvo {

// Work that may block for long (a vendor's library holding a drawer's solenoid, a printer that does
// not answer) done away from the program's thread, so that the window, the cash register's
// requests and the display never wait for it.
//
// Jobs run one at a time, in the order given, always on the same thread of their own: code that
// is not known to be safe from several threads (a vendor's library) is only ever called from that
// one thread. Each job's completion runs afterwards on the program's thread, from its message
// dispatch, in the same order. A job must touch nothing the program's thread uses; it hands its
// result to its completion through what both capture. An exception that leaves a job is dropped.
//
// Destroying the object waits a little for the job that is running; one that is stuck in code
// that never returns is abandoned with its thread, which ends with the process. Jobs not started
// yet, and the completions of jobs not finished, are dropped.
class BackgroundWork {
 public:
  using Job = std::function<void()>;
  using Completion = std::function<void()>;

  virtual ~BackgroundWork() = default;

  // Queues job; completion runs on the program's thread once it has run.
  virtual void Run(Job job, Completion completion) = 0;
};

// Runs job on work and hands what went wrong to done on the program's thread: the text job
// returns (empty when all went well), or the text of an exception that left it.
inline void RunForFailure(BackgroundWork& work, std::function<std::string()> job,
                          std::function<void(const std::string& failure)> done) {
  auto failure = std::make_shared<std::string>();
  work.Run(
      [job = std::move(job), failure] {
        try {
          *failure = job();
        } catch (const std::exception& error) {
          *failure = error.what();
          if (failure->empty()) *failure = "an error without a description";
        }
      },
      [failure, done = std::move(done)] { done(*failure); });
}

}  // namespace kelvo
