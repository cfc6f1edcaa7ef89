#include "tools/install-folder/InstallFolderPlan.h"

#include <cctype>

namespace kelvo {

namespace {

// The messages end as every refusal of the installer does.
constexpr char kNothingInstalled[] = " Inget installerades.";
constexpr char kNotTrustedOwner[] =
    " \xE4gs inte av Administrat\xF6rer, SYSTEM, TrustedInstaller eller kontot som installerar";

FolderPlan Refuse(const std::string& message) { return {message + kNothingInstalled, {}}; }

std::string ReadFailedMessage(const std::string& path, uint32_t error) {
  return "Beh\xF6righeterna f\xF6r " + path + " kunde inte l\xE4sas (fel " + std::to_string(error) +
         ").";
}

}  // namespace

std::vector<std::string> FoldersOnPath(const std::string& folder) {
  if (folder.size() < 4 || !std::isalpha(static_cast<unsigned char>(folder[0])) ||
      folder[1] != ':' || folder[2] != '\\') {
    return {};
  }
  std::vector<std::string> folders{folder.substr(0, 3)};
  size_t start = 3;
  for (;;) {
    const size_t end = folder.find('\\', start);
    const std::string name = folder.substr(start, end - start);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
      return {};
    }
    folders.push_back(folder.substr(0, end));
    if (end == std::string::npos) return folders;
    start = end + 1;
  }
}

FolderPlan PlanFolders(const std::vector<std::string>& folders, const std::vector<PathFacts>& facts,
                       const std::string& installingAccount) {
  const std::vector<std::string> trusted{installingAccount};
  const std::string& programFolder = folders.back();
  FolderPlan plan;
  for (size_t i = 0; i < facts.size() && i < folders.size(); ++i) {
    const std::string& path = folders[i];
    const PathFacts& folder = facts[i];
    const bool isProgramFolder = i + 1 == folders.size();
    if (folder.error != 0) return Refuse(ReadFailedMessage(path, folder.error));
    if (!folder.found && i == 0) return Refuse("Enheten " + path + " finns inte.");
    if (!folder.found) {
      for (size_t missing = i; missing < folders.size(); ++missing) {
        plan.steps.push_back({FolderStep::Action::kCreate, folders[missing]});
      }
      return plan;
    }
    if (!folder.directory) {
      return Refuse(path + " \xE4r en fil, inte en mapp. V\xE4lj en annan mapp.");
    }
    // A link leads somewhere else, and whoever may change it may lead it elsewhere again, after
    // the installation too; the installer would also give its rights to whatever it leads to.
    if (folder.link && isProgramFolder) {
      return Refuse(path +
                    " \xE4r en l\xE4nk till en annan mapp (en knutpunkt eller symbolisk l\xE4nk). "
                    "V\xE4lj en vanlig mapp.");
    }
    if (folder.link) {
      return Refuse(path +
                    " \xE4r en l\xE4nk till en annan mapp (en knutpunkt eller symbolisk l\xE4nk), "
                    "och " +
                    programFolder +
                    " ligger i den. V\xE4lj en mapp utan l\xE4nkar i s\xF6kv\xE4gen.");
    }
    const bool ownerTrusted = IsTrustedAccount(folder.security.owner, trusted);
    if (isProgramFolder) {
      if (!ownerTrusted) {
        return Refuse(path + kNotTrustedOwner +
                      ". Mappens \xE4gare kan \xE4ndra dess beh\xF6righeter och byta ut programmet "
                      "\xE4ven efter installationen. Ta bort mappen, eller g\xF6r "
                      "Administrat\xF6rer till dess \xE4gare, och installera igen.");
      }
      plan.steps.push_back({FolderStep::Action::kSetRights, path});
      return plan;
    }
    // A folder on the way that someone may rename, or empty of what it holds, can be replaced by
    // one of his own, with another program in it, whatever rights the program folder has.
    if (!ownerTrusted) {
      return Refuse(path + kNotTrustedOwner + ", och dess \xE4gare kan byta ut " + programFolder +
                    " och programmet i den. V\xE4lj en annan mapp.");
    }
    const std::string account =
        OrdinaryAccountWith(folder.security, file_rights::kReplace, trusted);
    if (!account.empty()) {
      return Refuse("Vanliga anv\xE4ndare (" + account + ") f\xE5r ta bort eller byta namn p\xE5 " +
                    path +
                    " eller det som ligger i den, eller \xE4ndra dess beh\xF6righeter, och "
                    "kan d\xE4rmed byta ut " +
                    programFolder + " och programmet i den. V\xE4lj en annan mapp.");
    }
  }
  return plan;
}

FolderPlan PlanEntries(const std::vector<InstallFolderSystem::Entry>& entries,
                       const std::string& installingAccount) {
  const std::vector<std::string> trusted{installingAccount};
  FolderPlan plan;
  for (const InstallFolderSystem::Entry& entry : entries) {
    const PathFacts& facts = entry.facts;
    if (!facts.found && facts.error == 0) continue;  // gone since the folder was listed
    if (!facts.found) return Refuse(ReadFailedMessage(entry.path, facts.error));
    if (facts.link) {
      return Refuse(entry.path +
                    " \xE4r en l\xE4nk till en annan fil eller mapp. Ta bort den och installera "
                    "igen.");
    }
    // Another name of a file elsewhere: new rights here would be that file's rights.
    if (!facts.directory && facts.names > 1) {
      return Refuse(entry.path +
                    " har flera namn (h\xE5rda l\xE4nkar) och kan vara en annan fil. Ta bort den "
                    "och installera igen.");
    }
    if (!IsTrustedAccount(facts.security.owner, trusted)) {
      return Refuse(entry.path + kNotTrustedOwner +
                    ", och kan ha lagts dit av n\xE5gon annan. Ta bort den och installera igen.");
    }
    plan.steps.push_back({FolderStep::Action::kResetRights, entry.path});
  }
  return plan;
}

std::string NotAFullPathMessage(const std::string& folder) {
  return folder + " \xE4r ingen fullst\xE4ndig s\xF6kv\xE4g till en mapp (som C:\\Kelvo)." +
         kNothingInstalled;
}

std::string UnusableNameMessage(const std::string& folder) {
  return "Mappens namn " + folder +
         " har tecken som installationen inte kan hantera. V\xE4lj ett annat namn." +
         kNothingInstalled;
}

std::string EntriesUnreadableMessage(const std::string& folder, uint32_t error) {
  return "Inneh\xE5llet i " + folder + " kunde inte l\xE4sas (fel " + std::to_string(error) + ")." +
         kNothingInstalled;
}

std::string CreateFailedMessage(const std::string& folder, uint32_t error) {
  return folder + " kunde inte skapas (fel " + std::to_string(error) + ")." + kNothingInstalled;
}

std::string RightsFailedMessage(const std::string& path, uint32_t error) {
  return "Beh\xF6righeterna f\xF6r " + path + " kunde inte s\xE4ttas (fel " +
         std::to_string(error) + ")." + kNothingInstalled;
}

}  // namespace kelvo
