// VirtualDisplay on arbitrary bytes: fed at once and fed one byte at a time (the log taken after
// each), which must come to the same display, and a log that accounts for every byte received.
//
// Input: the first byte picks the command set (its value modulo 4: Epson, CD5220, Logic Controls,
// AEDEX) and the starting table (its value / 4 modulo 4); the rest is what the display receives.
// AEDEX keeps at most VirtualDisplay::kMaxLineData bytes of a line's data, so its log need not
// hold every byte, and its rows are filled by line commands rather than text entries.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/fuzz/FuzzCheck.h"
#include "tools/virtual-display/VirtualDisplay.h"

namespace kelvo {
namespace {

using Kind = VirtualDisplay::LogEntry::Kind;

size_t Utf8Characters(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

void CheckState(const VirtualDisplay& display) {
  KELVO_FUZZ_CHECK(display.CursorRow() >= 1 && display.CursorRow() <= VirtualDisplay::kRows,
                   "cursor row outside the display");
  const int lastColumn = display.CurrentMode() == VirtualDisplay::Mode::kHorizontalScroll
                             ? VirtualDisplay::kColumns + 1
                             : VirtualDisplay::kColumns;
  KELVO_FUZZ_CHECK(display.CursorColumn() >= 1 && display.CursorColumn() <= lastColumn,
                   "cursor column outside the row");
  KELVO_FUZZ_CHECK(display.Log().size() <= VirtualDisplay::kLogCapacity, "log over its capacity");
  for (int row = 1; row <= VirtualDisplay::kRows; ++row) {
    KELVO_FUZZ_CHECK(display.RawRow(row).size() == VirtualDisplay::kColumns, "raw row width");
    KELVO_FUZZ_CHECK(Utf8Characters(display.Row(row)) == VirtualDisplay::kColumns, "row width");
  }
}

void Run(std::string_view input) {
  if (input.empty()) return;
  const auto choice = static_cast<uint8_t>(input.front());
  const std::string_view bytes = input.substr(1);
  const auto kind = static_cast<CommandSetKind>(choice % 4);
  const CharacterTable table = kCharacterTables[(choice / 4) % 4];
  VirtualDisplay whole(kind, table);
  whole.Feed(bytes);
  CheckState(whole);
  for (const VirtualDisplay::LogEntry& entry : whole.Log()) {
    KELVO_FUZZ_CHECK(
        entry.kind != Kind::kText || entry.bytes.size() <= VirtualDisplay::kMaxTextPerEntry,
        "text entry over its size");
    KELVO_FUZZ_CHECK(!VirtualDisplay::Describe(entry, whole.Table()).empty(),
                     "an entry without a description");
  }

  VirtualDisplay split(kind, table);
  std::string logged;
  VirtualDisplay::Counters counted;
  for (size_t i = 0; i < bytes.size(); ++i) {
    split.Feed(bytes.substr(i, 1));
    for (const VirtualDisplay::LogEntry& entry : split.TakeLog()) {
      logged += entry.bytes;
      if (entry.kind == Kind::kText) {
        counted.characters += entry.bytes.size();
      } else if (entry.kind == Kind::kUnknown) {
        ++counted.unknown;
      } else {
        ++counted.commands;
      }
    }
  }
  CheckState(split);

  // Bytes may arrive split anywhere.
  for (int row = 1; row <= VirtualDisplay::kRows; ++row) {
    KELVO_FUZZ_CHECK(split.RawRow(row) == whole.RawRow(row), "rows depend on how bytes arrive");
  }
  KELVO_FUZZ_CHECK(
      split.CursorRow() == whole.CursorRow() && split.CursorColumn() == whole.CursorColumn() &&
          split.CurrentMode() == whole.CurrentMode() && split.InCommand() == whole.InCommand(),
      "cursor or mode depend on how bytes arrive");
  const VirtualDisplay::Counters& a = whole.Counts();
  const VirtualDisplay::Counters& b = split.Counts();
  KELVO_FUZZ_CHECK(a.bytes == bytes.size() && b.bytes == bytes.size(), "bytes not counted");
  KELVO_FUZZ_CHECK(
      a.characters == b.characters && a.commands == b.commands && a.unknown == b.unknown,
      "counters depend on how bytes arrive");

  KELVO_FUZZ_CHECK(split.Table() == whole.Table(), "the table depends on how bytes arrive");
  if (kind == CommandSetKind::kAedex) return;
  // Every byte is in exactly one entry, but for a command still waiting for the rest.
  KELVO_FUZZ_CHECK(bytes.starts_with(logged), "the log holds bytes that were not received");
  const size_t pending = bytes.size() - logged.size();
  KELVO_FUZZ_CHECK(split.InCommand() ? pending >= 1 && pending <= 3 : pending == 0,
                   "bytes missing from the log");
  KELVO_FUZZ_CHECK(counted.characters == b.characters && counted.commands == b.commands &&
                       counted.unknown == b.unknown,
                   "counters disagree with the log");
}

}  // namespace
}  // namespace kelvo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvo::Run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
