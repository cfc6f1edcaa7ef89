#include "server/RequestIntake.h"

#include "server/TextUtils.h"

namespace kelvo {

void RequestIntake::HandleRequest(const DisplayRequest& request) {
  // The request is the caller's copy; nothing below reads the sender's buffer.
  const std::string& text = request.text;
  auto field = [&text](int n) { return ExtractField(text, n, kFieldSeparator); };

  if (state_.displayActive) {
    if (request.code == kShowTwoRows) {
      const std::string row1 = field(1);
      const std::string row2 = field(2);
      mirror_.SetRow1Caption(row1);
      mirror_.SetRow2Caption(row2);
      // Requests never make a row scroll.
      routing_.ShowTwoRows(row1, state_.centreRow1, false, row2, state_.centreRow2, false);
    } else if (request.code == kShowLabelValueRows) {
      const std::string label1 = field(1);
      const std::string value1 = field(2);
      const std::string label2 = field(3);
      const std::string value2 = field(4);
      mirror_.SetRow1Caption(label1 + " " + value1);
      mirror_.SetRow2Caption(label2 + " " + value2);
      routing_.ShowLabelValueRows(label1, value1, label2, value2);
    }
  }
  if (request.code == kOpenCashDrawer) drawer_.OpenCashDrawer();
}

}  // namespace kelvo
