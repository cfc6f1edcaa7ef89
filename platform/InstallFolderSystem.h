#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/PathFacts.h"

namespace kelvo {

// The file system as the installer's folder helper uses it to make or take the program folder
// (tools/install-folder). Paths are full paths in code page 1252; results are 0 or the system's
// error code. Rights are security descriptors in SDDL (owner and access list).
class InstallFolderSystem {
 public:
  // A file or folder inside a folder: its path and what it is.
  struct Entry {
    std::string path;
    PathFacts facts;
  };

  virtual ~InstallFolderSystem() = default;

  // The account that runs the helper (an administrator's, since the installer asks for those
  // rights), as a SID text.
  virtual std::string InstallingAccount() = 0;
  // What the folder path is, not following a link at its end, and keeps it open until the object
  // goes, so that nobody can rename or remove it in the meantime.
  virtual PathFacts Hold(const std::string& path) = 0;
  // Everything the folder holds, at every depth, each folder before what it holds; links are
  // entries of their own and not followed. error is set when the folder could not be listed.
  virtual std::vector<Entry> Entries(const std::string& folder, uint32_t& error) = 0;
  // Makes the folder with rights, which it has from its first moment on; fails when it exists.
  virtual uint32_t CreateFolder(const std::string& path, const std::string& rights) = 0;
  // Gives an existing folder the owner and the protected access list of rights; what it holds
  // takes the inherited entries of the new list.
  virtual uint32_t SetRights(const std::string& path, const std::string& rights) = 0;
  // Makes owner the owner of a file or folder and removes its own entries from its access list,
  // so that only what its folder hands on is left.
  virtual uint32_t ResetRights(const std::string& path, const std::string& owner) = 0;
  // Removes an empty folder (one that CreateFolder made, when a later step failed).
  virtual uint32_t RemoveFolder(const std::string& path) = 0;
};

}  // namespace kelvo
