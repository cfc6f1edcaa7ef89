#include "platform/win32/ComApartment.h"

#include <objbase.h>
#include <windows.h>

namespace kelvo {

ComApartment::ComApartment()
    : joined_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment() {
  if (joined_) CoUninitialize();
}

}  // namespace kelvo
