#pragma once

#include <cstdint>
#include <utility>

#include "platform/Worker.h"
#include "tests/support/FakeBackgroundWork.h"
#include "tests/support/FakeMessagePump.h"

namespace kelvo {

// A worker whose thread runs on virtual time (thread, with the test's hooks: held, RunNext,
// jobMs...), its owner's thread being the test's window thread, ownerPump.
template <class Owned>
class FakeWorker final : public Worker<Owned> {
 public:
  FakeWorker(FakeMessagePump& ownerPump, typename Worker<Owned>::MakeDevices makeDevices,
             uint32_t workerStartTick = 0)
      : Worker<Owned>(std::move(makeDevices)),
        thread(ownerPump, this->DevicesOwner(), workerStartTick) {
    this->Attach(thread);
  }

  // The devices, made now if they are not yet; none once the thread has ended.
  Owned* devices() {
    thread.Start();
    return this->Devices();
  }

  FakeBackgroundWork thread;
};

}  // namespace kelvo
