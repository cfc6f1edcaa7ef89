#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/InstallFolderSystem.h"
#include "platform/PathFacts.h"

namespace kelvo {

// The installer's decisions about the program folder: which folders to make, which to take, and
// which to refuse and why. The folder holds kelvovfd.exe, which every logon starts, and may hold
// zlportio.sys, a kernel driver, so nobody but an administrator may be able to change it, now or
// later: not through its owner, its rights, a link in its place or on the way to it, a folder
// above it that an ordinary user may rename, or a file somebody else put in it before.
//
// An existing folder that is owned by an ordinary user is refused rather than taken over. Its
// owner may have put files in it that the installation would keep (a library the server loads, a
// driver), may hold handles opened while the folder was his, which new rights do not take back,
// and may have given its entries other names for files elsewhere (hard links), whose rights a
// reset would change. No reset of rights makes such a folder trustworthy; removing it does.

// The rights of the program folder, and of every folder the installer makes on the way to it:
// owner Administrators; P: protected, nothing inherited from the folder above; OICI: the files
// and folders inside inherit each entry; FA: all rights; 0x1200a9: read and run (Explorer's "Read
// & execute"). Administrators and SYSTEM may do everything, Users read and run. Accounts by their
// SIDs, whatever the language of Windows.
inline constexpr char kProgramFolderRights[] =
    "O:S-1-5-32-544D:P(A;OICI;FA;;;S-1-5-32-544)(A;OICI;FA;;;S-1-5-18)"
    "(A;OICI;0x1200a9;;;S-1-5-32-545)";

// The folders on the way to folder, from the drive's root down to folder itself: "C:\\",
// "C:\\Pos", "C:\\Pos\\Kelvo". Empty unless folder is a full path to a folder below a drive's
// root: "X:\\" and names separated by single backslashes, none of them "." or "..".
std::vector<std::string> FoldersOnPath(const std::string& folder);

// One thing to do, in its order.
struct FolderStep {
  enum class Action {
    kCreate,       // make the folder with the program folder's rights
    kSetRights,    // give an existing folder the program folder's rights and owner
    kResetRights,  // make Administrators the owner of an entry and leave it only inherited rights
  };
  Action action;
  std::string path;
  bool operator==(const FolderStep&) const = default;
};

// What to do, or why nothing may be done.
struct FolderPlan {
  std::string refusal;  // the installer's message (code page 1252); empty when the steps may go
  std::vector<FolderStep> steps;
};

// The plan for the folders on the way to the program folder (FoldersOnPath), given what each is,
// from the root down to the first one that is missing, or to the program folder. Folders that
// are missing are made; an existing program folder gets its rights anew. installingAccount, the
// administrator who runs the installer, is trusted as Administrators are (an account with
// administrator rights owns what it makes when Windows does not give it to the group).
FolderPlan PlanFolders(const std::vector<std::string>& folders, const std::vector<PathFacts>& facts,
                       const std::string& installingAccount);

// The plan for what an existing program folder holds: each entry gets the folder's rights anew,
// unless one of them is refused.
FolderPlan PlanEntries(const std::vector<InstallFolderSystem::Entry>& entries,
                       const std::string& installingAccount);

// The installer's messages for what may go wrong on the way.
std::string NotAFullPathMessage(const std::string& folder);
std::string UnusableNameMessage(const std::string& folder);
std::string EntriesUnreadableMessage(const std::string& folder, uint32_t error);
std::string CreateFailedMessage(const std::string& folder, uint32_t error);
std::string RightsFailedMessage(const std::string& path, uint32_t error);

}  // namespace kelvo
