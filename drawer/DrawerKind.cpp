#include "drawer/DrawerKind.h"

namespace kelvo {

DrawerKind ParseDrawerKind(const std::string& text) {
  if (text.empty() || text == "Anv\xE4nds ej") return DrawerKind::kNone;
  if (text == "OLIVETTI") return DrawerKind::kOlivetti;
  if (text == "OLIVETTIVX") return DrawerKind::kOlivettiVx;
  if (text == "SHARPUPV5500D1") return DrawerKind::kSharp1;
  if (text == "SHARPUPV5500D2") return DrawerKind::kSharp2;
  return DrawerKind::kUnknown;
}

}  // namespace kelvo
