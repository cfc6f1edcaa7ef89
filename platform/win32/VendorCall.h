#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/VendorFault.h"

namespace kelvo {

// Runs call, which calls into a vendor's code, so that a fault inside that code abandons the
// call instead of ending the program: the vendor's frames are left as they are (none of their
// clean-up runs; what the vendor held stays held), and VendorFault, naming `what`, is raised
// here once the thread's exception chain is back as it was. The till carries on; the device
// behind the code may of course be unusable until it is set up anew.
//
// The vendor's own handlers see the fault first: only a fault that would otherwise end the
// program is taken, and only one outside the program's own image. A fault in our own code (in a
// request run nested inside a vendor's wait, say) ends the program as it would unguarded, rather
// than being blamed on the vendor and leaving our own state half changed. Calls may nest (a vendor
// call that dispatches messages may run a request that calls a vendor again); each fault goes to
// the innermost call. A C++ exception raised by `call` itself reaches the caller unchanged. Keep
// `call` to the bare call into the vendor's code: objects of ours made inside it are not destroyed
// when a fault abandons it.
void CallVendor(const char* what, const std::function<void()>& call);

// From now on the calling thread's CallVendor puts its `what` (a string literal) into slot while
// the call runs, and puts back what was there before when it returns, so that another thread can
// tell which vendor call this one is in (one that never returns, at the program's end). Null
// stops it. The slot must outlive the thread's calls.
void WatchVendorCalls(std::atomic<const char*>* slot);

}  // namespace kelvo
