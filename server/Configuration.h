#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "log/DiagnosticLog.h"
#include "platform/ProcessInfo.h"
#include "platform/ProfileStore.h"
#include "server/ApiSettings.h"
#include "server/ServerState.h"
#include "server/SettingsFields.h"
#include "server/WebPageSettings.h"

namespace kelvo {

// The two places KELVOVFD.INI may lie.
enum class ConfigLocation {
  kProgramDirectory,  // the program's own directory
  kPerUser,           // the user's, or the one the cash register program names
};

// Where KELVOVFD.INI lies. kProgramDirectory: the program's directory. kPerUser: the per-user
// location ("C:\documents and settings\<user>\"), or, for a program whose path contains
// "kassa.exe", the last of at least two command-line arguments with every "/" removed (empty
// otherwise, so that the bare file name goes to the Windows directory). The result ends in a
// backslash or is empty.
std::string ConfigDirectory(ConfigLocation location, ProcessInfo& process);

// The configuration file's full name: the per-user location when the first or second argument
// is "/server" in any letter case, else the program's directory.
std::string ConfigFileName(ProcessInfo& process);

// The diagnostic log's full name: "kelvovfd.log" in the configuration file's folder, or in the
// program's folder when the configuration file has none (it then lies in the Windows folder,
// where the program may not write).
std::string DiagnosticLogFileName(ProcessInfo& process);

// The configuration file, on the window's thread: reading it into the settings panel's fields and
// the settings in force, and writing the fields back. Connecting the display and greeting are the
// display queue's (DisplayQueue::LoadSettings).
class Configuration {
 public:
  Configuration(ProfileStore& store, ProcessInfo& process, SettingsFields& fields,
                ServerState& state, DiagnosticLog& log = NoDiagnosticLog())
      : store_(store), process_(process), fields_(fields), state_(state), log_(log) {}

  // Fills the panel's fields and the settings in force from the file (defaults for whatever is
  // missing) and marks the display active. The file's name and the values read are recorded in
  // the diagnostic log.
  void ReadSettings();

  // Where the web page of the rows is served: [WEBB] Port (1 to 65535) and Adress. None without
  // the section or without a port; a port that is not a number from 1 to 65535, or an address
  // without a port, is recorded in the diagnostic log ("Web page not served: ..."). The address
  // is taken as written: whether it is one the till can listen on shows when the page is served.
  // The settings panel has no field for the section, and writing the settings leaves it as it is.
  std::optional<WebPageSettings> ReadWebPageSettings();

  // Where the till's figures are written for a monitoring agent's text files: [STATUS] Fil, a path
  // as written (see StatusFile); empty for none. The settings panel has no field for it, and
  // writing the settings leaves it as it is.
  std::string ReadStatusFileName();

  // Where and for whom the local API is served: [API] Port (1 to 65535), Adress (127.0.0.1 when
  // missing or empty), Nyckel (the key: 32 to 256 characters of A-Z a-z 0-9 - _) and Ursprung (the
  // sites allowed to call from a browser: exact origins, scheme://host[:port] with http or https
  // and nothing after, separated by blanks). None without the section, or with a section of empty
  // keys. A section that breaks a rule serves nothing, and the log says which rule
  // ("Local API not served: ..."), naming the key's fault, never the key. The address is taken as
  // written: whether it is one the till can listen on shows when the API is served. Writing the
  // settings leaves the section as it is.
  std::optional<ApiSettings> ReadApiSettings();

  // Writes the panel's four fields. A write the platform refuses raises "Unable to write to
  // <file>": nothing after it is written.
  void WriteSettings();

  // Run each time ReadSettings has filled the panel's fields: the first for the panel, the second
  // for the drawer (its kind is known from then on).
  std::function<void()> OnFieldsFilled;
  std::function<void()> OnSettingsRead;

 private:
  ProfileStore& store_;
  ProcessInfo& process_;
  SettingsFields& fields_;
  ServerState& state_;
  DiagnosticLog& log_;
};

}  // namespace kelvo
