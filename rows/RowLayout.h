#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvo {

// The customer display's rows are 20 characters wide.
constexpr size_t kRowWidth = 20;

// Where a centred row of the given length starts: (20 - length) / 2 rounded half to even, so most
// rows sit one place left of the exact middle; 0 for rows of 19 characters or more. The same
// number serves the serial display's cursor command and the OPOS column.
int32_t CentringColumn(size_t length);

}  // namespace kelvo
