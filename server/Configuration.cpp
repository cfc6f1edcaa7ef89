#include "server/Configuration.h"

#include <algorithm>

#include "platform/KelvoError.h"
#include "server/TextUtils.h"

namespace kelvo {

namespace {

constexpr char kFileName[] = "KELVOVFD.INI";
constexpr char kDrawerNone[] = "Anv\xE4nds ej";
constexpr char kDefaultDisplay[] = "Unit1";

int32_t Count(const std::string& text, char c) {
  return static_cast<int32_t>(std::count(text.begin(), text.end(), c));
}

}  // namespace

std::string GetConfigDirectory(int32_t mode, ProcessInfo& process) {
  const std::string path = process.ModuleFileName();
  if (mode == -1) {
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
  return GetConfigDirectory(perUser ? -1 : 1, process) + kFileName;
}

std::string DiagnosticLogFileName(ProcessInfo& process) {
  std::string directory = ConfigFileName(process);
  directory.resize(directory.size() - (sizeof kFileName - 1));
  if (directory.empty()) directory = GetConfigDirectory(1, process);
  return directory + "kelvovfd.log";
}

void Configuration::LoadSettings() {
  const std::string file = ConfigFileName(process_);
  panel_.co_Kassalada = store_.ReadString(file, "CASHDRAWER", "ID", kDrawerNone);
  panel_.ed_LCDDisplayID = store_.ReadString(file, "LCD", "ID", kDefaultDisplay);
  const std::string centre1 = store_.ReadString(file, "LCD", "Div_FastC1", "N");
  const std::string centre2 = store_.ReadString(file, "LCD", "Div_FastC2", "N");
  panel_.cb_CRad1 = centre1 == "J";
  panel_.cb_CRad2 = centre2 == "J";
  log_.Record("Configuration loaded from " + file + ": [LCD] ID=" + panel_.ed_LCDDisplayID +
              ", Div_FastC1=" + centre1 + ", Div_FastC2=" + centre2 +
              "; [CASHDRAWER] ID=" + panel_.co_Kassalada);
  if (std::function<void()> onPanelFilled = OnPanelFilled) onPanelFilled();

  state_.DisplayActive = "J";
  state_.DisplayInfo.ID = store_.ReadString(file, "LCD", "ID", kDefaultDisplay);
  state_.CenterRow1 = store_.ReadString(file, "LCD", "Div_FastC1", "N") == "J";
  state_.CenterRow2 = store_.ReadString(file, "LCD", "Div_FastC2", "N") == "J";

  // Requests may be handled while the display connects; they see the new state.
  const std::string identifier = state_.DisplayInfo.ID;
  if (!connector_.ConnectDisplay(identifier)) {
    dialogs_.ShowFailure(kConnectionFailure);
    state_.DisplayActive = "N";
  }

  routing_.ShowTwoRows("Kelvo", state_.CenterRow1, false, "Vovovozudar", state_.CenterRow2, false);
  mirror_.SetRow1Caption("Kelvo");
  mirror_.SetRow2Caption("Vovovozudar");
}

void Configuration::bu_sparaClick(const std::function<void()>& hidePanel) {
  const std::string file = ConfigFileName(process_);
  auto write = [&](const char* section, const char* key, const std::string& value) {
    if (!store_.WriteString(file, section, key, value)) {
      throw KelvoError("Unable to write to " + file);
    }
  };
  write("LCD", "ID", panel_.ed_LCDDisplayID);
  write("LCD", "Div_FastC1", panel_.cb_CRad1 ? "J" : "N");
  write("LCD", "Div_FastC2", panel_.cb_CRad2 ? "J" : "N");
  write("CASHDRAWER", "ID", panel_.co_Kassalada);
  hidePanel();
  LoadSettings();
}

}  // namespace kelvo
