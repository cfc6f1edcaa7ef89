#pragma once

#include <functional>

namespace kelvo {

// The cash drawer as the window's thread asks for it. Nothing here blocks or dispatches messages:
// an opening is work of the drawer thread, which opens one drawer at a time in the order asked,
// never merged, never dropped and never behind display work. Failures are never the operator's
// business.
class CashDrawer {
 public:
  virtual ~CashDrawer() = default;

  // Opens the drawer of the kind in force at this moment; a request that comes before the
  // settings have been read waits for them.
  virtual void OpenCashDrawer() = 0;
  // The settings have been read: the drawer's kind is known, and requests kept until now go.
  virtual void SettingsRead() = 0;
  // The program's end: openings asked for before still run, later requests are logged as not
  // opened; the drawer lets go of its devices and its thread ends, then ended runs.
  virtual void End(std::function<void()> ended) = 0;
};

}  // namespace kelvo
