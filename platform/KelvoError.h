#pragma once

#include <stdexcept>
#include <string>

namespace kelvo {

// The program's one error type. Raised where an operation cannot go on; what reaches the top of a
// message handler is shown to the operator by the standard error report, and the program carries
// on. Its text is code page 1252, like every text of the program.
class KelvoError : public std::runtime_error {
 public:
  explicit KelvoError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kelvo
