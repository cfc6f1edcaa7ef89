#pragma once

#include <cstdint>

#include "platform/OposControl.h"

namespace kelvo {

// An OPOS CashDrawer control (see OposControl for results, errors and faults); OpenDrawer is an
// operation of the enabled device. DrawerOpened, the property that says whether the drawer is
// open, is kept current by the device only while it is enabled; reading it sets no result code.
class CashDrawerControl : public OposControl {
 public:
  virtual int32_t OpenDrawer() = 0;
  virtual bool DrawerOpened() = 0;
};

}  // namespace kelvo
