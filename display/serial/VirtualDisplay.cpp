#include "display/serial/VirtualDisplay.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace kelvo {

namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kUnitSeparator = 0x1F;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kCancel = 0x18;
constexpr uint8_t kBlank = 0x20;

// Code page 437 from 0x80 to 0xFF. Below that it is ASCII, with the house symbol at 0x7F.
constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

struct Utf8Character {
  char bytes[3];
  uint8_t size;
};

constexpr Utf8Character EncodeUtf8(char16_t c) {
  if (c < 0x80) return {{static_cast<char>(c), 0, 0}, 1};
  if (c < 0x800) {
    return {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}, 2};
  }
  return {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
           static_cast<char>(0x80 | (c & 0x3F))},
          3};
}

constexpr std::array<Utf8Character, 256> MakeDecodeTable() {
  std::array<Utf8Character, 256> table{};
  for (int b = 0; b < 0x7F; ++b) table[b] = EncodeUtf8(static_cast<char16_t>(b));
  table[0x7F] = EncodeUtf8(0x2302);
  for (int b = 0x80; b < 0x100; ++b) table[b] = EncodeUtf8(kUpperHalf[b - 0x80]);
  return table;
}

constexpr std::array<Utf8Character, 256> kDecodeTable = MakeDecodeTable();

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

}  // namespace

VirtualDisplay::VirtualDisplay() { ClearAndHome(); }

void VirtualDisplay::Feed(std::string_view bytes) {
  counters_.bytes += bytes.size();
  for (char c : bytes) Step(static_cast<uint8_t>(c));
}

void VirtualDisplay::Step(uint8_t byte) {
  switch (state_) {
    case State::kIdle:
      if (byte >= kBlank) {
        WriteCharacter(byte);
      } else if (byte == kEscape) {
        state_ = State::kEscape;
      } else if (byte == kUnitSeparator) {
        state_ = State::kUnitSeparator;
      } else if (byte == kFormFeed) {
        ClearAndHome();
        AddEntry(LogEntry::Kind::kClearDisplay, "\x0C");
      } else if (byte == kCancel) {
        rows_[cursorRow_].fill(kBlank);
        cursorColumn_ = 0;
        AddEntry(LogEntry::Kind::kClearRow, "\x18");
      } else {
        AddEntry(LogEntry::Kind::kUnknown, std::string(1, static_cast<char>(byte)));
      }
      return;
    case State::kEscape:
      state_ = State::kIdle;
      if (byte == '@') {
        ClearAndHome();
        mode_ = Mode::kOverwrite;
        AddEntry(LogEntry::Kind::kInitialize, "\x1B@");
      } else {
        AddEntry(LogEntry::Kind::kUnknown,
                 std::string{static_cast<char>(kEscape), static_cast<char>(byte)});
      }
      return;
    case State::kUnitSeparator:
      if (byte == '$') {
        state_ = State::kCursorColumn;
        return;
      }
      state_ = State::kIdle;
      if (byte == 0x03) {
        mode_ = Mode::kHorizontalScroll;
        AddEntry(LogEntry::Kind::kScrollMode, "\x1F\x03");
      } else {
        AddEntry(LogEntry::Kind::kUnknown,
                 std::string{static_cast<char>(kUnitSeparator), static_cast<char>(byte)});
      }
      return;
    case State::kCursorColumn:
      cursorColumnByte_ = byte;
      state_ = State::kCursorRow;
      return;
    case State::kCursorRow: {
      state_ = State::kIdle;
      const bool inside =
          cursorColumnByte_ >= 1 && cursorColumnByte_ <= kColumns && byte >= 1 && byte <= kRows;
      if (inside) {
        cursorColumn_ = cursorColumnByte_ - 1;
        cursorRow_ = byte - 1;
      }
      AddEntry(inside ? LogEntry::Kind::kCursor : LogEntry::Kind::kCursorIgnored,
               std::string{static_cast<char>(kUnitSeparator), '$',
                           static_cast<char>(cursorColumnByte_), static_cast<char>(byte)});
      return;
    }
  }
}

void VirtualDisplay::WriteCharacter(uint8_t byte) {
  ++counters_.characters;
  auto& row = rows_[cursorRow_];
  if (mode_ == Mode::kOverwrite) {
    row[cursorColumn_] = byte;
    if (++cursorColumn_ == kColumns) {
      cursorColumn_ = 0;
      cursorRow_ = 1 - cursorRow_;
    }
  } else if (cursorColumn_ < kColumns) {
    row[cursorColumn_++] = byte;
  } else {
    std::memmove(row.data(), row.data() + 1, kColumns - 1);
    row[kColumns - 1] = byte;
  }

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
  const auto& r = rows_.at(static_cast<size_t>(row - 1));
  return std::string(r.begin(), r.end());
}

std::string VirtualDisplay::Row(int row) const {
  std::string text;
  for (uint8_t b : rows_.at(static_cast<size_t>(row - 1))) text += DecodeCharacter(b);
  return text;
}

std::vector<VirtualDisplay::LogEntry> VirtualDisplay::TakeLog() {
  std::vector<LogEntry> entries(std::make_move_iterator(log_.begin()),
                                std::make_move_iterator(log_.end()));
  log_.clear();
  return entries;
}

std::string_view VirtualDisplay::DecodeCharacter(uint8_t byte) {
  const Utf8Character& c = kDecodeTable[byte];
  return std::string_view(c.bytes, c.size);
}

std::string VirtualDisplay::Describe(const LogEntry& entry) {
  switch (entry.kind) {
    case LogEntry::Kind::kInitialize:
      return "ESC @  initialise: clear, cursor home, overwrite mode";
    case LogEntry::Kind::kClearDisplay:
      return "FF  clear display, cursor home";
    case LogEntry::Kind::kCursor:
    case LogEntry::Kind::kCursorIgnored: {
      const int column = static_cast<uint8_t>(entry.bytes[2]);
      const int row = static_cast<uint8_t>(entry.bytes[3]);
      std::string text = "US $ " + std::to_string(column) + " " + std::to_string(row);
      return entry.kind == LogEntry::Kind::kCursor
                 ? text + "  cursor to column " + std::to_string(column) + ", row " +
                       std::to_string(row)
                 : text + "  cursor outside the display, ignored";
    }
    case LogEntry::Kind::kScrollMode:
      return "US MD3  horizontal scroll mode";
    case LogEntry::Kind::kClearRow:
      return "CAN  clear the cursor's row";
    case LogEntry::Kind::kText: {
      std::string text = "text \"";
      for (unsigned char b : entry.bytes) text += DecodeCharacter(b);
      return text + "\"";
    }
    case LogEntry::Kind::kUnknown:
      break;
  }
  return "unknown " + HexBytes(entry.bytes);
}

}  // namespace kelvo
