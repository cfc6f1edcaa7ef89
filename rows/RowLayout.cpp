#include "rows/RowLayout.h"

namespace kelvo {

int32_t CentringColumn(size_t length) {
  if (length >= kRowWidth) return 0;
  const int32_t twice = static_cast<int32_t>(kRowWidth - length);  // twice the exact offset
  const int32_t half = twice / 2;
  // An odd difference leaves a half: round it to the even neighbour.
  return twice % 2 == 0 || half % 2 == 0 ? half : half + 1;
}

}  // namespace kelvo
