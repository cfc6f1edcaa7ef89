#pragma once

#include <utility>

#include "platform/ErrorReport.h"
#include "platform/Worker.h"
#include "platform/win32/Win32BackgroundWork.h"

namespace kelvo {

// A worker of the program on a Win32 thread of its own (see Win32BackgroundWork for its apartment,
// its start, its errors and its destruction).
template <class Owned>
class Win32Worker final : public Worker<Owned> {
 public:
  Win32Worker(typename Worker<Owned>::MakeDevices makeDevices, ErrorReport onError,
              Win32BackgroundWork::Apartment apartment = Win32BackgroundWork::Apartment::kNone,
              Win32BackgroundWork::Start start = Win32BackgroundWork::Start::kWithFirstJob)
      : Worker<Owned>(std::move(makeDevices)),
        thread_(this->DevicesOwner(), std::move(onError), apartment, start) {
    this->Attach(thread_);
  }

 private:
  Win32BackgroundWork thread_;
};

}  // namespace kelvo
