#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kelvo {

// The desktop's notification area as the program's icons see it: an icon with an image and a
// hint, shown, changed and removed; what the operator does with it, as events; and the pointer and
// keyboard as an icon there reads them. How the shell is told (its record, flags, messages and
// conventions) is the implementation's business.
//
// Every icon has an identity given when it attaches. Whether a call reached the shell is reported
// as the shell reports it; callers that only change what is shown do not look at it.
class NotificationArea {
 public:
  using IconId = uint32_t;
  using IconHandle = uintptr_t;  // an icon image, opaque; 0 is no picture

  // At most this many characters of a hint are shown.
  static constexpr size_t kHintLength = 127;

  // Which events the shell sends for an icon. Classic: the mouse buttons as they go down and up.
  // Version 3: a right click ends with kMenuAsked, a left click adds kSelected and the keyboard
  // kKeySelected.
  enum class Convention { kClassic, kVersion3 };

  // What the shell shows for an icon. The hint is code page 1252; empty shows none.
  struct IconLook {
    IconHandle image = 0;
    std::string hint;
    bool operator==(const IconLook&) const = default;
  };

  enum class Event {
    kPointerMoved,  // the pointer moved over the icon
    kLeftButtonDown,
    kLeftButtonUp,
    kLeftDoubleClick,
    kRightButtonDown,
    kRightButtonUp,
    kMiddleButtonDown,
    kMiddleButtonUp,
    kMenuAsked,    // version 3: the icon's menu is asked for (right click, or the menu key)
    kSelected,     // version 3: the icon was chosen with the pointer
    kKeySelected,  // version 3: the icon was chosen with the keyboard
    kBalloonShown,
    kBalloonHidden,
    kBalloonTimedOut,
    kBalloonClicked,
    kShellRestarted,  // the notification area started anew and has forgotten every icon
  };
  using Listener = std::function<void(Event event)>;

  // Which modifier keys are down, read from the keyboard at the moment of the call.
  struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
  };

  virtual ~NotificationArea() = default;

  // Gives a new icon its identity and routes its events to listener from now on. Raises KelvoError
  // when the notification area cannot be reached from this program at all.
  virtual IconId Attach(Listener listener) = 0;
  // Stops the routing of id's events; unknown ids are ignored.
  virtual void Detach(IconId id) = 0;

  // Shows the icon with its look and the convention of its events; false when the shell refused
  // it (the icon is already there, no notification area running). The shell forgets an icon's
  // convention with the icon, so every addition sets it again.
  virtual bool Add(IconId id, const IconLook& look, Convention convention) = 0;
  // Changes the look of a shown icon; false when the icon is not there.
  virtual bool Change(IconId id, const IconLook& look) = 0;
  // Removes the icon; false when it is not there.
  virtual bool Remove(IconId id) = 0;
  // Tells the shell the convention of the icon's events; false when the icon is not there.
  virtual bool SetConvention(IconId id, Convention convention) = 0;

  // The pointer's screen position; false when it cannot be read.
  virtual bool CursorPos(int32_t& x, int32_t& y) = 0;
  virtual Modifiers KeyState() = 0;
  // The longest time between the two clicks of a double click, in milliseconds.
  virtual uint32_t DoubleClickTime() = 0;
};

}  // namespace kelvo
