// The portable profile store reading an arbitrary file: the input is written to a file, and the
// configuration's own keys and the first keys the file names are read. Then the value after the
// file's last "=" is written at the last of those keys: it must read back, and every other key as
// before.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/IniFileProfileStore.h"

namespace kelvo {
namespace {

// Keys taken from the file, at most this many.
constexpr size_t kMaxKeys = 4;
const std::string kDefault = "\x01no value";

struct Place {
  std::string section, key;
};

struct Names {
  // The configuration's own keys, then the file's first keys with their sections.
  std::vector<Place> places{
      {"LCD", "ID"}, {"LCD", "Div_FastC1"}, {"LCD", "Div_FastC2"}, {"CASHDRAWER", "ID"}};
  std::string value;  // after the last "=" of the file, to its line's end
};

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

Names NamesIn(std::string_view file) {
  Names names;
  std::string section;
  size_t keys = 0;
  for (size_t start = 0; start < file.size();) {
    size_t end = file.find('\n', start);
    if (end == std::string_view::npos) end = file.size();
    std::string_view line = file.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    const std::string_view trimmed = Trim(line);
    const size_t close = trimmed.find(']');
    const size_t equals = line.find('=');
    if (!trimmed.empty() && trimmed.front() == '[' && close != std::string_view::npos) {
      section = Trim(trimmed.substr(1, close - 1));
    } else if (equals != std::string_view::npos) {
      if (keys++ < kMaxKeys) {
        names.places.push_back({section, std::string(Trim(line.substr(0, equals)))});
      }
      names.value = Trim(line.substr(equals + 1));
    }
  }
  return names;
}

bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Whether the format can carry a name or value unchanged: one line, no blanks at its ends (they
// are not part of what is read), and for a value no surrounding quotes (which are taken off).
bool OneLine(const std::string& text) {
  return text.find_first_of("\r\n") == std::string::npos && Trim(text) == text;
}
bool Carried(const std::string& section, const std::string& key, const std::string& value) {
  const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
  return OneLine(section) && section.find(']') == std::string::npos && OneLine(key) &&
         key.find('=') == std::string::npos && (key.empty() || key.front() != '[') &&
         OneLine(value) && !quoted && value.size() <= ProfileStore::kMaxValueLength;
}

const std::string& FileName() {
  static const std::string name = [] {
    // In memory where the system has such a directory: every run writes and renames the file,
    // and on a disk its journal would set the pace.
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string dir = (base / "kelvo-fuzz-ini-XXXXXX").string();
    KELVO_FUZZ_CHECK(mkdtemp(dir.data()) != nullptr, "no temporary directory");
    static const std::filesystem::path made = dir;
    std::atexit([] { std::filesystem::remove_all(made); });
    return (made / "KELVOVFD.INI").string();
  }();
  return name;
}

void Run(std::string_view input) {
  const std::string& file = FileName();
  std::ofstream(file, std::ios::binary | std::ios::trunc) << input;
  IniFileProfileStore store;
  const Names names = NamesIn(input);

  std::vector<std::string> before;
  for (const Place& place : names.places) {
    const std::string value = store.ReadString(file, place.section, place.key, kDefault);
    KELVO_FUZZ_CHECK(value == kDefault || value.size() <= ProfileStore::kMaxValueLength,
                     "a value longer than the longest");
    KELVO_FUZZ_CHECK(value.find('\n') == std::string::npos, "a value over two lines");
    before.push_back(value);
  }

  // One value written where the file's last key (or the configuration's last) is; everything else
  // reads as before.
  const Place& written = names.places.back();
  KELVO_FUZZ_CHECK(store.WriteString(file, written.section, written.key, names.value),
                   "a write was refused");
  if (Carried(written.section, written.key, names.value)) {
    KELVO_FUZZ_CHECK(store.ReadString(file, written.section, written.key, kDefault) == names.value,
                     "the value written does not read back");
  }
  // A key that begins with "[" could make a section line of what is written.
  if (!written.key.empty() && written.key.front() == '[') return;
  for (size_t i = 0; i < names.places.size(); ++i) {
    const Place& place = names.places[i];
    if (SameName(place.section, written.section) && SameName(place.key, written.key)) continue;
    KELVO_FUZZ_CHECK(store.ReadString(file, place.section, place.key, kDefault) == before[i],
                     "a write changed another value");
  }
}

}  // namespace
}  // namespace kelvo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvo::Run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
