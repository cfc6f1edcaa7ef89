#include "drawer/DrawerWatch.h"

#include <exception>
#include <utility>

#include "log/LogEvents.h"

namespace kelvo {

void DrawerWatch::Start(std::string drawer, uint32_t openedAt, uint32_t leftOpenAlarmSeconds,
                        Ask ask, std::function<void()> ended) {
  Stop();
  watched_ = Watched{std::move(drawer), openedAt, uint64_t{leftOpenAlarmSeconds} * 1000,
                     std::move(ask), std::move(ended)};
  timer_.SetOnTimer([this](Timer&) { Tick(); });
  try {
    timer_.Start(kRequestIntervalMs);
  } catch (const std::exception& error) {
    Finish(DrawerStateUnknown(watched_->drawer, error.what()));
  }
}

void DrawerWatch::Stop() {
  timer_.Stop();
  watched_.reset();
}

void DrawerWatch::Tick() {
  if (!watched_ || asking_) return;
  asking_ = true;
  DrawerAnswer answer;
  try {
    answer = watched_->ask();
  } catch (const std::exception& error) {
    answer = DrawerAnswer::None(error.what());
  }
  asking_ = false;
  if (!watched_) return;
  Watched& watched = *watched_;
  const uint32_t sinceOpening = clock_.TickCount() - watched.openedAt;
  const uint32_t seconds = sinceOpening / 1000;
  switch (answer.state) {
    case DrawerAnswer::State::kClosed:
      return Finish(watched.warned ? DrawerClosedAfterLeftOpen(watched.drawer, seconds)
                                   : DrawerClosed(watched.drawer, seconds));
    case DrawerAnswer::State::kNone:
      if (++watched.misses >= kMissesAllowed) {
        return Finish(DrawerStateUnknown(
            watched.drawer,
            "no answer to " + std::to_string(kMissesAllowed) + " status requests: " + answer.why));
      }
      break;
    case DrawerAnswer::State::kOpen:
      watched.misses = 0;
      if (!watched.seenOpen) {
        watched.seenOpen = true;
        log_.RecordChange(DrawerSeenOpen(watched.drawer));
      }
      if (watched.alarmMs != 0 && !watched.warned && sinceOpening >= watched.alarmMs) {
        watched.warned = true;
        log_.RecordChange(DrawerLeftOpen(watched.drawer, seconds));
      }
      break;
  }
  if (sinceOpening >= kLongestWatchMs) {
    Finish(DrawerStateUnknown(watched.drawer, "still open after " +
                                                  std::to_string(kLongestWatchMs / 1000) +
                                                  " seconds, no longer watched"));
  }
}

void DrawerWatch::Finish(const LogEvent& last) {
  std::function<void()> ended = std::move(watched_->ended);
  Stop();
  log_.RecordChange(last);
  if (ended) ended();
}

}  // namespace kelvo
