#pragma once

#include <string>

#include "platform/PathFacts.h"

namespace kelvo {

// Who owns a file or folder and who may change it, read from the system. The path is in the
// system's ANSI code page, as the program's folder and the paths handed to the service manager
// are; it is followed through links, as the system follows it when it opens the path.
class FolderSecurity {
 public:
  virtual ~FolderSecurity() = default;

  // The path's owner and access list, and whether it is a folder. found is false with error 0 for
  // a path that does not exist; any other failure to read gives its error.
  virtual PathFacts Examine(const std::string& path) = 0;
};

}  // namespace kelvo
