// Deliberate faults for the test runner's own test (run_gtest_test.sh), which runs them by name;
// disabled, so that they never run with the other tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

namespace kelvo {
namespace {

// A fault outside the test's own thread, which GoogleTest cannot catch: the process crashes.
TEST(TestRunnerProbe, DISABLED_CrashesAfterAFailedAssertion) {
  ADD_FAILURE() << "a deliberate failure before the crash";
  std::thread([] { RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr); }).join();
}

// A process that ends itself with exit code 0 before the summary.
TEST(TestRunnerProbe, DISABLED_EndsWithExitCodeZeroAfterAFailedAssertion) {
  ADD_FAILURE() << "a deliberate failure before the end";
  std::fflush(stdout);
  ExitProcess(0);
}

TEST(TestRunnerProbe, DISABLED_Passes) { SUCCEED(); }

}  // namespace
}  // namespace kelvo
