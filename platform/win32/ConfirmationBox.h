#pragma once

#include <windows.h>

#include <string>

#include "platform/Dialogs.h"

namespace kelvo {

// The confirmation box of our own: the stock message box cannot give fixed Swedish buttons, and a
// yes/no message box has neither Escape nor a close button. Title "Bekräfta", the question icon,
// the text, "&Ja" (the default button) and "&Nej"; Escape answers "&Nej"; the title bar's close
// button (or Alt+F4) dismisses it. Modal to owner (none: a box of its own on the taskbar); its
// loop dispatches messages, so requests are handled while it is open. text is code page 1252.
Dialogs::Answer ShowConfirmationBox(HWND owner, const std::string& text);

}  // namespace kelvo
