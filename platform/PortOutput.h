#pragma once

#include <cstdint>

namespace kelvo {

// The processor's port output instructions, for platforms that let a user program execute them.
// On the NT family each would raise a privileged-instruction fault instead.
class PortOutput {
 public:
  virtual ~PortOutput() = default;

  virtual void OutByte(uint16_t port, uint8_t value) = 0;
  virtual void OutWord(uint16_t port, uint16_t value) = 0;
  virtual void OutDoubleWord(uint16_t port, uint32_t value) = 0;
};

}  // namespace kelvo
