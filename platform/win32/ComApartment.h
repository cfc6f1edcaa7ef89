#pragma once

namespace kelvo {

// Membership of the calling thread in a single-threaded COM apartment, for the life of the object.
// The display and drawer threads hold one for their whole lives, before any OPOS control is made
// (the window's thread makes none): joining can take over 100 ms under Wine, so
// it is never done per call. The controls' objects live in the apartment of the thread that made
// them, and COM calls from it to other processes dispatch window messages while they wait, like
// every other wait of the program.
//
// When the thread cannot join (it is already in a multithreaded apartment, or COM fails) it is
// left as it was; OPOS controls then cannot be made and behave as absent devices. Leaving the
// apartment happens only when joining succeeded (also when the thread was already in one, which
// COM counts).
class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool joined_;
};

}  // namespace kelvo
