#include "display/serial/SerialDisplay.h"

#include <algorithm>

#include "display/DisplayCharset.h"
#include "display/RowLayout.h"
#include "display/serial/HexText.h"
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

SerialDisplay::SerialDisplay(SerialDevice& device, MessagePump& pump, TimerHost& timers)
    : device_(device),
      pump_(pump),
      timers_(timers),
      marqueeTimer_(timers, Timer::kDefaultInterval, [this](Timer&) { MarqueeTick(); }),
      reopenTimer_(timers, kReopenIntervalMs, [this](Timer&) { ReopenTick(); }) {}

SerialDisplay::~SerialDisplay() { Disconnect(); }

void SerialDisplay::Disconnect() {
  if (!port_) return;
  StopMarquee();
  if (connected_ && !lineLost_) {
    ClearDisplay();
    port_->Disconnect();
  }
  // Only after the clearing: a clearing the device refuses loses the line, which starts the
  // reopening timer, and that timer must not outlive the port.
  reopenTimer_.Stop();
  port_.reset();
  connected_ = false;
  lineLost_ = false;
  frame_.clear();
}

void SerialDisplay::SetRow1Scrolling(bool scrolling) {
  row1Scrolling_ = scrolling;
  if (scrolling) row2Scrolling_ = false;
}

void SerialDisplay::SetRow2Scrolling(bool scrolling) {
  row2Scrolling_ = scrolling;
  if (scrolling) row1Scrolling_ = false;
}

void SerialDisplay::Connect() {
  if (!port_) {
    port_ = std::make_unique<SerialPort>(device_, pump_, timers_);
    port_->SetPort(ComPort::kCustom);
    port_->SetPortName(ComDeviceName("COM" + std::to_string(portNumber_)));
    openPortNumber_ = portNumber_;
  }
  if (connected_) return;
  connectFailure_.clear();
  try {
    if (!port_->Connect()) {
      const std::string port = "COM" + std::to_string(openPortNumber_);
      const std::string reason = device_.OpenFailure();
      connectFailure_ =
          reason.empty() ? port + " refused its settings" : "Opening " + port + ": " + reason;
    }
    if (OnConnectAttempt) OnConnectAttempt(*this);
    connected_ = port_->Connected();
    if (connected_) {
      InitDisplay();
    } else {
      ReportFailure("Not able to connect to display on comport: " +
                    std::to_string(openPortNumber_));
    }
  } catch (const KelvoError& e) {
    ReportFailure(e.what());
  }
}

void SerialDisplay::ClearDisplay() {
  if (connected_) Send(std::string(1, static_cast<char>(kClearDisplay)));
}

void SerialDisplay::InitDisplay() {
  if (connected_) Send(kInitialize);
}

void SerialDisplay::WriteRows() {
  if (!connected_) return;
  if (lineLost_ && pump_.TickCount() - lastReopen_ >= kReopenAtWriteAfterMs) Reopen();
  try {
    // Only the scrolling row needs its blanks: they let its end leave the row before it starts
    // again.
    if (row1Scrolling_) {
      row1_ += kMarqueeTail;
    } else if (row2Scrolling_) {
      row2_ += kMarqueeTail;
    }
    DrawRows();
  } catch (const KelvoError& e) {
    ReportFailure(e.what());
  }
}

void SerialDisplay::DrawRows() {
  Frame frame(*this);
  writing_ = true;
  StopMarquee();
  InitDisplay();
  ClearDisplay();
  if (row1Scrolling_) {
    // Row 1 reaches the display through the marquee alone.
    Send(kCursorRow2);
    WriteRow(2);
    Send(kCursorRow1);
    Send(kHorizontalScroll);
    StartMarquee(scrollPos1_);
  } else if (row2Scrolling_) {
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
}

void SerialDisplay::EndFrame() {
  if (frameDepth_ == 0 || --frameDepth_ > 0) return;
  const std::string frame = std::move(frame_);
  frame_.clear();
  // Run from a destructor too: nothing may leave here.
  try {
    if (!frame.empty()) Write(frame);
  } catch (const KelvoError& e) {
    ReportFailure(e.what());
  }
}

void SerialDisplay::Send(const std::string& bytes) {
  if (frameDepth_ > 0) {
    frame_ += bytes;
  } else {
    Write(bytes);
  }
}

void SerialDisplay::Write(const std::string& bytes) {
  // While the line is lost nothing is sent: the rows are drawn anew once it is back.
  if (lineLost_) return;
  if (!port_->WriteText(bytes) && port_->WriteRefused()) LoseLine();
}

void SerialDisplay::LoseLine() {
  lineLost_ = true;
  StopMarquee();
  port_->Disconnect();
  lastReopen_ = pump_.TickCount();
  reopenTimer_.Start(kReopenIntervalMs);
  if (OnLineLost) OnLineLost(*this);
}

bool SerialDisplay::Reopen() {
  lastReopen_ = pump_.TickCount();
  if (!port_->Connect()) return false;
  lineLost_ = false;
  reopenTimer_.Stop();
  if (OnLineRestored) OnLineRestored(*this);
  return true;
}

void SerialDisplay::ReopenTick() {
  if (!lineLost_ || !Reopen()) return;
  // The customer sees the current rows at once, not only after the next request.
  try {
    DrawRows();
  } catch (const KelvoError& e) {
    ReportFailure(e.what());
  }
}

void SerialDisplay::WriteRow(int row) {
  std::string& text = row == 1 ? row1_ : row2_;
  if (text.empty()) return;
  if (row == 1 ? row1Centered_ : row2Centered_) {
    if (text.size() > kRowWidth) text.resize(kRowWidth);
    const int32_t column = CentringColumn(text.size());
    // Column 0: the row fills (nearly) the whole width and starts where the row's cursor command
    // left the cursor.
    if (column > 0) Send({'\x1F', '\x24', static_cast<char>(column), static_cast<char>(row)});
  }
  Send(DisplayRowText(text.substr(0, kRowWidth)));
}

void SerialDisplay::StartMarquee(int32_t& scrollPos) {
  scrollPos = 1;
  marqueeTimer_.Start(static_cast<uint32_t>(std::max<int32_t>(scrollInterval_, 1)));
  writing_ = false;
}

void SerialDisplay::StopMarquee() { marqueeTimer_.Stop(); }

void SerialDisplay::MarqueeTick() {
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
  Send(DisplayRowText(std::string(1, text[static_cast<size_t>(pos) - 1])));
  ++pos;
}

void SerialDisplay::ReportFailure(const std::string& message) {
  if (OnFailure) OnFailure(*this, message);
}

}  // namespace kelvo
