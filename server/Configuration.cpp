#include "server/Configuration.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "log/LogEvents.h"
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

bool IsKeyCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// Why key is no key of the API; none when it is one. Never the key's text: its length at most.
std::optional<std::string> KeyFault(const std::string& key) {
  if (key.empty()) return "has no Nyckel=";
  if (!std::all_of(key.begin(), key.end(), IsKeyCharacter)) {
    return "Nyckel= has a character other than A-Z a-z 0-9 - _";
  }
  if (key.size() < ApiSettings::kLeastKeyLength || key.size() > ApiSettings::kMostKeyLength) {
    return "Nyckel= has " + std::to_string(key.size()) + " characters, not " +
           std::to_string(ApiSettings::kLeastKeyLength) + " to " +
           std::to_string(ApiSettings::kMostKeyLength);
  }
  return std::nullopt;
}

bool IsHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// An origin as a browser names it in Origin: scheme and host in lower case, the scheme's default
// port left out. None when text is no origin: "http://" or "https://", a host (a name, an IPv4
// address or an IPv6 address in brackets) and an optional port, nothing after it (no path, not
// even "/").
std::optional<std::string> BrowserOrigin(const std::string& text) {
  const std::string lower = LowerCase(text);
  std::string_view rest = lower;
  std::string_view scheme;
  for (const std::string_view known : {"http://", "https://"}) {
    if (rest.starts_with(known)) scheme = known;
  }
  if (scheme.empty()) return std::nullopt;
  rest.remove_prefix(scheme.size());
  size_t hostEnd = 0;
  if (rest.starts_with('[')) {
    hostEnd = rest.find(']');
    if (hostEnd == std::string_view::npos || hostEnd == 1) return std::nullopt;
    const std::string_view address = rest.substr(1, hostEnd - 1);
    if (address.find_first_not_of("0123456789abcdef:.") != std::string_view::npos) {
      return std::nullopt;
    }
    ++hostEnd;
  } else {
    hostEnd = std::min(rest.find(':'), rest.size());
    if (hostEnd == 0 || !std::all_of(rest.begin(), rest.begin() + hostEnd, IsHostCharacter)) {
      return std::nullopt;
    }
  }
  const std::string_view host = rest.substr(0, hostEnd);
  std::string_view port = rest.substr(hostEnd);
  if (!port.empty()) {
    uint16_t number = 0;
    if (!port.starts_with(':') || port.size() > 6 || !ParseWholeNumber(port.substr(1), number) ||
        number == 0) {
      return std::nullopt;
    }
    if ((scheme == "http://" && number == 80) || (scheme == "https://" && number == 443)) {
      port = {};
    }
  }
  return std::string(scheme) + std::string(host) + std::string(port);
}

// The words of text split at blanks and tabs.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = text.find_first_not_of(" \t", at)) != std::string::npos) {
    const size_t end = std::min(text.find_first_of(" \t", at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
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
  const std::string alarm =
      store_.ReadString(file, "CASHDRAWER", "Larm", std::to_string(kDefaultDrawerAlarmSeconds));
  if (!ParseWholeNumber(alarm, fields_.drawerAlarmSeconds)) {
    fields_.drawerAlarmSeconds = kDefaultDrawerAlarmSeconds;
    log_.Record("[CASHDRAWER] Larm=" + alarm + " is no number of seconds; " +
                std::to_string(kDefaultDrawerAlarmSeconds) + " is used");
  }
  const std::string identifier = store_.ReadString(file, "LCD", "ID", kDefaultDisplay);
  fields_.displayIdentifier = identifier;
  const std::string centre1 = store_.ReadString(file, "LCD", "Div_FastC1", kNo);
  const std::string centre2 = store_.ReadString(file, "LCD", "Div_FastC2", kNo);
  fields_.centreRow1 = IsYes(centre1);
  fields_.centreRow2 = IsYes(centre2);
  log_.RecordChange(
      ConfigurationLoaded(file, fields_.displayIdentifier, centre1, centre2, fields_.drawerKind));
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
      log_.RecordChange(WebPageNotServed("[WEBB] Adress=" + settings.address + " has no Port="));
    }
    return std::nullopt;
  }
  if (!ParseWholeNumber(port, settings.port) || settings.port == 0) {
    log_.RecordChange(WebPageNotServed("[WEBB] Port=" + port + " is not a port number (1-65535)"));
    return std::nullopt;
  }
  return settings;
}

std::string Configuration::ReadStatusFileName() {
  return store_.ReadString(ConfigFileName(process_), "STATUS", "Fil", "");
}

std::optional<ApiSettings> Configuration::ReadApiSettings() {
  const std::string file = ConfigFileName(process_);
  const auto read = [&](const char* key) { return store_.ReadString(file, "API", key, ""); };
  const std::string port = read("Port");
  const std::string address = read("Adress");
  const std::string key = read("Nyckel");
  const std::string origins = read("Ursprung");
  if (port.empty() && address.empty() && key.empty() && origins.empty()) return std::nullopt;
  const auto notServed = [&](const std::string& why) {
    log_.RecordChange(ApiNotServed("[API] " + why));
    return std::nullopt;
  };
  ApiSettings settings;
  if (port.empty()) return notServed("has no Port=");
  if (!ParseWholeNumber(port, settings.port) || settings.port == 0) {
    return notServed("Port=" + port + " is not a port number (1-65535)");
  }
  if (const std::optional<std::string> fault = KeyFault(key)) return notServed(*fault);
  settings.key = key;
  if (!address.empty()) settings.address = address;
  for (const std::string& word : Words(origins)) {
    const std::optional<std::string> origin = BrowserOrigin(word);
    if (!origin) {
      return notServed("Ursprung= has \"" + word +
                       "\", which is no origin (http:// or https://, a host, an optional port and "
                       "nothing after it)");
    }
    settings.origins.push_back(*origin);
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
