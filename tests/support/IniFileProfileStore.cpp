#include "tests/support/IniFileProfileStore.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace kelvo {

namespace {

std::string Trim(const std::string& text) {
  const char* blanks = " \t";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
         });
}

std::optional<std::vector<std::string>> ReadLines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The section name of a "[Name]" line.
std::optional<std::string> SectionOf(const std::string& line) {
  std::string trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
  size_t close = trimmed.find(']');
  if (close == std::string::npos) return std::nullopt;
  return Trim(trimmed.substr(1, close - 1));
}

// The key of a "Key=Value" line.
std::optional<std::string> KeyOf(const std::string& line) {
  size_t equals = line.find('=');
  if (equals == std::string::npos) return std::nullopt;
  return Trim(line.substr(0, equals));
}

}  // namespace

std::string IniFileProfileStore::ReadString(const std::string& file, const std::string& section,
                                            const std::string& key,
                                            const std::string& defaultValue) {
  std::optional<std::vector<std::string>> lines = ReadLines(file);
  if (!lines) return defaultValue;
  bool inSection = false;
  for (const std::string& line : *lines) {
    if (std::optional<std::string> name = SectionOf(line)) {
      inSection = SameName(*name, section);
      continue;
    }
    std::optional<std::string> name = KeyOf(line);
    if (!inSection || !name || !SameName(*name, key)) continue;
    std::string value = Trim(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
    return value;
  }
  return defaultValue;
}

bool IniFileProfileStore::WriteString(const std::string& file, const std::string& section,
                                      const std::string& key, const std::string& value) {
  std::vector<std::string> lines = ReadLines(file).value_or(std::vector<std::string>{});
  const std::string entry = key + "=" + value;

  // Where the section starts and where its last non-blank line is.
  std::optional<size_t> sectionLine;
  size_t lastOfSection = 0;
  bool written = false;
  for (size_t i = 0; i < lines.size() && !written; ++i) {
    if (std::optional<std::string> name = SectionOf(lines[i])) {
      if (sectionLine) break;
      if (SameName(*name, section)) sectionLine = lastOfSection = i;
      continue;
    }
    if (!sectionLine) continue;
    if (!Trim(lines[i]).empty()) lastOfSection = i;
    std::optional<std::string> name = KeyOf(lines[i]);
    if (name && SameName(*name, key)) {
      lines[i] = *name + "=" + value;  // the key keeps the spelling the file has
      written = true;
    }
  }
  if (!written) {
    if (sectionLine) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastOfSection) + 1, entry);
    } else {
      lines.push_back("[" + section + "]");
      lines.push_back(entry);
    }
  }

  const std::string temporary = file + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& line : lines) out << line << "\r\n";
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), file.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace kelvo
