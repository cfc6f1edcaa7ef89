#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "log/ChangeListener.h"
#include "server/ApiRefusal.h"
#include "server/TillStatus.h"

namespace kelvo {

// The till's figures for the status answer. The program's log tells the board of every change it
// records (the composition makes the board the log's listener), and the changes set the figures:
// the configuration's display and drawer, the display's connection, lost line and return, the
// drawer's openings and failures, the local API served or not. The status and the log therefore
// tell the same story, in the same words. Requests are counted by the intake (RequestArrived),
// and the local API's taken and refused by its thread.
//
// Every thread that records tells the board, and the web page's thread reads Status; each holds
// the board's lock only to change or copy the figures, never while a device or the log works.
class StatusBoard : public ChangeListener {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  explicit StatusBoard(std::string version, Clock now = std::chrono::system_clock::now);

  void Changed(const LogEvent& event) override;

  // One more request from the cash register or the local API, whatever it asks.
  void RequestArrived(TillStatus::RequestSource source);
  // The local API took a request (it goes to the intake, which counts it as a request too), or
  // refused one.
  void ApiRequestTaken();
  void ApiRequestRefused(ApiRefusal why);

  // The figures as they are now.
  TillStatus Status() const;

 private:
  const Clock now_;
  mutable std::mutex mutex_;
  TillStatus status_;
};

}  // namespace kelvo
