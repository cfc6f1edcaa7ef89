#include "drawer/DrawerJobs.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drawer/Drawers.h"
#include "drawer/PortAccess.h"
#include "platform/KelvoError.h"
#include "tests/support/DrawerDevices.h"
#include "tests/support/FakeWorker.h"
#include "tests/support/RecordingLog.h"

namespace kelvo {
namespace {

using Lines = std::vector<std::string>;

// The outcomes done receives, in order.
struct Outcomes {
  DrawerJobs::Done Done() {
    return [this](const DeviceResult& outcome) { received.push_back(outcome); };
  }
  std::vector<DeviceResult> received;
};

// Each operation's outcome comes back to the window's thread once the drawer thread has done it,
// never before: the opening's as the drawer thread logged it, the start-up's whether it left the
// module with port access (which is not logged).
TEST(DrawerJobs, EachOperationIsAnsweredWithItsOutcomeOnTheWindowsThread) {
  DrawerDevices d;
  Outcomes outcomes;
  d.services.Fail(FakeServiceControl::Step::kStart, 1114);
  d.device.openErrors = {2};
  d.jobs.StartPortAccess(outcomes.Done());  // on NT, with no driver to be had
  d.jobs.Open(ParseDrawerChoice("SHARPUPV5500D1"), 60, outcomes.Done());
  d.jobs.Open(ParseDrawerChoice("OLIVETTI"), 60, outcomes.Done());
  EXPECT_TRUE(outcomes.received.empty()) << "nothing is answered before the drawer thread ran it";
  d.pump.RunFor(1000);
  EXPECT_EQ(outcomes.received,
            (std::vector<DeviceResult>{DeviceResult::Failed(PortAccess::kNotReady), DeviceResult(),
                                       DeviceResult::Failed(PortAccess::kNotReady)}));
  EXPECT_EQ(d.log.events, (Lines{"Sharp drawer 1 opened",
                                 "OLIVETTI drawer not opened: no port access (the port "
                                 "driver's service zlportio is not installed or did "
                                 "not start)"}));

  DrawerDevices direct;
  direct.platform.platformId = 1;  // direct port output: always ready
  direct.jobs.StartPortAccess(outcomes.Done());
  direct.pump.RunFor(10);
  EXPECT_EQ(outcomes.received.back(), DeviceResult());
}

// The start-up given with an opening runs first, in the opening's job on the drawer thread; on a
// thread that has had it already it does nothing again.
TEST(DrawerJobs, TheStartUpGivenWithAnOpeningRunsFirstAndOnce) {
  DrawerDevices d;
  Outcomes outcomes;
  d.services.AddService("zlportio", false);
  d.device.openErrors = {2};  // the driver is not there until its service is started
  d.jobs.StartPortAccessAndOpen(ParseDrawerChoice("OLIVETTI"), 60, outcomes.Done());
  d.jobs.StartPortAccessAndOpen(ParseDrawerChoice("OLIVETTI"), 60, outcomes.Done());
  d.pump.RunFor(1000);
  EXPECT_EQ(d.work.thread.jobsRun, 2);
  EXPECT_EQ(outcomes.received, (std::vector<DeviceResult>{DeviceResult(), DeviceResult()}));
  EXPECT_EQ(d.services.Services(), (std::map<std::string, bool>{{"zlportio", true}}));
  EXPECT_EQ(d.device.Requests().size(), 4u) << "two pulses of two writes";
  EXPECT_EQ(d.log.events, (Lines{"OLIVETTI drawer opened", "OLIVETTI drawer opened"}));
}

// Work that did not run is a failure that says why, logged with the event of its operation, never
// a success: a thread that cannot be started answers at once; one that could not make its devices
// answers in its turn.
TEST(DrawerJobs, WorkThatDidNotRunIsAFailureThatSaysWhy) {
  const std::string noThread = "Starting a thread: Resource temporarily unavailable";
  {
    DrawerDevices d;
    Outcomes outcomes;
    d.work.thread.refuseRuns = 3;
    d.jobs.StartPortAccess(outcomes.Done());
    d.jobs.Open(ParseDrawerChoice("SHARPUPV5500D1"), 60, outcomes.Done());
    d.jobs.StartPortAccessAndOpen(ParseDrawerChoice("OLIVETTI"), 60, outcomes.Done());
    EXPECT_EQ(outcomes.received, std::vector<DeviceResult>(3, DeviceResult::Failed(noThread)));
    EXPECT_EQ(d.log.events,
              (Lines{"Port driver not started: " + noThread, "Drawer not opened: " + noThread,
                     "Drawer not opened: " + noThread}));
    d.pump.RunFor(100);
    EXPECT_TRUE(d.system.Calls().empty());
  }
  {
    FakeMessagePump pump;
    RecordingLog log;
    FakeWorker<Drawers> work(pump, [](MessagePump&, TimerHost&) -> std::unique_ptr<Drawers> {
      throw KelvoError("Starting COM: Error 8");
    });
    DrawerJobs jobs(work, log);
    Outcomes outcomes;
    jobs.StartPortAccess(outcomes.Done());
    jobs.Open(ParseDrawerChoice("SHARPUPV5500D1"), 60, outcomes.Done());
    EXPECT_TRUE(outcomes.received.empty());
    pump.RunFor(0);
    const std::string why = " did not run: the devices could not be made: Starting COM: Error 8";
    EXPECT_EQ(outcomes.received,
              (std::vector<DeviceResult>{DeviceResult::Failed("starting the port driver" + why),
                                         DeviceResult::Failed("opening the drawer" + why)}));
    EXPECT_EQ(log.events, (Lines{"Port driver not started: starting the port driver" + why,
                                 "Drawer not opened: opening the drawer" + why}));
  }
}

}  // namespace
}  // namespace kelvo
