#include "tests/support/FakePortOutput.h"

#include <string>

namespace kelvo {

void FakePortOutput::Out(int bits, uint16_t port, uint32_t value) {
  writes_.push_back({bits, port, value});
  log_.Record("out" + std::to_string(bits) + "(" + FakeSystemLog::Hex(port) + ", " +
              FakeSystemLog::Hex(value) + ")");
}

}  // namespace kelvo
