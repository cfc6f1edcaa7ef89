#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/FolderSecurity.h"

namespace kelvo {

// Files and folders whose security the test sets. A path the test has not set is found, owned by
// Administrators, and lets Users read and run only: what the installer makes.
class FakeFolderSecurity : public FolderSecurity {
 public:
  std::map<std::string, PathFacts> paths;
  std::vector<std::string> examined;  // every path asked about, in order

  static PathFacts Protected() {
    PathFacts facts;
    facts.found = true;
    facts.security.owner = kAdministratorsSid;
    facts.security.allowed = {{kAdministratorsSid, 0x001F01FF, false},
                              {kSystemSid, 0x001F01FF, false},
                              {kUsersSid, 0x001200A9, false}};
    return facts;
  }

  PathFacts Examine(const std::string& path) override {
    examined.push_back(path);
    const auto set = paths.find(path);
    return set == paths.end() ? Protected() : set->second;
  }
};

}  // namespace kelvo
