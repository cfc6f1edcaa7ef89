#pragma once

#include "platform/ProfileStore.h"

namespace kelvo {

// The platform's private-profile functions, byte for byte in the ANSI code page. A bare file name
// is looked for in the Windows directory.
class Win32ProfileStore : public ProfileStore {
 public:
  std::string ReadString(const std::string& file, const std::string& section,
                         const std::string& key, const std::string& defaultValue) override;
  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override;
};

}  // namespace kelvo
