#include "platform/win32/Win32PortOutput.h"

namespace kelvo {

void Win32PortOutput::OutByte(uint16_t port, uint8_t value) {
  __asm__ __volatile__("outb %b0, %w1" : : "a"(value), "Nd"(port));
}

void Win32PortOutput::OutWord(uint16_t port, uint16_t value) {
  __asm__ __volatile__("outw %w0, %w1" : : "a"(value), "Nd"(port));
}

void Win32PortOutput::OutDoubleWord(uint16_t port, uint32_t value) {
  __asm__ __volatile__("outl %0, %w1" : : "a"(value), "Nd"(port));
}

}  // namespace kelvo
