#include "display/serial/KelvoVFD.h"

#include <algorithm>

#include "display/serial/DisplayCharset.h"
#include "display/serial/HexText.h"
#include "display/serial/RowLayout.h"
#include "platform/KelvoError.h"

namespace kelvo {

namespace {

// The display's fixed commands, in the hex text they are kept as.
const std::string kInitialize = HexTextToBytes("1B40");        // ESC @
const std::string kCursorRow1 = HexTextToBytes("1F24 1 1");    // US $ 1 1
const std::string kCursorRow2 = HexTextToBytes("1F24 1 2");    // US $ 1 2
const std::string kHorizontalScroll = HexTextToBytes("1F03");  // US MD3
const std::string kClearLine = HexTextToBytes("18");           // CAN
constexpr uint8_t kClearDisplay = 0x0C;                        // FF

// As many blanks as it takes for the end of a marquee text to leave the 20-column row before the
// text starts again.
const std::string kMarqueeTail(19, ' ');

}  // namespace

TKelvoVFD::TKelvoVFD(SerialDevice& device, MessagePump& pump, TimerHost& timers)
    : device_(device), pump_(pump), timers_(timers) {}

TKelvoVFD::~TKelvoVFD() { Disconnect(); }

void TKelvoVFD::Disconnect() {
  if (!portDriver_) return;
  StopMarquee();
  if (connected_) {
    ClearDisplay();
    portDriver_->Disconnect();
  }
  portDriver_.reset();
  connected_ = false;
}

void TKelvoVFD::SetRow1Scrolling(bool scrolling) {
  row1Scrolling_ = scrolling;
  if (scrolling) row2Scrolling_ = false;
}

void TKelvoVFD::SetRow2Scrolling(bool scrolling) {
  row2Scrolling_ = scrolling;
  if (scrolling) row1Scrolling_ = false;
}

void TKelvoVFD::Connect() {
  if (!portDriver_) {
    portDriver_ = std::make_unique<TSerialPort>(device_, pump_, timers_);
    portDriver_->SetPort(TPortNumber::portCustom);
    portDriver_->SetPortName("\\\\.\\COM" + std::to_string(comport_));
    portComport_ = comport_;
  }
  if (connected_) return;
  try {
    portDriver_->Connect();
    if (OnConnectEvent) OnConnectEvent(*this);
    connected_ = portDriver_->Connected();
    if (connected_) {
      InitDisplay();
    } else {
      ReportFailure("Not able to connect to display on comport: " + std::to_string(portComport_));
    }
  } catch (const KelvoError& e) {
    ReportFailure(e.what());
  }
}

void TKelvoVFD::ClearDisplay() {
  if (connected_) portDriver_->WriteByte(kClearDisplay);
}

void TKelvoVFD::InitDisplay() {
  if (connected_) Send(kInitialize);
}

void TKelvoVFD::WriteRows() {
  if (!connected_) return;
  try {
    writing_ = true;
    StopMarquee();
    InitDisplay();
    ClearDisplay();
    if (row1Scrolling_) {
      // Row 1 reaches the display through the marquee alone.
      row1_ += kMarqueeTail;
      Send(kCursorRow2);
      WriteRow(2);
      Send(kCursorRow1);
      Send(kHorizontalScroll);
      StartMarquee(scrollPos1_);
    } else if (row2Scrolling_) {
      row2_ += kMarqueeTail;
      Send(kCursorRow1);
      WriteRow(1);
      Send(kHorizontalScroll);
      Send(kCursorRow2);
      StartMarquee(scrollPos2_);
    } else {
      if (!row1_.empty()) {
        Send(kCursorRow1);
        WriteRow(1);
      }
      Send(kCursorRow2);
      WriteRow(2);
    }
  } catch (const KelvoError& e) {
    ReportFailure(e.what());
  }
}

void TKelvoVFD::Send(const std::string& bytes) { portDriver_->WriteText(bytes); }

void TKelvoVFD::WriteRow(int row) {
  std::string& text = row == 1 ? row1_ : row2_;
  if (text.empty()) return;
  if (row == 1 ? row1Centered_ : row2Centered_) {
    if (text.size() > kRowWidth) text.resize(kRowWidth);
    const int32_t column = CentringColumn(text.size());
    // Column 0: the row fills (nearly) the whole width and starts where the row's cursor command
    // left the cursor.
    if (column > 0) Send({'\x1F', '\x24', static_cast<char>(column), static_cast<char>(row)});
  }
  Send(ConvertDisplayText(text.substr(0, kRowWidth)));
}

void TKelvoVFD::StartMarquee(int32_t& scrollPos) {
  scrollPos = 1;
  marqueeTimer_ = timers_.StartTimer(static_cast<uint32_t>(std::max<int32_t>(scrollInterval_, 1)),
                                     [this] { MarqueeTick(); });
  writing_ = false;
}

void TKelvoVFD::StopMarquee() {
  timers_.StopTimer(marqueeTimer_);
  marqueeTimer_ = TimerHost::kNoTimer;
}

void TKelvoVFD::MarqueeTick() {
  if (!connected_) return;
  if (writing_) {
    StopMarquee();
    return;
  }
  const std::string& text = row1Scrolling_ ? row1_ : row2_;
  int32_t& pos = row1Scrolling_ ? scrollPos1_ : scrollPos2_;
  if (text.empty()) {
    StopMarquee();
    return;
  }
  if (static_cast<size_t>(pos) > text.size()) {
    // The text and its blanks have passed: clear the row and start again in the same tick.
    Send(kClearLine);
    pos = 1;
  }
  Send(ConvertDisplayText(std::string(1, text[static_cast<size_t>(pos) - 1])));
  ++pos;
}

void TKelvoVFD::ReportFailure(const std::string& message) {
  if (OnConnectFailEvent) OnConnectFailEvent(*this, message);
}

}  // namespace kelvo
