#pragma once

#include "platform/PortOutput.h"

namespace kelvo {

// The x86 out instructions, executed by the program itself. Only for platforms outside the NT
// family; on NT each raises a privileged-instruction exception.
class Win32PortOutput : public PortOutput {
 public:
  void OutByte(uint16_t port, uint8_t value) override;
  void OutWord(uint16_t port, uint16_t value) override;
  void OutDoubleWord(uint16_t port, uint32_t value) override;
};

}  // namespace kelvo
