#include "platform/win32/Win32MenuDisplay.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Error.h"

namespace kelvo {

int Win32MenuDisplay::Track(const std::vector<std::string>& entries, int defaultEntry, int32_t x,
                            int32_t y) {
  UniqueMenu menu(CreatePopupMenu());
  if (!menu) throw LastWin32Failure("Creating a menu");
  // Entry i has the command id i + 1: 0 is what TrackPopupMenuEx answers when nothing is chosen.
  for (size_t i = 0; i < entries.size(); ++i) {
    const bool separator = entries[i] == kSeparator;
    AppendMenuW(menu.get(), separator ? MF_SEPARATOR : MF_STRING, i + 1,
                separator ? nullptr : WideFrom1252(entries[i]).c_str());
  }
  if (defaultEntry >= 0) SetMenuDefaultItem(menu.get(), static_cast<UINT>(defaultEntry), TRUE);
  const int chosen = static_cast<int>(TrackPopupMenuEx(
      menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, x,
      y, owner_(), nullptr));
  return chosen > 0 ? chosen - 1 : kNothingChosen;
}

}  // namespace kelvo
