#include "platform/win32/Fonts.h"

#include <string>

#include "platform/win32/CodePage.h"
#include "platform/win32/Win32Error.h"

namespace kelvo {

UniqueFont MakeFont(const wchar_t* face, int pixelHeight, int weight, bool italic) {
  // A negative height asks for the character height rather than the cell height.
  UniqueFont font(CreateFontW(-pixelHeight, 0, 0, 0, weight, italic, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH, face));
  if (!font) {
    const DWORD error = GetLastError();
    throw Win32Failure("Creating the font " + NarrowFromWide(face, 1252), error);
  }
  return font;
}

}  // namespace kelvo
