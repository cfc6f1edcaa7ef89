/*
 * Emulates a two-row customer display. Fed bytes run through a byte-at-a-time state machine for
 * the chosen command set (Epson, CD5220, Logic Controls or the Aedex line protocol). Along the way
 * they update the raw row bytes, the cursor, the scroll mode and the character table. Every text
 * run, recognised command and unknown sequence goes into a bounded log, which callers drain with
 * TakeLog and render with Describe. Rows stay raw bytes and are turned into UTF-8 only when read,
 * through per-table lookup tables built once. Counters track bytes fed, characters written,
 * commands and unknown sequences.
 */
#include "tools/virtual-display/VirtualDisplay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace kelvo {

namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kUnitSeparator = 0x1F;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kCancel = 0x18;
constexpr uint8_t kDataLinkEscape = 0x10;
constexpr uint8_t kDeviceControl1 = 0x11;
constexpr uint8_t kDeviceControl2 = 0x12;
constexpr uint8_t kDeviceControl3 = 0x13;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kBlank = 0x20;

struct Utf8Character {
  char bytes[3];
  uint8_t size;
};

// One to three UTF-8 bytes for a code unit. For example 0xE9 is below 0x800, so it gives
// 0xC0|(0xE9>>6) = C3 and 0x80|(0xE9&0x3F) = A9.
constexpr Utf8Character EncodeUtf8(char16_t c) {
  if (c < 0x80) return {{static_cast<char>(c), 0, 0}, 1};
  if (c < 0x800) {
    return {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}, 2};
  }
  return {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
           static_cast<char>(0x80 | (c & 0x3F))},
          3};
}

using DecodeTable = std::array<Utf8Character, 256>;

// Entries below 0x20 stay zero-initialised with size 0, so a control byte decodes to an empty
// string.
DecodeTable MakeDecodeTable(CharacterTable table) {
  DecodeTable decode{};
  for (int b = 0x20; b < 0x100; ++b) {
    decode[b] = EncodeUtf8(TableCharacter(table, static_cast<uint8_t>(b)));
  }
  return decode;
}

// Built on first use and indexed by the enum's value, so the order of this array must follow the
// order of CharacterTable's enumerators.
const DecodeTable& DecodeTableOf(CharacterTable table) {
  static const std::array<DecodeTable, 4> tables = {
      MakeDecodeTable(CharacterTable::k437), MakeDecodeTable(CharacterTable::k850),
      MakeDecodeTable(CharacterTable::k858), MakeDecodeTable(CharacterTable::k865)};
  return tables[static_cast<size_t>(table)];
}

// The table Epson's ESC t n selects; none for pages this display does not have.
std::optional<CharacterTable> EpsonTable(uint8_t page) {
  switch (page) {
    case 0:
      return CharacterTable::k437;
    case 2:
      return CharacterTable::k850;
    case 5:
      return CharacterTable::k865;
    case 19:
      return CharacterTable::k858;
    default:
      return std::nullopt;
  }
}

// Upper-case hex separated by blanks: the bytes 1B 99 give "1B 99", and an empty string gives "".
std::string HexBytes(const std::string& bytes) {
  std::string text;
  for (unsigned char b : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", b);
    if (!text.empty()) text += ' ';
    text += hex;
  }
  return text;
}

std::string Decoded(std::string_view bytes, CharacterTable table) {
  std::string text;
  for (unsigned char b : bytes) text += VirtualDisplay::DecodeCharacter(b, table);
  return text;
}

}  // namespace

// A Logic Controls display starts in vertical scroll mode, the same mode its US reset sets.
VirtualDisplay::VirtualDisplay(CommandSetKind commandSet, CharacterTable table)
    : commandSet_(commandSet), startTable_(table), table_(table) {
  ClearAndHome();
  if (commandSet_ == CommandSetKind::kLogicControls) mode_ = Mode::kVerticalScroll;
}

// Every byte is counted, including those inside commands and unknown sequences.
void VirtualDisplay::Feed(std::string_view bytes) {
  counters_.bytes += bytes.size();
  for (char c : bytes) Step(static_cast<uint8_t>(c));
}

// Aedex has its own state handling. As a result, kAttention, kFunction and kData are only ever
// reached there and are ignored below.
void VirtualDisplay::Step(uint8_t byte) {
  if (commandSet_ == CommandSetKind::kAedex) return StepAedex(byte);
  switch (state_) {
    case State::kIdle:
      return StepIdle(byte);
    case State::kEscape:
      return StepEscape(byte);
    case State::kUnitSeparator:
      return StepUnitSeparator(byte);
    case State::kParameters:
      // Parameter bytes are appended to command_, so FinishParameters can read them at fixed
      // positions.
      command_.push_back(static_cast<char>(byte));
      if (--parametersLeft_ == 0) FinishParameters();
      return;
    case State::kAttention:
    case State::kFunction:
    case State::kData:
      return;
  }
}

void VirtualDisplay::StepIdle(uint8_t byte) {
  // Any byte from 0x20 up is a character, never a command, including 0x7F and everything above it.
  if (byte >= kBlank) return WriteCharacter(byte);
  command_.assign(1, static_cast<char>(byte));
  if (commandSet_ == CommandSetKind::kLogicControls) {
    switch (byte) {
      case kUnitSeparator:
        Reset(Mode::kVerticalScroll);
        return Command(LogEntry::Kind::kInitialize);
      case kDeviceControl1:
        EnterMode(Mode::kOverwrite);
        return Command(LogEntry::Kind::kOverwriteMode);
      case kDeviceControl2:
        EnterMode(Mode::kVerticalScroll);
        return Command(LogEntry::Kind::kVerticalScrollMode);
      case kDataLinkEscape:
        return AwaitParameters(1);
      default:
        return Unknown();
    }
  }
  switch (byte) {
    case kEscape:
      state_ = State::kEscape;
      return;
    case kUnitSeparator:
      // US starts a sequence only for Epson; for the other sets handled here it falls through to
      // Unknown.
      if (commandSet_ != CommandSetKind::kEpson) break;
      state_ = State::kUnitSeparator;
      return;
    case kFormFeed:
      ClearAndHome();
      return Command(LogEntry::Kind::kClearDisplay);
    case kCancel:
      // CAN blanks only the cursor's row and puts the cursor at the start of that same row.
      rows_[cursorRow_].fill(kBlank);
      cursorColumn_ = 0;
      return Command(LogEntry::Kind::kClearRow);
    default:
      break;
  }
  Unknown();
}

void VirtualDisplay::StepEscape(uint8_t byte) {
  // The state returns to idle first, so the byte after ESC always completes or rejects the
  // sequence. For example ESC A is logged as a single unknown entry "1B 41".
  state_ = State::kIdle;
  command_.push_back(static_cast<char>(byte));
  if (byte == '@') {
    Reset(Mode::kOverwrite);
    return Command(LogEntry::Kind::kInitialize);
  }
  // ESC t takes one page byte; ESC l (CD5220 only) takes a column byte and a row byte.
  if (commandSet_ == CommandSetKind::kEpson && byte == 't') return AwaitParameters(1);
  if (commandSet_ == CommandSetKind::kCd5220) {
    switch (byte) {
      case kDeviceControl1:
        EnterMode(Mode::kOverwrite);
        return Command(LogEntry::Kind::kOverwriteMode);
      case kDeviceControl3:
        // Set directly rather than through EnterMode, because the wrap that EnterMode does applies
        // only when leaving horizontal scroll.
        mode_ = Mode::kHorizontalScroll;
        return Command(LogEntry::Kind::kScrollMode);
      case 'l':
        return AwaitParameters(2);
      default:
        break;
    }
  }
  Unknown();
}

void VirtualDisplay::StepUnitSeparator(uint8_t byte) {
  state_ = State::kIdle;
  command_.push_back(static_cast<char>(byte));
  // US $ takes a column byte and a row byte; US 0x03 selects horizontal scroll.
  if (byte == '$') return AwaitParameters(2);
  if (byte == 0x03) {
    mode_ = Mode::kHorizontalScroll;
    return Command(LogEntry::Kind::kScrollMode);
  }
  Unknown();
}

void VirtualDisplay::AwaitParameters(size_t count) {
  state_ = State::kParameters;
  parametersLeft_ = count;
}

void VirtualDisplay::FinishParameters() {
  state_ = State::kIdle;
  const auto at = [this](size_t i) { return static_cast<uint8_t>(command_[i]); };
  // command_[0] is DLE for Logic Controls, otherwise command_[1] tells ESC t from a cursor
  // command. For DLE, position 25 gives column 25%20+1 = 6 and row 25/20+1 = 2, and any position
  // from 40 up is ignored.
  if (at(0) == kDataLinkEscape) {
    const int digit = at(1);
    if (digit >= kRows * kColumns) return Command(LogEntry::Kind::kCursorIgnored);
    MoveCursor(digit % kColumns + 1, digit / kColumns + 1);
    return Command(LogEntry::Kind::kCursor);
  }
  if (at(1) == 't') {
    const std::optional<CharacterTable> table = EpsonTable(at(2));
    // An unsupported page leaves the table unchanged and logs the three bytes as unknown.
    if (!table) return Unknown();
    table_ = *table;
    return Command(LogEntry::Kind::kSelectTable);
  }
  // US $ c r or ESC l x y.
  const int column = at(2);
  // Both are 1-based. ESC l 21 1 lies outside the display, so the cursor stays where it is and the
  // command is logged as ignored.
  const int row = at(3);
  const bool inside = column >= 1 && column <= kColumns && row >= 1 && row <= kRows;
  if (inside) MoveCursor(column, row);
  Command(inside ? LogEntry::Kind::kCursor : LogEntry::Kind::kCursorIgnored);
}

// An Aedex line is "!#", one function byte, the data, then CR. Any byte outside that frame is
// logged as unknown on its own.
void VirtualDisplay::StepAedex(uint8_t byte) {
  switch (state_) {
    case State::kAttention:
      if (byte == '#') {
        command_.push_back('#');
        state_ = State::kFunction;
        return;
      }
      // A lone "!" was passed on; this byte may begin the attention code itself.
      state_ = State::kIdle;
      // Falling through to the code below lets this byte be judged as a fresh start. In "!!#1",
      // the second "!" begins the command.
      Unknown();
      break;
    case State::kFunction:
      command_.push_back(static_cast<char>(byte));
      // dataAttention_ records whether the previous data byte was "!", so that a following "#"
      // marks the start of a new command.
      dataAttention_ = false;
      state_ = State::kData;
      return;
    case State::kData:
      if (byte == kCarriageReturn) {
        command_.push_back(static_cast<char>(byte));
        return FinishLine();
      }
      if (byte == '#' && dataAttention_) {
        // The attention code inside a line: the line is dropped (logged with the "!" that
        // began the next command), and a new command begins.
        Unknown();
        command_ = "!#";
        dataAttention_ = false;
        state_ = State::kFunction;
        return;
      }
      dataAttention_ = byte == '!';
      // Data beyond kMaxLineData bytes is dropped, but the line still ends at its CR. The 3 counts
      // the "!#" and function bytes already in command_.
      if (command_.size() < 3 + kMaxLineData) command_.push_back(static_cast<char>(byte));
      return;
    default:
      break;
  }
  command_.assign(1, static_cast<char>(byte));
  if (byte == '!') {
    state_ = State::kAttention;
    return;
  }
  Unknown();
}

// data leaves out the three leading bytes and the trailing CR. For "!#1Hi\r" (6 bytes), substr(3,
// 2) gives "Hi".
void VirtualDisplay::FinishLine() {
  state_ = State::kIdle;
  const char function = command_[2];
  const std::string data = command_.substr(3, command_.size() - 4);
  // row is 0-based here. The row is blanked first, so shorter text clears what was left from
  // before, and only the bytes shown are counted as characters.
  const auto put = [this](int row, std::string_view text) {
    auto& r = rows_[static_cast<size_t>(row)];
    r.fill(kBlank);
    const size_t n = std::min<size_t>(text.size(), kColumns);
    // A control byte among the data shows as a blank.
    for (size_t i = 0; i < n; ++i) r[i] = std::max(static_cast<uint8_t>(text[i]), kBlank);
    counters_.characters += n;
  };
  // '1' and '2' fill rows 0 and 1. '9' splits the data: 25 bytes put 20 on the first row and 5 on
  // the second.
  if (function == '1' || function == '2') {
    put(function - '1', data);
  } else if (function == '9') {
    put(0, std::string_view(data).substr(0, std::min<size_t>(data.size(), kColumns)));
    put(1, data.size() > kColumns ? std::string_view(data).substr(kColumns) : "");
  } else {
    // With an unknown function, no row changes and the whole line is logged as unknown.
    return Unknown();
  }
  Command(LogEntry::Kind::kLine);
}

// The start table is restored as well, so a table chosen with ESC t is undone by ESC @ or by US.
void VirtualDisplay::Reset(Mode mode) {
  ClearAndHome();
  mode_ = mode;
  table_ = startTable_;
}

void VirtualDisplay::EnterMode(Mode mode) {
  mode_ = mode;
  if (mode_ != Mode::kHorizontalScroll && cursorColumn_ >= kColumns) {
    // Left past the row by horizontal scroll mode: on to the start of the next row, as from
    // column 20 in overwrite mode.
    cursorColumn_ = 0;
    // With two rows, 1 - row switches between rows 0 and 1.
    cursorRow_ = 1 - cursorRow_;
  }
}

void VirtualDisplay::MoveCursor(int column, int row) {
  cursorColumn_ = column - 1;
  cursorRow_ = row - 1;
}

void VirtualDisplay::WriteCharacter(uint8_t byte) {
  ++counters_.characters;
  // In vertical scroll mode every character goes to the bottom row, whatever the cursor row.
  if (mode_ == Mode::kVerticalScroll) cursorRow_ = 1;
  auto& row = rows_[cursorRow_];
  if (mode_ == Mode::kHorizontalScroll) {
    // The row fills up to column 20. After that each new byte shifts the row one place left and
    // lands at the right end, while cursorColumn_ stays at kColumns.
    if (cursorColumn_ < kColumns) {
      row[cursorColumn_++] = byte;
    } else {
      std::memmove(row.data(), row.data() + 1, kColumns - 1);
      row[kColumns - 1] = byte;
    }
  } else {
    row[cursorColumn_] = byte;
    // In overwrite mode, column 20 wraps to the start of the other row, so text running past row 2
    // continues on row 1.
    if (++cursorColumn_ == kColumns) {
      cursorColumn_ = 0;
      cursorRow_ = 1 - cursorRow_;
    }
  }

  // Consecutive characters join one text entry of up to kMaxTextPerEntry bytes; any command in
  // between starts a new entry.
  if (!log_.empty() && log_.back().kind == LogEntry::Kind::kText &&
      log_.back().bytes.size() < kMaxTextPerEntry) {
    log_.back().bytes.push_back(static_cast<char>(byte));
  } else {
    AddEntry(LogEntry::Kind::kText, std::string(1, static_cast<char>(byte)));
  }
}

void VirtualDisplay::ClearAndHome() {
  for (auto& row : rows_) row.fill(kBlank);
  cursorRow_ = 0;
  cursorColumn_ = 0;
}

void VirtualDisplay::Command(LogEntry::Kind kind) { AddEntry(kind, std::move(command_)); }

void VirtualDisplay::Unknown() { AddEntry(LogEntry::Kind::kUnknown, std::move(command_)); }

// Text entries count toward neither counter. Past kLogCapacity the oldest entry is dropped, so
// entries not taken in time are lost.
void VirtualDisplay::AddEntry(LogEntry::Kind kind, std::string bytes) {
  if (kind == LogEntry::Kind::kUnknown) {
    ++counters_.unknown;
  } else if (kind != LogEntry::Kind::kText) {
    ++counters_.commands;
  }
  log_.push_back(LogEntry{kind, std::move(bytes)});
  if (log_.size() > kLogCapacity) log_.pop_front();
}

std::string VirtualDisplay::RawRow(int row) const {
  // at() throws std::out_of_range for any row outside 1 to kRows.
  const auto& r = rows_.at(static_cast<size_t>(row - 1));
  return std::string(r.begin(), r.end());
}

// Rows are decoded with the current table, so a later ESC t changes how characters written earlier
// are shown.
std::string VirtualDisplay::Row(int row) const { return Decoded(RawRow(row), table_); }

std::vector<VirtualDisplay::LogEntry> VirtualDisplay::TakeLog() {
  std::vector<LogEntry> entries(std::make_move_iterator(log_.begin()),
                                std::make_move_iterator(log_.end()));
  log_.clear();
  return entries;
}

std::string_view VirtualDisplay::DecodeCharacter(uint8_t byte, CharacterTable table) {
  const Utf8Character& c = DecodeTableOf(table)[byte];
  return std::string_view(c.bytes, c.size);
}

// The kind says what happened, and the stored bytes tell which variant of the command it was, such
// as ESC l against US $.
std::string VirtualDisplay::Describe(const LogEntry& entry, CharacterTable table) {
  const std::string& b = entry.bytes;
  const auto at = [&b](size_t i) { return static_cast<int>(static_cast<uint8_t>(b[i])); };
  switch (entry.kind) {
    case LogEntry::Kind::kInitialize:
      // A lone US byte is the Logic Controls reset; ESC @ serves the other sets.
      return b == "\x1F" ? "US  reset: clear, cursor home, vertical scroll mode"
                         : "ESC @  initialise: clear, cursor home, overwrite mode";
    case LogEntry::Kind::kClearDisplay:
      return "FF  clear display, cursor home";
    case LogEntry::Kind::kCursor:
    case LogEntry::Kind::kCursorIgnored: {
      std::string text;
      int column = 0;
      int row = 0;
      if (at(0) == kDataLinkEscape) {
        text = "DLE " + std::to_string(at(1));
        column = at(1) % kColumns + 1;
        row = at(1) / kColumns + 1;
      } else {
        column = at(2);
        row = at(3);
        text = std::string(at(0) == kEscape ? "ESC l " : "US $ ") + std::to_string(column) + " " +
               std::to_string(row);
      }
      return entry.kind == LogEntry::Kind::kCursor
                 ? text + "  cursor to column " + std::to_string(column) + ", row " +
                       std::to_string(row)
                 : text + "  cursor outside the display, ignored";
    }
    case LogEntry::Kind::kScrollMode:
      // ESC DC3 comes from CD5220, and US 0x03 from Epson.
      return at(0) == kEscape ? "ESC DC3  horizontal scroll mode"
                              : "US MD3  horizontal scroll mode";
    case LogEntry::Kind::kOverwriteMode:
      return at(0) == kEscape ? "ESC DC1  overwrite mode" : "DC1  normal display (overwrite) mode";
    case LogEntry::Kind::kVerticalScrollMode:
      return "DC2  vertical scroll mode";
    case LogEntry::Kind::kClearRow:
      return "CAN  clear the cursor's row";
    case LogEntry::Kind::kSelectTable:
      // kSelectTable entries are made only after EpsonTable accepted the page, so the optional
      // holds a value here.
      return "ESC t " + std::to_string(at(2)) + "  character table: code page " +
             std::to_string(CodePageOf(*EpsonTable(static_cast<uint8_t>(at(2)))));
    case LogEntry::Kind::kLine: {
      const char function = b[2];
      // For example "!#2Total\r" is described as: !#2  row 2: "Total".
      const std::string what = function == '9' ? "both rows" : std::string("row ") + function;
      return "!#" + std::string(1, function) + "  " + what + ": \"" +
             Decoded(std::string_view(b).substr(3, b.size() - 4), table) + "\"";
    }
    case LogEntry::Kind::kText:
      return "text \"" + Decoded(b, table) + "\"";
    case LogEntry::Kind::kUnknown:
      break;
  }
  // Unknown entries, and any kind not matched above, are shown as a hex dump of their bytes.
  return "unknown " + HexBytes(b);
}

}  // namespace kelvo
