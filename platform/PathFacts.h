#pragma once

#include <cstdint>
#include <string>

#include "platform/SecurityFacts.h"

namespace kelvo {

// What a file or folder is, as far as deciding whether to trust it goes.
struct PathFacts {
  bool found = false;  // it exists and could be looked at
  // Why it could not be looked at: the system's error code and its description ("Error 5: Access
  // is denied."); 0 and empty when it was looked at, or when it does not exist (found false).
  uint32_t error = 0;
  std::string errorText;
  bool directory = false;
  // A reparse point: a junction, a symbolic link or a mount point, which leads somewhere else.
  bool link = false;
  uint32_t names = 1;  // how many names (hard links) the file has
  SecurityFacts security;
};

}  // namespace kelvo
