#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/InstallFolderSystem.h"
#include "platform/PathFacts.h"

namespace kelvo {

// The installer's decisions about the program folder: which folders to make, which to take, and
// which to refuse and why. The folder holds kelvovfd.exe, which every logon starts, and may hold
// zlportio.sys, a kernel driver, and VctDrawUPV5500.DLL, which every user's server loads, so nobody
// but an administrator may be able to change it, now or later: not through its owner, its rights,
// a link in its place or on the way to it, a folder above it that an ordinary user may rename, or
// a file somebody else put in it or changed before.
//
// What an ordinary account could have changed is refused, never repaired. A folder or file that
// an ordinary user owns, or that ordinary users may write, delete, rename or give other rights
// (as a folder an administrator made by hand under C:\ may, by the rights it takes from the
// drive), may already hold their code: new rights would keep it, and the installer would keep the
// file. Its owner may also hold handles opened while he could, which new rights do not take back,
// and may have given its entries other names for files elsewhere (hard links), whose rights a
// reset would change. No reset of rights makes such a folder trustworthy; removing it does, and
// the installer then makes a new one with its own rights.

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

// The files in the program folder that the installer lets the group Users change (read, write,
// delete, not their rights): the settings, which the settings panel writes as the till's user,
// and the two files of the diagnostic log, which the server writes as that user. Each is data that
// the server reads or writes, never code it runs or loads, and an ordinary user cannot make
// anything else of it: he may not add or rename anything in the folder, nor change the file's
// rights, and a link or a file with several names is refused as any entry is. So an earlier
// installation's files with that grant are kept in an upgrade; any wider grant is refused.
inline constexpr const char* kFilesUsersMayChange[] = {"KELVOVFD.INI", "kelvovfd.log",
                                                       "kelvovfd.log.1"};

// The plan for what the existing program folder folder holds: each entry gets the folder's rights
// anew, unless one of them is refused.
FolderPlan PlanEntries(const std::string& folder,
                       const std::vector<InstallFolderSystem::Entry>& entries,
                       const std::string& installingAccount);

// Why path, with what facts says it is, cannot be trusted as a folder on the way to a folder the
// installer uses (nobody but administrators may remove or rename it, empty it or change its
// rights), or, when last, as that folder itself or a file in it (nobody else may change anything
// in it either); empty when it can. The reason is a part of a sentence, in code page 1252
// ("vanliga användare (S-1-5-11) får ändra i C:\\Kelvo"). Whether it is there, and what kind of
// thing it is, is for the caller to judge.
std::string UntrustedReason(const std::string& path, const PathFacts& facts, bool last,
                            const std::string& installingAccount);

// The installer's messages for what may go wrong on the way.
std::string NotAFullPathMessage(const std::string& folder);
std::string UnusableNameMessage(const std::string& folder);
std::string EntriesUnreadableMessage(const std::string& folder, uint32_t error);
std::string CreateFailedMessage(const std::string& folder, uint32_t error);
std::string RightsFailedMessage(const std::string& path, uint32_t error);

}  // namespace kelvo
