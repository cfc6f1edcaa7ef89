#pragma once

#include <cstdint>

#include "platform/Canvas.h"

namespace kelvo {

// The picture behind the mirror rows: a two-row customer display on its pole, the dark glass of
// its window where the main window places the two LED rows (39, 41 and 39, 73; 323 x 30 each), on
// the window's white. Drawn from shapes, so it needs no image file.
inline constexpr int32_t kDisplayPictureWidth = 400;
inline constexpr int32_t kDisplayPictureHeight = 191;

// Draws the picture on canvas, made its size.
void DrawDisplayPicture(Canvas& canvas);

}  // namespace kelvo
