#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "drawer/DrawerAnswer.h"
#include "log/DiagnosticLog.h"
#include "platform/MessagePump.h"
#include "platform/Timer.h"
#include "platform/TimerHost.h"

namespace kelvo {

// The watch over a drawer after its opening, on the drawer thread: a timer of that thread's timer
// host asks the drawer's state every second, the first time one second after the kick (the drawer
// needs that long to spring open), and the log hears of each change, never of a request:
//   the drawer seen open the first time               "<drawer> is open"
//   open for leftOpenAlarmSeconds (0: never), once    "<drawer> left open for <n> seconds"
//   seen closed                                       "<drawer> closed after <n> seconds", or,
//                                                     after that warning, "<drawer> closed, open
//                                                     for <n> seconds in all"
//   kMissesAllowed requests in a row unanswered       "<drawer> state unknown: no answer to 3
//                                                     status requests: <the last one's why>"
//   still open kLongestWatchMs after the opening      "<drawer> state unknown: still open after
//                                                     600 seconds, no longer watched"
// The seconds are whole seconds since the opening, on the drawer thread's clock. Watching ends at
// the first of these but the first two; then ended runs, for the owner to let go of what the
// watch asked through (the COM line, the OPOS device). Stop ends it quietly without ended: at a
// new opening, which starts a new watch, and at the program's end.
//
// A request blocks the drawer thread for as long as its way to the drawer allows (a network
// printer's short connection); nothing in it dispatches messages, and a tick that would come
// inside one (a nested dispatch) is skipped.
class DrawerWatch {
 public:
  static constexpr uint32_t kRequestIntervalMs = 1000;
  static constexpr uint32_t kLongestWatchMs = 600000;
  static constexpr uint32_t kMissesAllowed = 3;

  using Ask = std::function<DrawerAnswer()>;

  DrawerWatch(TimerHost& timers, MessagePump& clock, DiagnosticLog& log)
      : timer_(timers), clock_(clock), log_(log) {}
  DrawerWatch(const DrawerWatch&) = delete;
  DrawerWatch& operator=(const DrawerWatch&) = delete;

  // Watches drawer (its name in the log's words), opened at the tick count openedAt, asking
  // through ask, which raises nothing. A watch under way is stopped first. A timer that cannot be
  // started leaves the state unknown, logged as such, and runs ended at once.
  void Start(std::string drawer, uint32_t openedAt, uint32_t leftOpenAlarmSeconds, Ask ask,
             std::function<void()> ended);
  // Ends the watch, if any, without a word and without its ended.
  void Stop();
  bool Watching() const { return watched_.has_value(); }

 private:
  struct Watched {
    std::string drawer;
    uint32_t openedAt;
    uint64_t alarmMs;  // 0: no alarm
    Ask ask;
    std::function<void()> ended;
    bool seenOpen = false;
    bool warned = false;
    uint32_t misses = 0;
  };

  void Tick();
  // Records the watch's last event and lets the owner let go.
  void Finish(const LogEvent& last);

  Timer timer_;
  MessagePump& clock_;
  DiagnosticLog& log_;
  std::optional<Watched> watched_;
  bool asking_ = false;
};

}  // namespace kelvo
