#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/DiagnosticLog.h"
#include "platform/Dialogs.h"
#include "platform/ProcessInfo.h"
#include "platform/ProfileStore.h"
#include "display/DisplayConnector.h"
#include "display/DisplayRouting.h"
#include "server/MirrorRows.h"
#include "server/ServerState.h"
#include "server/SettingsFields.h"

namespace kelvo {

// Where KELVOVFD.INI lies. Mode 1: the program's directory. Mode -1: the per-user location
// ("C:\documents and settings\<user>\"), or, for a program whose path contains "kassa.exe", the
// last of at least two command-line arguments with every "/" removed (empty otherwise, so that
// the bare file name goes to the Windows directory). The result ends in a backslash or is empty.
std::string GetConfigDirectory(int32_t mode, ProcessInfo& process);

// The configuration file's full name: the per-user location when the first or second argument
// is "/server" in any letter case, else the program's directory.
std::string ConfigFileName(ProcessInfo& process);

// The diagnostic log's full name: "kelvovfd.log" in the configuration file's folder, or in the
// program's folder when the configuration file has none (it then lies in the Windows folder,
// where the program may not write).
std::string DiagnosticLogFileName(ProcessInfo& process);

// The handling of the configuration file: loading it at start-up and after every
// save (which connects the display and shows the greeting), and saving the settings panel.
class Configuration {
 public:
  static constexpr char kConnectionFailure[] = "Kunde inte ansluta till vovovozudar!";

  Configuration(ProfileStore& store, ProcessInfo& process, SettingsFields& fields,
                ServerState& state, DisplayConnector& connector, DisplayRouting& routing,
                MirrorRows& mirror, Dialogs& dialogs, DiagnosticLog& log = NoDiagnosticLog())
      : store_(store),
        process_(process),
        fields_(fields),
        state_(state),
        connector_(connector),
        routing_(routing),
        mirror_(mirror),
        dialogs_(dialogs),
        log_(log) {}

  // Fills the panel and the shared state from the file (defaults for whatever is missing), marks
  // the display active, connects it (a failure is shown in the "Fel" box and leaves the display
  // inactive) and shows the greeting on the display and the mirror, whatever the connection gave.
  // The file's name and the values read are recorded in the diagnostic log.
  void LoadSettings();

  // Writes the panel's four fields, hides the panel and loads the settings again. A write the
  // platform refuses raises "Unable to write to <file>": nothing after it is written, the panel
  // stays open and nothing is read back.
  void SaveSettings(const std::function<void()>& hidePanel);

  // Run each time LoadSettings has filled the panel's fields, before the display is connected: the
  // first for the panel, the second for the request intake.
  std::function<void()> OnFieldsFilled;
  std::function<void()> OnSettingsRead;

 private:
  ProfileStore& store_;
  ProcessInfo& process_;
  SettingsFields& fields_;
  ServerState& state_;
  DisplayConnector& connector_;
  DisplayRouting& routing_;
  MirrorRows& mirror_;
  Dialogs& dialogs_;
  DiagnosticLog& log_;
};

}  // namespace kelvo
