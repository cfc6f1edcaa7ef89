#pragma once

#include "platform/ProfileStore.h"

namespace kelvo {

// INI files in plain C++ for platforms without private-profile functions. Keeps the Windows
// format: "[Section]" lines, then "Key=Value" lines, CR LF line ends; blanks around names and
// values are ignored and a value in matching double quotes loses them, as on Windows. A write
// replaces the file as a whole (written beside it, then renamed over it), so an interrupted save
// never leaves half a file.
class IniFileProfileStore : public ProfileStore {
 public:
  std::string ReadString(const std::string& file, const std::string& section,
                         const std::string& key, const std::string& defaultValue) override;
  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override;
};

}  // namespace kelvo
