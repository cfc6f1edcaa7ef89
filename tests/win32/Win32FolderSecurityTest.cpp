#include "platform/win32/Win32FolderSecurity.h"

#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/Handles.h"
#include "tests/win32/TestTempFolder.h"

namespace kelvo {
namespace {

// A fresh folder of the test's own, without its closing backslash, and a file in it.
std::string MakeFolder(const std::wstring& name) {
  const std::wstring made = TestTempFolder(name);
  const std::string folder(made.begin(), made.end() - 1);  // the temporary folder's name is ASCII
  UniqueHandle file(CreateFileA((folder + "\\zlportio.sys").c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, 0, nullptr));
  return folder;
}

// Gives path the access list in SDDL, as an administrator would with Explorer.
void SetAccessList(const std::string& path, const char* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1,
                                                                   &descriptor, nullptr));
  const UniqueLocalMemory memory(descriptor);
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL accessList = nullptr;
  GetSecurityDescriptorDacl(descriptor, &present, &accessList, &defaulted);
  ASSERT_EQ(SetNamedSecurityInfoA(const_cast<char*>(path.c_str()), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, accessList, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
}

// The accounts that own what this process makes: the user, or the group the system names as the
// default owner (Administrators in an elevated Windows process).
std::vector<std::string> OwnAccounts() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  const UniqueHandle tokenHandle(token);
  std::vector<std::string> accounts;
  BYTE buffer[512];
  DWORD size = 0;
  if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) {
    accounts.push_back(SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid));
  }
  if (GetTokenInformation(token, TokenOwner, buffer, sizeof buffer, &size)) {
    accounts.push_back(SidText(reinterpret_cast<TOKEN_OWNER*>(buffer)->Owner));
  }
  return accounts;
}

// Wine keeps no access lists: it turns one that is set into Unix permissions and makes one up
// from those when asked (SYSTEM and the user all rights, Everyone what the others may), and the
// owner is always the user. What it gives back is still what the reading must understand: an
// owner, a folder, and who may write.
TEST(Win32FolderSecurity, ReadsTheOwnerAndWhoMayChangeAFolderAndItsFile) {
  const std::string folder = MakeFolder(L"security");
  Win32FolderSecurity security;
  const std::vector<std::string> own = OwnAccounts();

  SetAccessList(folder, "D:P(A;OICI;FA;;;WD)");
  PathFacts facts = security.Examine(folder);
  ASSERT_TRUE(facts.found);
  EXPECT_TRUE(facts.directory);
  EXPECT_FALSE(facts.link);
  EXPECT_EQ(facts.error, 0u);
  EXPECT_NE(std::find(own.begin(), own.end(), facts.security.owner), own.end())
      << facts.security.owner;
  EXPECT_EQ(OrdinaryAccountWith(facts.security, file_rights::kChange, own), kEveryoneSid);

  SetAccessList(folder, "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)");
  facts = security.Examine(folder);
  EXPECT_EQ(OrdinaryAccountWith(facts.security, file_rights::kChange, own), "");
  const PathFacts file = security.Examine(folder + "\\zlportio.sys");
  ASSERT_TRUE(file.found);
  EXPECT_FALSE(file.directory);
  EXPECT_EQ(OrdinaryAccountWith(file.security, file_rights::kChange, own), "");

  DeleteFileA((folder + "\\zlportio.sys").c_str());
  RemoveDirectoryA(folder.c_str());
}

// A path that is not there is told apart from one that cannot be read, which gives the system's
// error with its text.
TEST(Win32FolderSecurity, AMissingPathIsNotFoundAndAnUnreadableOneGivesItsError) {
  Win32FolderSecurity security;
  for (const char* missing : {"C:\\kelvo-no-such-folder", "C:\\kelvo-no-such-folder\\file.sys"}) {
    SCOPED_TRACE(missing);
    const PathFacts facts = security.Examine(missing);
    EXPECT_FALSE(facts.found);
    EXPECT_EQ(facts.error, 0u);
  }
  const PathFacts bad = security.Examine("C:\\kelvo<bad>|name");
  EXPECT_FALSE(bad.found);
  EXPECT_EQ(bad.error, static_cast<uint32_t>(ERROR_INVALID_NAME));
  EXPECT_EQ(bad.errorText.rfind("Error 123: ", 0), 0u) << bad.errorText;
}

}  // namespace
}  // namespace kelvo
