#include "drawer/ServiceRoutines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/FakeServiceControl.h"
#include "tests/support/FakeSystemLog.h"

namespace kelvo {
namespace {

using Calls = std::vector<std::string>;
using Step = FakeServiceControl::Step;

TEST(MakeControlCode, ShiftsEachPartIntoItsField) {
  EXPECT_EQ(MakeControlCode(0x80FF, 2, 0, 0), 0x80FF0008u);
  EXPECT_EQ(MakeControlCode(0x0022, 0x801, 3, 3), 0x0022E007u);
  EXPECT_EQ(MakeControlCode(0xFFFF, 0xFFF, 3, 3), 0xFFFFFFFFu);
}

struct Routine {
  const char* name;
  std::function<uint32_t(ServiceControl&)> run;
  // The calls when every step works, on a machine that has the stopped service "zlportio" (none
  // for the install).
  Calls calls;
  Step call;  // the routine's own call
};

const Routine kRoutines[] = {
    {"InstallDriverService",
     [](ServiceControl& c) { return InstallDriverService(c, "C:\\Pos\\zlportio.sys", "zlportio"); },
     {"OpenSCManagerA(0xF003F) -> 1",
      "CreateServiceA(1, \"zlportio\", \"zlportio\", 0xF01FF, 1, 3, 1, \"C:\\Pos\\zlportio.sys\") "
      "-> 2",
      "CloseServiceHandle(2)", "CloseServiceHandle(1)"},
     Step::kCreateService},
    {"StartNamedService",
     [](ServiceControl& c) { return StartNamedService(c, "zlportio"); },
     {"OpenSCManagerA(0x1) -> 1", "OpenServiceA(1, \"zlportio\", 0x10) -> 2",
      "StartServiceA(2) -> true", "CloseServiceHandle(2)", "CloseServiceHandle(1)"},
     Step::kStart},
    {"StopNamedService",
     [](ServiceControl& c) { return StopNamedService(c, "zlportio"); },
     {"OpenSCManagerA(0x1) -> 1", "OpenServiceA(1, \"zlportio\", 0x20) -> 2",
      "ControlService(2, 1) -> true", "CloseServiceHandle(2)", "CloseServiceHandle(1)"},
     Step::kControl},
    {"RemoveNamedService",
     [](ServiceControl& c) { return RemoveNamedService(c, "zlportio"); },
     {"OpenSCManagerA(0xF003F) -> 1", "OpenServiceA(1, \"zlportio\", 0xF01FF) -> 2",
      "DeleteService(2) -> true", "CloseServiceHandle(2)", "CloseServiceHandle(1)"},
     Step::kDelete},
};

class ServiceRoutinesTest : public ::testing::TestWithParam<Routine> {
 protected:
  ServiceRoutinesTest() {
    if (std::string(GetParam().name) != "InstallDriverService") {
      // Running, so that the stop has something to stop.
      services.AddService({"zlportio", "zlportio", 0xF01FF, 1, 3, 1, "C:\\zlportio.sys"},
                          std::string(GetParam().name) != "StartNamedService");
    }
  }
  FakeSystemLog log;
  FakeServiceControl services{log};
};

TEST_P(ServiceRoutinesTest, OpensWithItsRightsCallsAndClosesTheServiceBeforeTheManager) {
  EXPECT_EQ(GetParam().run(services), 0u);
  EXPECT_EQ(log.Calls(), GetParam().calls);
  EXPECT_TRUE(services.OpenHandles().empty());
}

TEST_P(ServiceRoutinesTest, ReturnsTheErrorOfTheFailedStepAndClosesWhatItOpened) {
  const Calls& all = GetParam().calls;  // manager, service, [call], close service, close manager
  const std::string failedManager = all[0].substr(0, all[0].find(" -> ")) + " -> failed 5";
  services.Fail(Step::kOpenManager, 5);
  EXPECT_EQ(GetParam().run(services), 5u);
  EXPECT_EQ(log.Calls(), (Calls{failedManager}));

  log.Clear();
  services.Fail(Step::kOpenManager, 0);
  const Step openStep =
      GetParam().call == Step::kCreateService ? Step::kCreateService : Step::kOpenService;
  services.Fail(openStep, 1060);
  EXPECT_EQ(GetParam().run(services), 1060u);
  ASSERT_EQ(log.Calls().size(), 3u);
  EXPECT_EQ(log.Calls()[1].substr(log.Calls()[1].find(" -> ")), " -> failed 1060");
  EXPECT_EQ(log.Calls()[2], "CloseServiceHandle(1)");

  if (GetParam().call == Step::kCreateService) return;  // creating is the install's only call
  log.Clear();
  services.Fail(openStep, 0);
  services.Fail(GetParam().call, 1051);
  EXPECT_EQ(GetParam().run(services), 1051u);
  const Calls calls = log.Calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[2].substr(calls[2].find(" -> ")), " -> failed 1051");
  EXPECT_EQ(calls[3], "CloseServiceHandle(3)");  // the service
  EXPECT_EQ(calls[4], "CloseServiceHandle(2)");  // the manager
  EXPECT_TRUE(services.OpenHandles().empty());
}

INSTANTIATE_TEST_SUITE_P(Routines, ServiceRoutinesTest, ::testing::ValuesIn(kRoutines),
                         [](const ::testing::TestParamInfo<Routine>& routine) {
                           return std::string(routine.param.name);
                         });

TEST(ServiceRoutinesTest, TheSystemsOwnErrorsComeBackAsTheResult) {
  FakeSystemLog log;
  FakeServiceControl services(log);
  EXPECT_EQ(StopNamedService(services, "zlportio"), 1060u);  // no such service
  EXPECT_EQ(InstallDriverService(services, "C:\\zlportio.sys", "zlportio"), 0u);
  EXPECT_EQ(InstallDriverService(services, "C:\\zlportio.sys", "zlportio"), 1073u);  // exists
  EXPECT_EQ(StopNamedService(services, "zlportio"), 1062u);                          // not running
  EXPECT_EQ(RemoveNamedService(services, "zlportio"), 0u);
  EXPECT_TRUE(services.Services().empty());
  EXPECT_TRUE(services.OpenHandles().empty());
}

}  // namespace
}  // namespace kelvo
