#pragma once

namespace kelvo {

// The display that receives rows: the one the last connection took, until it is let go of. Kept by
// the display thread (see Displays).
enum class DisplayInCharge { kNone, kSerial, kOpos, kSharp };

}  // namespace kelvo
