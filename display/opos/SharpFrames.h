#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/LineDisplayControl.h"

namespace kelvo {

// The Sharp terminal's display frame: a container for its one OPOS line display control.
struct SharpDisplayFrame {
  std::unique_ptr<LineDisplayControl> control;
};

// Every Sharp frame the program has made. Each connection of a Sharp identifier makes a new one;
// the earlier ones stay alive, with whatever state their controls had, until the program ends, so
// pointers to them never dangle.
class SharpFrames {
 public:
  using ControlFactory = std::function<std::unique_ptr<LineDisplayControl>()>;

  explicit SharpFrames(ControlFactory createControl) : createControl_(std::move(createControl)) {}

  // Makes a new frame and its control and makes it the newest. An error while making it
  // propagates and leaves the newest frame as it was.
  SharpDisplayFrame& Create() {
    auto frame = std::make_unique<SharpDisplayFrame>();
    frame->control = createControl_();
    frames_.push_back(std::move(frame));
    return *frames_.back();
  }

  // The newest frame, or none before the first was made.
  SharpDisplayFrame* Newest() const { return frames_.empty() ? nullptr : frames_.back().get(); }

 private:
  ControlFactory createControl_;
  std::vector<std::unique_ptr<SharpDisplayFrame>> frames_;
};

}  // namespace kelvo
