#pragma once

#include <windows.h>

#include <string>

#include "platform/KelvoError.h"

namespace kelvo {

// The system's own description of an error code, as "Error 2: The system cannot find the file
// specified." (code page 1252; "Error 2" alone when the system has no text for it).
std::string SystemErrorText(DWORD error);

// The error for a platform call that failed with error: what was being done, then the system's
// description, as "Creating the main window: Error 1407: Cannot find window class." A caller that
// builds the operation's text reads the error first: building it may change the thread's last
// error.
KelvoError Win32Failure(const std::string& operation, DWORD error);

// Win32Failure with the thread's last error, read before anything else happens.
KelvoError LastWin32Failure(const char* operation);

}  // namespace kelvo
