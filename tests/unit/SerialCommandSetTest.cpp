// The serial display in each command set: the exact bytes of start-up, clearing, frames and table
// selection, from the manufacturers' command lists, and what the virtual display of that set
// shows from them.
#include "display/serial/SerialCommandSet.h"

#include <gtest/gtest.h>

#include <string>

#include "display/serial/SerialDisplay.h"
#include "tests/support/FakeMessagePump.h"
#include "tests/support/FakeSerialDevice.h"
#include "tests/support/FakeTimerHost.h"
#include "tools/virtual-display/VirtualDisplay.h"

namespace kelvo {
namespace {

using Kind = CommandSetKind;

// text (UTF-8, or display bytes below 0x80) with blanks to 20 characters.
std::string PadCharacters(const std::string& text) {
  size_t characters = 0;
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
  return text + std::string(20 - characters, ' ');
}
std::string Aedex(char function, const std::string& data) {
  return "!#" + std::string(1, function) + data + "\r";
}
const std::string kAedexClear = Aedex('9', std::string(40, ' '));

class CommandSetTest : public ::testing::Test {
 protected:
  // Connects a display of kind with table (none: the display's own); returns the start-up bytes.
  std::string Connect(Kind kind, std::optional<CharacterTable> table = std::nullopt) {
    serialDisplay_.SetCommandSet(SerialCommandSet(kind, table));
    serialDisplay_.Connect();
    EXPECT_TRUE(serialDisplay_.Connected());
    return TakeSent();
  }
  // Lets go of the display, so that the next Connect starts a new one; what was sent so far is
  // left out of what Shown reads.
  void Restart() {
    serialDisplay_.Disconnect();
    start_ = seen_ = device_.Written().size();
  }
  std::string TakeSent() {
    std::string sent = device_.Written().substr(seen_);
    seen_ = device_.Written().size();
    return sent;
  }
  // What a display of the same set and table shows after everything sent.
  std::pair<std::string, std::string> Shown(Kind kind, CharacterTable table) {
    VirtualDisplay display(kind, table);
    display.Feed(device_.Written().substr(start_));
    EXPECT_EQ(display.Counts().unknown, 0u);
    return {display.Row(1), display.Row(2)};
  }
  void Show(const std::string& row1, bool centred1, const std::string& row2, bool centred2) {
    SerialDisplay::Frame frame(serialDisplay_);
    serialDisplay_.ClearDisplay();
    serialDisplay_.SetRow1(row1);
    serialDisplay_.SetRow1Centered(centred1);
    serialDisplay_.SetRow2(row2);
    serialDisplay_.SetRow2Centered(centred2);
    serialDisplay_.WriteRows();
  }

  FakeMessagePump pump_;
  FakeTimerHost timers_{pump_};
  FakeSerialDevice device_{pump_};
  SerialDisplay serialDisplay_{device_, pump_, timers_};
  size_t seen_ = 0;
  size_t start_ = 0;
};

TEST_F(CommandSetTest, StartUpClearingAndFramesInEachSet) {
  const struct {
    Kind kind;
    std::string startUp, clear, centred, notCentred;
  } cases[] = {
      // Epson DM-D: ESC @, FF, US $ c r.
      {Kind::kEpson, "\x1B@", "\x0C",
       "\x1B@\x0C\x1F$\x01\x01\x1F$\x08\x01Kelvo\x1F$\x01\x02\x1F$\x06\x02R\x84kna ok",
       "\x1B@\x0C\x1F$\x01\x01Kelvo\x1F$\x01\x02R\x84kna ok"},
      // CD5220: ESC @, ESC DC1 (overwrite), CLR, ESC l x y.
      {Kind::kCd5220, "\x1B@\x1B\x11", "\x0C",
       "\x1B@\x1B\x11\x0C\x1Bl\x01\x01\x1Bl\x08\x01Kelvo\x1Bl\x01\x02\x1Bl\x06\x02R\x84kna ok",
       "\x1B@\x1B\x11\x0C\x1Bl\x01\x01Kelvo\x1Bl\x01\x02R\x84kna ok"},
      // Logic Controls: US (reset), DC1 (normal display), DLE p with p counted from 0.
      {Kind::kLogicControls, "\x1F\x11", "\x1F\x11",
       std::string("\x1F\x11\x1F\x11\x10\x00\x10\x07Kelvo\x10\x14\x10\x19R\x84kna ok", 25),
       std::string("\x1F\x11\x1F\x11\x10\x00Kelvo\x10\x14R\x84kna ok", 21)},
      // AEDEX: "!#" 1, 2 or 9, the line, CR; no start-up of its own.
      {Kind::kAedex, "", kAedexClear,
       kAedexClear + Aedex('1', PadCharacters("       Kelvo")) +
           Aedex('2', "     R\x84kna ok" + std::string(7, ' ')),
       kAedexClear + Aedex('1', PadCharacters("Kelvo")) +
           Aedex('2', "R\x84kna ok" + std::string(12, ' '))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SerialCommandSet::NameOf(c.kind));
    Restart();
    EXPECT_EQ(Connect(c.kind), c.startUp);
    serialDisplay_.ClearDisplay();
    EXPECT_EQ(TakeSent(), c.clear);
    Show("Kelvo", true, "R\xE4kna ok", true);
    EXPECT_EQ(TakeSent(), c.clear + c.centred);
    EXPECT_EQ(Shown(c.kind, CharacterTable::k437),
              (std::pair<std::string, std::string>{PadCharacters("       Kelvo"),
                                                   PadCharacters("     Räkna ok")}));
    Show("Kelvo", false, "R\xE4kna ok", false);
    EXPECT_EQ(TakeSent(), c.clear + c.notCentred);
    EXPECT_EQ(
        Shown(c.kind, CharacterTable::k437),
        (std::pair<std::string, std::string>{PadCharacters("Kelvo"), PadCharacters("Räkna ok")}));
  }
}

// Epson selects the chosen table after every ESC @ (which sets the switches' table again); the
// other sets have no such command, and the display's own setting is what the conversion is told.
TEST_F(CommandSetTest, SelectingEachTable) {
  const struct {
    CharacterTable table;
    char epsonPage;
    std::string euro;  // what "€" becomes
  } tables[] = {
      {CharacterTable::k437, 0, " "},
      {CharacterTable::k850, 2, " "},
      {CharacterTable::k858, 19, "\xD5"},
      {CharacterTable::k865, 5, " "},
  };
  const std::string cafe = "Caf\xE9 25,00 \x80";
  for (const auto& t : tables) {
    for (Kind kind : {Kind::kEpson, Kind::kCd5220, Kind::kLogicControls, Kind::kAedex}) {
      SCOPED_TRACE(std::string(SerialCommandSet::NameOf(kind)) + " " +
                   std::to_string(CodePageOf(t.table)));
      Restart();
      const SerialCommandSet set(kind, t.table);
      const std::string select =
          kind == Kind::kEpson ? std::string{'\x1B', 't', t.epsonPage} : std::string();
      EXPECT_EQ(set.SelectTable(t.table), select);
      EXPECT_EQ(Connect(kind, t.table), SerialCommandSet(kind).Initialize() + select);
      Show(cafe, false, "\xC5\xC4\xD6\xE5\xE4\xF6", false);
      const std::string sent = TakeSent();
      EXPECT_NE(sent.find("Caf\x82 25,00 " + t.euro), std::string::npos);
      EXPECT_NE(sent.find("\x8F\x8E\x99\x86\x84\x94"), std::string::npos);
      const std::string row1 =
          t.table == CharacterTable::k858 ? "Café 25,00 €        " : "Café 25,00          ";
      EXPECT_EQ(Shown(kind, t.table),
                (std::pair<std::string, std::string>{row1, PadCharacters("ÅÄÖåäö")}));
    }
  }
}

// An AEDEX row is text only: its "!#" would begin a command on a display that resynchronises on
// the attention code, so the "#" goes out as a blank; each line carries one attention code.
TEST_F(CommandSetTest, AnAedexRowNeverCarriesTheAttentionCode) {
  Connect(Kind::kAedex);
  Show("Tack!#9 REA!!#", false, "!#1", true);
  const std::string sent = TakeSent();
  EXPECT_EQ(sent, kAedexClear + kAedexClear + Aedex('1', PadCharacters("Tack! 9 REA!! ")) +
                      Aedex('2', PadCharacters(std::string(7, ' ') + "! 1")));
  EXPECT_EQ(Shown(Kind::kAedex, CharacterTable::k437),
            (std::pair<std::string, std::string>{PadCharacters("Tack! 9 REA!! "),
                                                 PadCharacters(std::string(7, ' ') + "! 1")}));
}

// Logic Controls and AEDEX have no horizontal scroll mode: each tick writes the row's window anew,
// as the Epson display would show it after that character.
TEST_F(CommandSetTest, TheMarqueeWithoutAScrollModeWritesTheRowAnew) {
  for (Kind kind : {Kind::kLogicControls, Kind::kAedex, Kind::kEpson, Kind::kCd5220}) {
    SCOPED_TRACE(SerialCommandSet::NameOf(kind));
    Restart();
    Connect(kind);
    serialDisplay_.SetRow1("Fast");
    serialDisplay_.SetRow2("Rullande text");
    serialDisplay_.SetRow2Scrolling(true);
    serialDisplay_.WriteRows();
    TakeSent();
    VirtualDisplay display(kind);
    pump_.RunFor(150 * 3);
    const std::string tick3 = TakeSent();
    if (kind == Kind::kLogicControls) {
      EXPECT_EQ(tick3.substr(tick3.size() - 22), std::string("\x10\x14", 2) + PadCharacters("Rul"));
    } else if (kind == Kind::kAedex) {
      EXPECT_EQ(tick3.substr(tick3.size() - 24), Aedex('2', PadCharacters("Rul")));
    } else {
      EXPECT_EQ(tick3, "Rul");
    }
    display.Feed(device_.Written().substr(start_));
    EXPECT_EQ(display.Row(1), PadCharacters("Fast"));
    EXPECT_EQ(display.Row(2), PadCharacters("Rul"));
    // Past 20 characters the row moves left; after the text and its 19 blanks it starts again.
    pump_.RunFor(150 * 20);
    display.Feed(TakeSent());
    EXPECT_EQ(display.Row(2), PadCharacters("lande text"));
    pump_.RunFor(150 * 10);
    display.Feed(TakeSent());
    EXPECT_EQ(display.Row(2), PadCharacters("R"));
    EXPECT_EQ(display.Row(1), PadCharacters("Fast"));
  }
}

}  // namespace
}  // namespace kelvo
