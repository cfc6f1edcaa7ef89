// CPU time used by a 200 ms WaitWithMessages with an empty queue, against a loop that polls the
// queue until the time is up. Run under Wine or Windows; prints both in milliseconds.

#include <windows.h>

#include <cstdio>

#include "platform/MessageWait.h"
#include "platform/win32/Win32MessagePump.h"

namespace {

double ThreadCpuMs() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;  // 100 ns units
}

void PollingWait(DWORD ms) {
  const DWORD start = GetTickCount();
  MSG msg;
  do {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  } while (GetTickCount() - start < ms);
}

}  // namespace

int main() {
  kelvo::Win32MessagePump pump;
  constexpr int kRuns = 5;
  double blocking = 0, polling = 0;
  for (int i = 0; i < kRuns; ++i) {
    double before = ThreadCpuMs();
    kelvo::WaitWithMessages(pump, 200);
    blocking += ThreadCpuMs() - before;
    before = ThreadCpuMs();
    PollingWait(200);
    polling += ThreadCpuMs() - before;
  }
  std::printf("200 ms wait, CPU per wait: WaitWithMessages %.1f ms, polling loop %.1f ms\n",
              blocking / kRuns, polling / kRuns);
  return 0;
}
