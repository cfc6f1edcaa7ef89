#pragma once

#include <windows.h>

#include "platform/win32/Handles.h"

namespace kelvo {

// A font of the given character height in pixels (the designs give pixels at 96 dots per inch).
// Raises KelvoError with the system's reason when the font cannot be made.
UniqueFont MakeFont(const wchar_t* face, int pixelHeight, int weight = FW_NORMAL,
                    bool italic = false);

}  // namespace kelvo
