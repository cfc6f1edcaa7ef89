#pragma once

#include <string>

namespace kelvo {

// An INI file read and written one value at a time, nothing cached between calls. File names,
// sections, keys and values are code page 1252 bytes; section and key names match without regard
// to case.
class ProfileStore {
 public:
  static constexpr size_t kMaxValueLength = 2047;  // longer values are read cut to this

  virtual ~ProfileStore() = default;

  // The value of key in section, or defaultValue when the file, the section or the key is missing.
  virtual std::string ReadString(const std::string& file, const std::string& section,
                                 const std::string& key, const std::string& defaultValue) = 0;

  // Sets key in section, making the section and the file as needed (not the directory). False
  // when the platform refuses the write.
  virtual bool WriteString(const std::string& file, const std::string& section,
                           const std::string& key, const std::string& value) = 0;
};

}  // namespace kelvo
