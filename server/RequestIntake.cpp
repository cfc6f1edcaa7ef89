#include "server/RequestIntake.h"

namespace kelvo {

void RequestIntake::HandleRequest(const DisplayRequest& request, TillStatus::RequestSource source) {
  status_.RequestArrived(source);
  switch (request.code) {
    case kShowTwoRows:
    case kShowLabelValueRows:
      return display_.Show(RequestedRows(request, state_.centreRow1, state_.centreRow2));
    case kOpenCashDrawer:
      return drawer_.OpenCashDrawer();
    default:
      return;
  }
}

}  // namespace kelvo
