#include "server/RequestIntake.h"

#include <memory>
#include <utility>

#include "platform/MessageWait.h"
#include "platform/TextUtils.h"

namespace kelvo {

void RequestIntake::HandleRequest(const DisplayRequest& request) {
  switch (request.code) {
    case kShowTwoRows:
    case kShowLabelValueRows:
      if (ending_) return;
      newestRows_ = request;
      return RunDisplayWork();
    case kOpenCashDrawer:
      ++drawerRequests_;
      return StartDrawers();
    default:
      return;
  }
}

void RequestIntake::RunSettingsWork(std::function<void()> work) {
  settingsWork_ = std::move(work);
  RunDisplayWork();
}

void RequestIntake::RunDisplayWork() {
  // Work that arrives while a piece runs (inside its waits or its box) waits for this loop.
  if (displayBusy_) return;
  displayBusy_ = true;
  for (;;) {
    if (settingsWork_) {
      RunReportingErrors(report_, std::exchange(settingsWork_, nullptr));
    } else if (newestRows_ && settingsRead_ && !ending_) {
      const DisplayRequest request = std::move(*newestRows_);
      newestRows_.reset();
      RunReportingErrors(report_, [&] { ShowRows(request); });
    } else {
      break;
    }
  }
  displayBusy_ = false;
}

void RequestIntake::ShowRows(const DisplayRequest& request) {
  if (!state_.displayActive) return;
  const std::string& text = request.text;
  auto field = [&text](int n) { return ExtractField(text, n, kFieldSeparator); };
  if (request.code == kShowTwoRows) {
    const std::string row1 = field(1);
    const std::string row2 = field(2);
    mirror_.SetRow1Caption(row1);
    mirror_.SetRow2Caption(row2);
    // Requests never make a row scroll.
    routing_.ShowTwoRows(row1, state_.centreRow1, false, row2, state_.centreRow2, false);
  } else {
    const std::string label1 = field(1);
    const std::string value1 = field(2);
    const std::string label2 = field(3);
    const std::string value2 = field(4);
    mirror_.SetRow1Caption(label1 + " " + value1);
    mirror_.SetRow2Caption(label2 + " " + value2);
    routing_.ShowLabelValueRows(label1, value1, label2, value2);
  }
}

void RequestIntake::SettingsRead() {
  settingsRead_ = true;
  StartDrawers();
}

void RequestIntake::StartDrawers() {
  // An opening that ends at once calls DrawerDone from inside OpenCashDrawer: the loop goes on.
  if (startingDrawers_) return;
  startingDrawers_ = true;
  while (!drawerBusy_ && drawerRequests_ > 0 && settingsRead_) {
    --drawerRequests_;
    drawerBusy_ = true;
    try {
      drawer_.OpenCashDrawer([this] { DrawerDone(); });
    } catch (...) {
      // A drawer's failures are never the operator's business; the next request still runs.
      drawerBusy_ = false;
    }
  }
  startingDrawers_ = false;
}

void RequestIntake::DrawerDone() {
  drawerBusy_ = false;
  StartDrawers();
}

void RequestIntake::FinishDrawers(uint32_t timeoutMs) {
  ending_ = true;
  newestRows_.reset();
  const uint32_t start = pump_.TickCount();
  if (!WaitWithMessagesUntil(pump_, timeoutMs, [this] { return DrawersIdle(); })) return;
  auto letGo = std::make_shared<bool>(false);
  drawer_.LetGo([letGo] { *letGo = true; });
  const uint32_t elapsed = pump_.TickCount() - start;
  WaitWithMessagesUntil(pump_, elapsed < timeoutMs ? timeoutMs - elapsed : 0,
                        [letGo] { return *letGo; });
}

}  // namespace kelvo
