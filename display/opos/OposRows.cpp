#include "display/opos/OposRows.h"

#include "display/DisplayCharset.h"
#include "display/RowLayout.h"
#include "platform/MessageWait.h"
#include "platform/VendorFault.h"

namespace kelvo {

namespace {

constexpr int32_t kNormal = 0;  // display attribute of every text call
constexpr int32_t kBlankWaitMs = 100;
constexpr int32_t kViewportWidth = 19;
constexpr int32_t kMarqueeInit = 5;
constexpr int32_t kMarqueeLeft = 3;  // also the direction of the scroll call
constexpr int32_t kMarqueeWalk = 0;
constexpr int32_t kMarqueeUnitWaitMs = 100;
constexpr int32_t kScrollUnits = 20;

void StaticRow(LineDisplayControl& control, const std::string& text, int32_t row, bool centred) {
  const int32_t column = centred ? CentringColumn(text.size()) : 0;
  control.DisplayTextAt(row, column, ConvertDisplayText(text.substr(0, kRowWidth)), kNormal);
}

// A marquee window: wide enough for the whole text behind a 19-character viewport.
int32_t MarqueeWindowWidth(const std::string& text) {
  return text.size() < kRowWidth ? static_cast<int32_t>(kRowWidth)
                                 : static_cast<int32_t>(text.size()) + 16;
}

void StartMarquee(LineDisplayControl& control, int32_t row, const std::string& text) {
  control.CreateWindow(row, 0, 1, kViewportWidth, 1, MarqueeWindowWidth(text));
  control.SetMarqueeFormat(kMarqueeWalk);
  control.SetMarqueeType(kMarqueeInit);
  control.SetMarqueeRepeatWait(0);
  control.SetMarqueeUnitWait(kMarqueeUnitWaitMs);
  control.DisplayText(ConvertDisplayText(text), kNormal);
}

}  // namespace

void ShowTwoRowsOnControl(LineDisplayControl& control, MessagePump& pump, const std::string& row1,
                          bool centred1, bool scroll1, const std::string& row2, bool centred2,
                          bool scroll2) {
  // Blanking: overwrite whatever the display shows, including text a service object keeps
  // outside its window, and give the device time before the new rows.
  IgnoringReportedErrors([&] {
    control.ClearText();
    control.DisplayText(std::string(34, ' '), kNormal);
    control.DisplayTextAt(0, 0, std::string(30, ' '), kNormal);
    control.DisplayTextAt(1, 0, std::string(30, ' '), kNormal);
    WaitWithMessages(pump, kBlankWaitMs);
    control.DestroyWindow();
  });
  control.ClearText();

  if (scroll1) {
    StaticRow(control, row2, 1, centred2);
    StartMarquee(control, 0, row1);
    control.SetMarqueeType(kMarqueeLeft);
  } else if (scroll2) {
    StaticRow(control, row1, 0, centred1);
    StartMarquee(control, 1, row2);
    control.ScrollText(kMarqueeLeft, kScrollUnits);
    control.SetMarqueeType(kMarqueeLeft);
  } else {
    StaticRow(control, row1, 0, centred1);
    StaticRow(control, row2, 1, centred2);
  }
}

void ShowLabelValueRowsOnControl(LineDisplayControl& control, const std::string& row1,
                                 const std::string& row2) {
  IgnoringReportedErrors([&] { control.DestroyWindow(); });
  control.ClearText();
  control.DisplayTextAt(1, 0, ConvertDisplayText(row2), kNormal);
  control.DisplayTextAt(0, 0, ConvertDisplayText(row1), kNormal);
}

}  // namespace kelvo
