#include "server/Configuration.h"

#include <algorithm>

#include "platform/KelvoError.h"
#include "platform/TextUtils.h"

namespace kelvo {

namespace {

constexpr char kFileName[] = "KELVOVFD.INI";
constexpr char kDefaultDisplay[] = "Unit1";

// Yes and no in the file. Only an exact "J" is yes.
constexpr char kYes[] = "J";
constexpr char kNo[] = "N";

bool IsYes(const std::string& value) { return value == kYes; }
const char* YesOrNo(bool value) { return value ? kYes : kNo; }

int32_t Count(const std::string& text, char c) {
  return static_cast<int32_t>(std::count(text.begin(), text.end(), c));
}

}  // namespace

std::string ConfigDirectory(ConfigLocation location, ProcessInfo& process) {
  const std::string path = process.ModuleFileName();
  if (location == ConfigLocation::kPerUser) {
    if (path.find("kassa.exe") != std::string::npos) {
      const std::vector<std::string> arguments = process.Arguments();
      if (arguments.size() < 2) return {};
      std::string directory = arguments.back();
      ReplaceSubstring("/", directory, "", true);
      return directory;
    }
    const std::string name = process.UserName();
    std::string user = name;
    if (int32_t k = Count(name, '\\'); k >= 1) user = ExtractField(name, k, '\\');
    if (int32_t k = Count(name, '/'); k >= 1) user = ExtractField(name, k, '/');
    return "C:\\documents and settings\\" + user + "\\";
  }
  // The directory of the program, with its closing backslash: search back from the character
  // before a four-character extension.
  int64_t i = static_cast<int64_t>(path.size()) - 4;
  while (i > 0 && path[static_cast<size_t>(i - 1)] != '\\') --i;
  return i > 0 ? path.substr(0, static_cast<size_t>(i)) : std::string();
}

std::string ConfigFileName(ProcessInfo& process) {
  const std::vector<std::string> arguments = process.Arguments();
  bool perUser = false;
  for (size_t i = 0; i < arguments.size() && i < 2; ++i) {
    if (LowerCase(arguments[i]) == "/server") perUser = true;
  }
  return ConfigDirectory(perUser ? ConfigLocation::kPerUser : ConfigLocation::kProgramDirectory,
                         process) +
         kFileName;
}

std::string DiagnosticLogFileName(ProcessInfo& process) {
  std::string directory = ConfigFileName(process);
  directory.resize(directory.size() - (sizeof kFileName - 1));
  if (directory.empty()) directory = ConfigDirectory(ConfigLocation::kProgramDirectory, process);
  return directory + "kelvovfd.log";
}

void Configuration::ReadSettings() {
  const std::string file = ConfigFileName(process_);
  fields_.drawerKind = store_.ReadString(file, "CASHDRAWER", "ID", kNoDrawer);
  const std::string identifier = store_.ReadString(file, "LCD", "ID", kDefaultDisplay);
  fields_.displayIdentifier = identifier;
  const std::string centre1 = store_.ReadString(file, "LCD", "Div_FastC1", kNo);
  const std::string centre2 = store_.ReadString(file, "LCD", "Div_FastC2", kNo);
  fields_.centreRow1 = IsYes(centre1);
  fields_.centreRow2 = IsYes(centre2);
  log_.RecordChange(
      LogEvent(LogEventKind::kConfigurationLoaded,
               {file, fields_.displayIdentifier, centre1, centre2, fields_.drawerKind}));
  if (std::function<void()> onFieldsFilled = OnFieldsFilled) onFieldsFilled();
  if (std::function<void()> onSettingsRead = OnSettingsRead) onSettingsRead();

  // The settings in force are the file's, as read above, whatever the panel's handlers did to
  // the fields.
  state_.displayActive = true;
  state_.displayIdentifier = identifier;
  state_.centreRow1 = IsYes(centre1);
  state_.centreRow2 = IsYes(centre2);
}

std::optional<WebPageSettings> Configuration::ReadWebPageSettings() {
  const std::string file = ConfigFileName(process_);
  const std::string port = store_.ReadString(file, "WEBB", "Port", "");
  WebPageSettings settings;
  settings.address = store_.ReadString(file, "WEBB", "Adress", "");
  if (port.empty()) {
    if (!settings.address.empty()) {
      log_.RecordChange(LogEvent(LogEventKind::kWebPageNotServed,
                                 {"[WEBB] Adress=" + settings.address + " has no Port="}));
    }
    return std::nullopt;
  }
  if (!ParseWholeNumber(port, settings.port) || settings.port == 0) {
    log_.RecordChange(LogEvent(LogEventKind::kWebPageNotServed,
                               {"[WEBB] Port=" + port + " is not a port number (1-65535)"}));
    return std::nullopt;
  }
  return settings;
}

void Configuration::WriteSettings() {
  const std::string file = ConfigFileName(process_);
  auto write = [&](const char* section, const char* key, const std::string& value) {
    if (!store_.WriteString(file, section, key, value)) {
      throw KelvoError("Unable to write to " + file);
    }
  };
  write("LCD", "ID", fields_.displayIdentifier);
  write("LCD", "Div_FastC1", YesOrNo(fields_.centreRow1));
  write("LCD", "Div_FastC2", YesOrNo(fields_.centreRow2));
  write("CASHDRAWER", "ID", fields_.drawerKind);
}

}  // namespace kelvo
