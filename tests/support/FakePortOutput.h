#pragma once

#include <cstdint>
#include <vector>

#include "platform/PortOutput.h"
#include "tests/support/FakeSystemLog.h"

namespace kelvo {

// Port output instructions that only get logged ("out8(0x4B8, 0x1)", "out16", "out32") and kept.
class FakePortOutput : public PortOutput {
 public:
  struct Write {
    int bits;  // 8, 16 or 32
    uint16_t port;
    uint32_t value;
    bool operator==(const Write&) const = default;
  };

  explicit FakePortOutput(FakeSystemLog& log) : log_(log) {}

  void OutByte(uint16_t port, uint8_t value) override { Out(8, port, value); }
  void OutWord(uint16_t port, uint16_t value) override { Out(16, port, value); }
  void OutDoubleWord(uint16_t port, uint32_t value) override { Out(32, port, value); }

  const std::vector<Write>& Writes() const { return writes_; }

 private:
  void Out(int bits, uint16_t port, uint32_t value);

  FakeSystemLog& log_;
  std::vector<Write> writes_;
};

}  // namespace kelvo
