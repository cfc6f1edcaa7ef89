#include "display/opos/OposRows.h"

#include "display/opos/StoppingLineDisplay.h"
#include "platform/MessageWait.h"
#include "platform/VendorFault.h"
#include "rows/DisplayCharset.h"
#include "rows/RowLayout.h"

namespace kelvo {

namespace {

constexpr int32_t kNormal = 0;  // display attribute of every text call
constexpr uint32_t kBlankWaitMs = 100;
constexpr int32_t kViewportWidth = 19;
constexpr int32_t kMarqueeInit = 5;
constexpr int32_t kMarqueeLeft = 3;  // also the direction of the scroll call
constexpr int32_t kMarqueeWalk = 0;
constexpr int32_t kMarqueeUnitWaitMs = 100;
constexpr int32_t kScrollUnits = 20;

void StaticRow(LineDisplayControl& control, const DisplayRow& row, int32_t deviceRow) {
  const int32_t column = row.centred ? CentringColumn(row.text.size()) : 0;
  control.DisplayTextAt(deviceRow, column, ConvertDisplayText(row.text.substr(0, kRowWidth)),
                        kNormal);
}

// A marquee window: wide enough for the whole text behind a 19-character viewport.
int32_t MarqueeWindowWidth(const std::string& text) {
  return text.size() < kRowWidth ? static_cast<int32_t>(kRowWidth)
                                 : static_cast<int32_t>(text.size()) + 16;
}

void StartMarquee(LineDisplayControl& control, int32_t deviceRow, const std::string& text) {
  control.CreateWindow(deviceRow, 0, 1, kViewportWidth, 1, MarqueeWindowWidth(text));
  control.SetMarqueeFormat(kMarqueeWalk);
  control.SetMarqueeType(kMarqueeInit);
  control.SetMarqueeRepeatWait(0);
  control.SetMarqueeUnitWait(kMarqueeUnitWaitMs);
  control.DisplayText(ConvertDisplayText(text), kNormal);
}

}  // namespace

void ShowTextRowsOnControl(LineDisplayControl& device, MessagePump& pump, const TwoRows& rows,
                           const StopSignal& stop) {
  StoppingLineDisplay control(device, stop);
  // Blanking: overwrite whatever the display shows, including text a service object keeps
  // outside its window, and give the device time before the new rows.
  IgnoringReportedErrors([&] {
    control.ClearText();
    control.DisplayText(std::string(34, ' '), kNormal);
    control.DisplayTextAt(0, 0, std::string(30, ' '), kNormal);
    control.DisplayTextAt(1, 0, std::string(30, ' '), kNormal);
    WaitWithMessagesUntil(pump, kBlankWaitMs, [&stop] { return stop.Requested(); });
    control.DestroyWindow();
  });
  control.ClearText();

  if (rows.row1.scrolling) {
    StaticRow(control, rows.row2, 1);
    StartMarquee(control, 0, rows.row1.text);
    control.SetMarqueeType(kMarqueeLeft);
  } else if (rows.row2.scrolling) {
    StaticRow(control, rows.row1, 0);
    StartMarquee(control, 1, rows.row2.text);
    control.ScrollText(kMarqueeLeft, kScrollUnits);
    control.SetMarqueeType(kMarqueeLeft);
  } else {
    StaticRow(control, rows.row1, 0);
    StaticRow(control, rows.row2, 1);
  }
}

void ShowLabelValueRowsOnControl(LineDisplayControl& device, const TwoRows& rows,
                                 const StopSignal& stop) {
  StoppingLineDisplay control(device, stop);
  IgnoringReportedErrors([&] { control.DestroyWindow(); });
  control.ClearText();
  control.DisplayTextAt(1, 0, ConvertDisplayText(LabelValueText(rows.row2)), kNormal);
  control.DisplayTextAt(0, 0, ConvertDisplayText(LabelValueText(rows.row1)), kNormal);
}

}  // namespace kelvo
