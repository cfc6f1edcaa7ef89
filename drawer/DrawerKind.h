#pragma once

#include <string>

namespace kelvo {

// The kinds of cash drawer, as the drawer field names them. The field's text is compared whole
// and case-sensitively:
//   "OLIVETTI"        an Olivetti drawer on I/O port 0x4B8
//   "OLIVETTIVX"      an Olivetti VX drawer on the same port
//   "SHARPUPV5500D1"  drawer 1 of a Sharp UP-V5500 terminal, through its drawer library
//   "SHARPUPV5500D2"  drawer 2 of the same
//   "Används ej" and the empty text: no drawer; any other text names no kind.
enum class DrawerKind { kNone, kOlivetti, kOlivettiVx, kSharp1, kSharp2, kUnknown };

DrawerKind ParseDrawerKind(const std::string& text);

}  // namespace kelvo
