#pragma once

#include <string>
#include <utility>

namespace kelvo {

// What one status request learnt of the drawer: open, closed, or nothing (and why not).
struct DrawerAnswer {
  enum class State { kOpen, kClosed, kNone };

  State state = State::kNone;
  std::string why;  // for kNone: why there was no answer

  static DrawerAnswer Open() { return {State::kOpen, {}}; }
  static DrawerAnswer Closed() { return {State::kClosed, {}}; }
  static DrawerAnswer None(std::string why) { return {State::kNone, std::move(why)}; }
};

}  // namespace kelvo
