#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/FakeInstallFolderSystem.h"
#include "tools/install-folder/InstallFolderPlan.h"
#include "tools/install-folder/PrepareInstallFolder.h"

namespace kelvo {
namespace {

using Calls = std::vector<std::string>;
using Entry = InstallFolderSystem::Entry;

const std::string kUser = "S-1-5-21-1-2-3-1001";      // an ordinary user of the till
const std::string kInstaller = "S-1-5-21-1-2-3-500";  // the administrator who installs
const std::string kAuthenticatedUsers = "S-1-5-11";

// The installer's messages are code page 1252; the tests write them as UTF-8 (only Latin-1
// letters occur).
std::string Utf8(const std::string& text) {
  std::string utf8;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

PathFacts With(PathFacts facts, const std::vector<SecurityFacts::Allowed>& extra) {
  facts.security.allowed.insert(facts.security.allowed.end(), extra.begin(), extra.end());
  return facts;
}

// C:\ as Windows sets it up: Users read and run it, Authenticated Users may make folders in it
// and change what is made there (an entry for what it holds only).
PathFacts DriveRoot() {
  return With(FakeInstallFolderSystem::Folder(kTrustedInstallerSid),
              {{kAuthenticatedUsers, 0x00000004, false}, {kAuthenticatedUsers, 0x001301BF, true}});
}

PathFacts Link(PathFacts facts) {
  facts.link = true;
  return facts;
}

struct Layout {
  std::map<std::string, PathFacts> paths = {};
  std::map<std::string, std::vector<Entry>> contents = {};
};

TEST(InstallFolder, FoldersOnThePathFromTheDrivesRootDown) {
  EXPECT_EQ(FoldersOnPath("C:\\Kelvo"), (Calls{"C:\\", "C:\\Kelvo"}));
  EXPECT_EQ(FoldersOnPath("D:\\Pos\\Kelvo vfd"), (Calls{"D:\\", "D:\\Pos", "D:\\Pos\\Kelvo vfd"}));
  // Only a folder below a drive's root, by a plain full path.
  for (const char* folder :
       {"C:\\", "C:", "C:Kelvo", "Kelvo", "\\\\server\\share\\Kelvo", "C:\\Pos\\..\\Kelvo",
        "C:\\Pos\\.\\Kelvo", "C:\\Pos\\\\Kelvo", "C:\\Kelvo\\", "C:\\Pos/Kelvo", "1:\\Kelvo", ""}) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(FoldersOnPath(folder).empty());
  }
}

// What the installer does with the program folder, by what is there: the calls in their order,
// and the message of a refusal. A folder that is missing is made, with the folders missing on the
// way to it, each with the program folder's rights from the start; a folder that is there and
// belongs to an administrator gets those rights and owner again, and all it holds is reset to
// them. Whatever could let an ordinary user change the program afterwards is refused before
// anything changes.
TEST(InstallFolder, TheFolderIsMadeTakenOrRefusedByWhatIsThere) {
  const PathFacts admins = FakeInstallFolderSystem::Folder();
  const PathFacts file = FakeInstallFolderSystem::File();
  PathFacts unreadable;
  unreadable.error = 5;
  PathFacts hardLink = file;
  hardLink.names = 2;
  const std::vector<Entry> installed{
      {"C:\\Kelvo\\kelvovfd.exe", file},
      {"C:\\Kelvo\\old", admins},
      {"C:\\Kelvo\\old\\notes.txt", FakeInstallFolderSystem::File(kInstaller)}};
  const struct {
    const char* what;
    std::string folder;
    Layout layout;
    Calls calls;          // in kPrepare
    std::string refusal;  // UTF-8; empty: ready
  } cases[] = {
      {"a new folder",
       "C:\\Kelvo",
       {},
       {"hold C:\\: found", "hold C:\\Kelvo: not found", "create C:\\Kelvo"},
       ""},
      {"a new folder in a parent to create",
       "C:\\Pos\\Kelvo",
       {},
       {"hold C:\\: found", "hold C:\\Pos: not found", "create C:\\Pos", "create C:\\Pos\\Kelvo"},
       ""},
      {"a new folder in Program Files' Kelvo",
       "C:\\Program Files\\Kelvo\\kelvovfd",
       {{{"C:\\Program Files", FakeInstallFolderSystem::Folder(kTrustedInstallerSid)},
         {"C:\\Program Files\\Kelvo", admins}}},
       {"hold C:\\: found", "hold C:\\Program Files: found", "hold C:\\Program Files\\Kelvo: found",
        "hold C:\\Program Files\\Kelvo\\kelvovfd: not found",
        "create C:\\Program Files\\Kelvo\\kelvovfd"},
       ""},
      {"an existing empty folder of Administrators'",
       "C:\\Kelvo",
       {{{"C:\\Kelvo", admins}}},
       {"hold C:\\: found", "hold C:\\Kelvo: found", "entries C:\\Kelvo: 0", "set rights C:\\Kelvo",
        "entries C:\\Kelvo: 0"},
       ""},
      {"an earlier installation, owned by the installing administrator's account",
       "C:\\Kelvo",
       {{{"C:\\Kelvo", FakeInstallFolderSystem::Folder(kInstaller)}}, {{"C:\\Kelvo", installed}}},
       {"hold C:\\: found", "hold C:\\Kelvo: found", "entries C:\\Kelvo: 3", "set rights C:\\Kelvo",
        "entries C:\\Kelvo: 3", "reset C:\\Kelvo\\kelvovfd.exe to S-1-5-32-544",
        "reset C:\\Kelvo\\old to S-1-5-32-544", "reset C:\\Kelvo\\old\\notes.txt to S-1-5-32-544"},
       ""},
      {"a folder a user made",
       "C:\\Kelvo",
       {{{"C:\\Kelvo", FakeInstallFolderSystem::Folder(kUser)}}},
       {"hold C:\\: found", "hold C:\\Kelvo: found"},
       "C:\\Kelvo ägs inte av Administratörer, SYSTEM, TrustedInstaller eller kontot som "
       "installerar. Mappens ägare kan ändra dess behörigheter och byta ut programmet även efter "
       "installationen. Ta bort mappen, eller gör Administratörer till dess ägare, och installera "
       "igen. Inget installerades."},
      {"a folder a user made and filled",
       "C:\\Kelvo",
       {{{"C:\\Kelvo", FakeInstallFolderSystem::Folder(kUser)}},
        {{"C:\\Kelvo", {{"C:\\Kelvo\\VctDrawUPV5500.DLL", FakeInstallFolderSystem::File(kUser)}}}}},
       {"hold C:\\: found", "hold C:\\Kelvo: found"},
       "C:\\Kelvo ägs inte av Administratörer, SYSTEM, TrustedInstaller eller kontot som "
       "installerar. Mappens ägare kan ändra dess behörigheter och byta ut programmet även efter "
       "installationen. Ta bort mappen, eller gör Administratörer till dess ägare, och installera "
       "igen. Inget installerades."},
      {"a junction or symbolic link in the folder's place",
       "C:\\Kelvo",
       {{{"C:\\Kelvo", Link(admins)}}},
       {"hold C:\\: found", "hold C:\\Kelvo: found"},
       "C:\\Kelvo är en länk till en annan mapp (en knutpunkt eller symbolisk länk). Välj en "
       "vanlig mapp. Inget installerades."},
      {"a link on the way to the folder",
       "C:\\Pos\\Kelvo",
       {{{"C:\\Pos", Link(admins)}}},
       {"hold C:\\: found", "hold C:\\Pos: found", "hold C:\\Pos\\Kelvo: not found"},
       "C:\\Pos är en länk till en annan mapp (en knutpunkt eller symbolisk länk), och "
       "C:\\Pos\\Kelvo ligger i den. Välj en mapp utan länkar i sökvägen. Inget installerades."},
      {"a parent with the drive's rights, which let users rename it",
       "C:\\Pos\\Kelvo",
       {{{"C:\\Pos", With(admins, {{kAuthenticatedUsers, 0x001301BF, false}})}}},
       {"hold C:\\: found", "hold C:\\Pos: found", "hold C:\\Pos\\Kelvo: not found"},
       "Vanliga användare (S-1-5-11) får ta bort eller byta namn på C:\\Pos eller det som ligger "
       "i den, eller ändra dess behörigheter, och kan därmed byta ut C:\\Pos\\Kelvo och "
       "programmet i den. Välj en annan mapp. Inget installerades."},
      {"a parent a user owns",
       "C:\\Pos\\Kelvo",
       {{{"C:\\Pos", FakeInstallFolderSystem::Folder(kUser)}}},
       {"hold C:\\: found", "hold C:\\Pos: found", "hold C:\\Pos\\Kelvo: not found"},
       "C:\\Pos ägs inte av Administratörer, SYSTEM, TrustedInstaller eller kontot som "
       "installerar, och dess ägare kan byta ut C:\\Pos\\Kelvo och programmet i den. Välj en "
       "annan mapp. Inget installerades."},
      {"a drive without access lists (FAT)",
       "E:\\Kelvo",
       {{{"E:\\",
          [] {
            PathFacts fat = FakeInstallFolderSystem::Folder();
            fat.security.hasAccessList = false;
            return fat;
          }()}}},
       {"hold E:\\: found", "hold E:\\Kelvo: not found"},
       "Vanliga användare (S-1-1-0) får ta bort eller byta namn på E:\\ eller det som ligger i "
       "den, eller ändra dess behörigheter, och kan därmed byta ut E:\\Kelvo och programmet i "
       "den. Välj en annan mapp. Inget installerades."},
      {"a file in the folder's place",
       "C:\\Kelvo",
       {{{"C:\\Kelvo", file}}},
       {"hold C:\\: found", "hold C:\\Kelvo: found"},
       "C:\\Kelvo är en fil, inte en mapp. Välj en annan mapp. Inget installerades."},
      {"a folder whose rights cannot be read",
       "C:\\Kelvo",
       {{{"C:\\Kelvo", unreadable}}},
       {"hold C:\\: found", "hold C:\\Kelvo: error"},
       "Behörigheterna för C:\\Kelvo kunde inte läsas (fel 5). Inget installerades."},
      {"a file a user put in an administrator's folder",
       "C:\\Kelvo",
       {{{"C:\\Kelvo", admins}},
        {{"C:\\Kelvo",
          {installed[0],
           {"C:\\Kelvo\\VctDrawUPV5500.DLL", FakeInstallFolderSystem::File(kUser)}}}}},
       {"hold C:\\: found", "hold C:\\Kelvo: found", "entries C:\\Kelvo: 2"},
       "C:\\Kelvo\\VctDrawUPV5500.DLL ägs inte av Administratörer, SYSTEM, TrustedInstaller "
       "eller kontot som installerar, och kan ha lagts dit av någon annan. Ta bort den och "
       "installera igen. Inget installerades."},
      {"a link in the folder",
       "C:\\Kelvo",
       {{{"C:\\Kelvo", admins}}, {{"C:\\Kelvo", {{"C:\\Kelvo\\kelvovfd.log", Link(file)}}}}},
       {"hold C:\\: found", "hold C:\\Kelvo: found", "entries C:\\Kelvo: 1"},
       "C:\\Kelvo\\kelvovfd.log är en länk till en annan fil eller mapp. Ta bort den och "
       "installera igen. Inget installerades."},
      {"a hard link in the folder",
       "C:\\Kelvo",
       {{{"C:\\Kelvo", admins}}, {{"C:\\Kelvo", {{"C:\\Kelvo\\KELVOVFD.INI", hardLink}}}}},
       {"hold C:\\: found", "hold C:\\Kelvo: found", "entries C:\\Kelvo: 1"},
       "C:\\Kelvo\\KELVOVFD.INI har flera namn (hårda länkar) och kan vara en annan fil. Ta bort "
       "den och installera igen. Inget installerades."},
      {"a drive that is not there",
       "Q:\\Kelvo",
       {},
       {"hold Q:\\: not found"},
       "Enheten Q:\\ finns inte. Inget installerades."},
      {"a path that is not a full one",
       "Kelvo",
       {},
       {},
       "Kelvo är ingen fullständig sökväg till en mapp (som C:\\Kelvo). Inget installerades."},
  };
  for (const FolderWork work : {FolderWork::kCheck, FolderWork::kPrepare}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (work == FolderWork::kCheck ? " (check)" : ""));
      FakeInstallFolderSystem system;
      system.account = kInstaller;
      system.paths = c.layout.paths;
      system.paths.try_emplace("C:\\", DriveRoot());
      system.contents = c.layout.contents;
      EXPECT_EQ(Utf8(PrepareInstallFolder(system, c.folder, work)), c.refusal);
      if (work == FolderWork::kPrepare) {
        EXPECT_EQ(system.calls, c.calls);
        for (const std::string& rights : system.rightsGiven) {
          EXPECT_EQ(rights, kProgramFolderRights);
        }
      } else {
        // Looking only: the calls up to the first change, and no change.
        Calls looked;
        for (const std::string& call : c.calls) {
          if (!call.starts_with("hold") && !call.starts_with("entries")) break;
          looked.push_back(call);
        }
        EXPECT_EQ(system.calls, looked);
      }
    }
  }
}

// The rights the folders get: Administrators own them, Administrators and SYSTEM may do
// everything, Users read and run, and nothing comes from the folder above.
TEST(InstallFolder, TheProgramFoldersRightsAreProtectedAndAdministrators) {
  EXPECT_STREQ(kProgramFolderRights,
               "O:S-1-5-32-544D:P(A;OICI;FA;;;S-1-5-32-544)(A;OICI;FA;;;S-1-5-18)"
               "(A;OICI;0x1200a9;;;S-1-5-32-545)");
}

// A file put in the folder after the first look, while users could still write there, is
// judged like the others once the folder is protected: here it is refused, and nothing is reset.
TEST(InstallFolder, AnEntryAddedBeforeTheFolderIsProtectedIsJudgedToo) {
  FakeInstallFolderSystem system;
  system.paths = {{"C:\\", DriveRoot()}, {"C:\\Kelvo", FakeInstallFolderSystem::Folder()}};
  system.contents["C:\\Kelvo"] = {{"C:\\Kelvo\\kelvovfd.exe", FakeInstallFolderSystem::File()}};
  system.afterCall = [&system](const std::string& call) {
    if (call == "entries C:\\Kelvo: 1") {
      system.contents["C:\\Kelvo"].push_back(
          {"C:\\Kelvo\\version.dll", FakeInstallFolderSystem::File(kUser)});
    }
  };
  EXPECT_EQ(Utf8(PrepareInstallFolder(system, "C:\\Kelvo", FolderWork::kPrepare)),
            "C:\\Kelvo\\version.dll ägs inte av Administratörer, SYSTEM, TrustedInstaller eller "
            "kontot som installerar, och kan ha lagts dit av någon annan. Ta bort den och "
            "installera igen. Inget installerades.");
  EXPECT_EQ(system.calls,
            (Calls{"hold C:\\: found", "hold C:\\Kelvo: found", "entries C:\\Kelvo: 1",
                   "set rights C:\\Kelvo", "entries C:\\Kelvo: 2"}));
}

// A step that fails ends the work with its error; folders made on the way are removed again, so
// that a failed installation leaves no folder of its own behind.
TEST(InstallFolder, AFailedStepEndsTheWorkAndRemovesTheFoldersMade) {
  const struct {
    const char* what;
    std::string folder;
    bool exists;
    std::string failing;
    uint32_t error;
    Calls calls;
    std::string message;
  } cases[] = {
      {"making the folder",
       "C:\\Pos\\Kelvo",
       false,
       "create C:\\Pos\\Kelvo",
       1307,
       {"hold C:\\: found", "hold C:\\Pos: not found", "create C:\\Pos",
        "create C:\\Pos\\Kelvo: error 1307", "remove C:\\Pos"},
       "C:\\Pos\\Kelvo kunde inte skapas (fel 1307). Inget installerades."},
      {"protecting the folder",
       "C:\\Kelvo",
       true,
       "set rights C:\\Kelvo",
       5,
       {"hold C:\\: found", "hold C:\\Kelvo: found", "entries C:\\Kelvo: 1",
        "set rights C:\\Kelvo: error 5"},
       "Behörigheterna för C:\\Kelvo kunde inte sättas (fel 5). Inget installerades."},
      {"resetting an entry",
       "C:\\Kelvo",
       true,
       "reset C:\\Kelvo\\a.txt to S-1-5-32-544",
       5,
       {"hold C:\\: found", "hold C:\\Kelvo: found", "entries C:\\Kelvo: 1", "set rights C:\\Kelvo",
        "entries C:\\Kelvo: 1", "reset C:\\Kelvo\\a.txt to S-1-5-32-544: error 5"},
       "Behörigheterna för C:\\Kelvo\\a.txt kunde inte sättas (fel 5). Inget installerades."},
      {"listing the folder",
       "C:\\Kelvo",
       true,
       "entries C:\\Kelvo",
       5,
       {"hold C:\\: found", "hold C:\\Kelvo: found", "entries C:\\Kelvo: error"},
       "Innehållet i C:\\Kelvo kunde inte läsas (fel 5). Inget installerades."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeInstallFolderSystem system;
    system.paths["C:\\"] = DriveRoot();
    if (c.exists) {
      system.paths[c.folder] = FakeInstallFolderSystem::Folder();
      system.contents[c.folder] = {{"C:\\Kelvo\\a.txt", FakeInstallFolderSystem::File()}};
    }
    system.failures[c.failing] = c.error;
    EXPECT_EQ(Utf8(PrepareInstallFolder(system, c.folder, FolderWork::kPrepare)), c.message);
    EXPECT_EQ(system.calls, c.calls);
    EXPECT_EQ(system.paths.count("C:\\Pos"), 0u);
  }
}

}  // namespace
}  // namespace kelvo
