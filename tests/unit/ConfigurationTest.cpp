#include "server/Configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/KelvoError.h"
#include "tests/support/FakeProcessInfo.h"
#include "tests/support/IniFileProfileStore.h"
#include "tests/support/RecordingLog.h"
#include "tests/unit/TempFolder.h"

namespace kelvo {
namespace {

TEST(ConfigDirectory, ProgramDirectoryAndPerUserLocation) {
  FakeProcessInfo process;
  process.moduleFileName = "C:\\Pos\\server.exe";
  EXPECT_EQ(ConfigDirectory(ConfigLocation::kProgramDirectory, process), "C:\\Pos\\");
  EXPECT_EQ(ConfigFileName(process), "C:\\Pos\\KELVOVFD.INI");
  process.moduleFileName = "server.exe";
  EXPECT_EQ(ConfigDirectory(ConfigLocation::kProgramDirectory, process), "");

  process.moduleFileName = "C:\\Pos\\server.exe";
  const struct {
    std::string user, expected;
  } users[] = {
      {"anna", "C:\\documents and settings\\anna\\"},
      {"DOM\\anna", "C:\\documents and settings\\DOM\\"},  // the part before the last "\"
      {"a\\b\\c", "C:\\documents and settings\\b\\"},
      {"x/y", "C:\\documents and settings\\x\\"},
      {"p\\q/r", "C:\\documents and settings\\p\\q\\"},  // "/" rules over "\", on the whole name
  };
  for (const auto& u : users) {
    process.userName = u.user;
    EXPECT_EQ(ConfigDirectory(ConfigLocation::kPerUser, process), u.expected) << u.user;
  }
}

TEST(ConfigDirectory, TheCashRegisterProgramNamesItsOwnDirectory) {
  FakeProcessInfo process;
  process.moduleFileName = "C:\\Kassa\\kassa.exe";
  process.arguments = {"/server"};
  EXPECT_EQ(ConfigFileName(process), "KELVOVFD.INI");
  process.arguments = {"/server", "//srv/conf\\/"};
  EXPECT_EQ(ConfigFileName(process), "srvconf\\KELVOVFD.INI");
  process.arguments = {"/server", "x", "\\\\srv\\conf\\"};
  EXPECT_EQ(ConfigFileName(process), "\\\\srv\\conf\\KELVOVFD.INI");
  process.moduleFileName = "C:\\Kassa\\KASSA.EXE";  // exact match only
  EXPECT_EQ(ConfigFileName(process), "C:\\documents and settings\\anna\\KELVOVFD.INI");
}

TEST(ConfigFileName, ServerFlagCountsAsFirstOrSecondArgumentInAnyCase) {
  FakeProcessInfo process;
  const std::string perUser = "C:\\documents and settings\\anna\\KELVOVFD.INI";
  const std::string program = "C:\\Pos\\KELVOVFD.INI";
  const struct {
    std::vector<std::string> arguments;
    std::string expected;
  } cases[] = {
      {{}, program},
      {{"/server"}, perUser},
      {{"/SERVER"}, perUser},
      {{"x", "/Server"}, perUser},
      {{"x", "y", "/server"}, program},
      {{"server"}, program},
  };
  for (const auto& c : cases) {
    process.arguments = c.arguments;
    EXPECT_EQ(ConfigFileName(process), c.expected);
  }
}

// Refuses writes of one key, to show where a save stops.
struct RefusingStore : IniFileProfileStore {
  std::string refusedKey;
  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override {
    if (key == refusedKey && section == "LCD") return false;
    return IniFileProfileStore::WriteString(file, section, key, value);
  }
};

class ConfigurationTest : public ::testing::Test {
 protected:
  ConfigurationTest() {
    // The program's folder in its Windows form, "...\Pos\": here the configuration file is the
    // file "Pos\KELVOVFD.INI" inside the test's own folder.
    process.moduleFileName = folder.Path().string() + "/Pos\\kelvovfd.exe";
    file = folder.Path().string() + "/Pos\\KELVOVFD.INI";
  }
  void WriteIni(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  std::string ReadIni() {
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
  }

  TempFolder folder{"kelvo-config"};
  std::string file;
  RefusingStore store;
  FakeProcessInfo process;
  SettingsFields panel;
  ServerState state;
  RecordingLog log;
  Configuration config{store, process, panel, state, log};
};

TEST_F(ConfigurationTest, WithoutAFileTheDefaultsApply) {
  panel.drawerKind = "OLIVETTI";
  int filled = 0;
  int read = 0;
  config.OnFieldsFilled = [&] { ++filled; };
  config.OnSettingsRead = [&] { read += filled; };
  config.ReadSettings();
  EXPECT_EQ(panel.drawerKind, "Anv\xE4nds ej");
  EXPECT_EQ(panel.displayIdentifier, "Unit1");
  EXPECT_FALSE(panel.centreRow1);
  EXPECT_FALSE(panel.centreRow2);
  EXPECT_EQ(state.displayIdentifier, "Unit1");
  EXPECT_TRUE(state.displayActive);
  EXPECT_EQ(read, 1) << "the fields are filled before the settings count as read";
}

TEST_F(ConfigurationTest, OnlyAnExactJCentres) {
  WriteIni(
      "[LCD]\r\nID=Epson kompatibel comport 3\r\nDiv_FastC1=J\r\nDiv_FastC2=j\r\n"
      "[CASHDRAWER]\r\nID=SHARPUPV5500D2\r\n");
  config.ReadSettings();
  EXPECT_TRUE(panel.centreRow1);
  EXPECT_FALSE(panel.centreRow2);
  EXPECT_TRUE(state.centreRow1);
  EXPECT_FALSE(state.centreRow2);
  EXPECT_EQ(panel.drawerKind, "SHARPUPV5500D2");
  EXPECT_EQ(state.displayIdentifier, "Epson kompatibel comport 3");
}

// The left-open alarm is read with the settings: 60 seconds unless the file says otherwise, 0 for
// never; a value that is no number of seconds keeps 60 and says so in the log.
TEST_F(ConfigurationTest, TheDrawersAlarmIsReadWithTheSettings) {
  const struct {
    const char* section;
    uint32_t seconds;
    bool logged;
  } cases[] = {
      {"[CASHDRAWER]\r\nID=OLIVETTI\r\n", 60, false},
      {"[CASHDRAWER]\r\nLarm=15\r\n", 15, false},
      {"[CASHDRAWER]\r\nLarm=0\r\n", 0, false},
      {"[CASHDRAWER]\r\nLarm=-5\r\n", 60, true},
      {"[CASHDRAWER]\r\nLarm=1 min\r\n", 60, true},
      {"[CASHDRAWER]\r\nLarm=99999999999\r\n", 60, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    WriteIni(c.section);
    log.events.clear();
    panel.drawerAlarmSeconds = 7;
    config.ReadSettings();
    EXPECT_EQ(panel.drawerAlarmSeconds, c.seconds);
    bool logged = false;
    for (const std::string& line : log.events) logged |= line.starts_with("[CASHDRAWER] Larm=");
    EXPECT_EQ(logged, c.logged);
  }
  // Saving the panel's fields leaves the alarm in the file as it was.
  WriteIni("[CASHDRAWER]\r\nLarm=15\r\n");
  config.ReadSettings();
  config.WriteSettings();
  EXPECT_NE(ReadIni().find("Larm=15\r\n"), std::string::npos) << ReadIni();
}

TEST_F(ConfigurationTest, WritingWritesAllFourKeys) {
  WriteIni("[LCD]\r\nDiv_FastC1=j\r\n");
  config.ReadSettings();
  panel.displayIdentifier = "Epson kompatibel comport 2";
  panel.drawerKind = "Anv\xE4nds ej";
  config.WriteSettings();
  EXPECT_EQ(ReadIni(),
            "[LCD]\r\nDiv_FastC1=N\r\nID=Epson kompatibel comport 2\r\nDiv_FastC2=N\r\n"
            "[CASHDRAWER]\r\nID=Anv\xE4nds ej\r\n");
}

TEST_F(ConfigurationTest, ARefusedWriteStopsTheWritingThere) {
  store.refusedKey = "Div_FastC1";
  panel.displayIdentifier = "Epson kompatibel comport 4";
  panel.centreRow2 = true;
  try {
    config.WriteSettings();
    FAIL() << "no error";
  } catch (const KelvoError& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + file);
  }
  EXPECT_EQ(ReadIni(), "[LCD]\r\nID=Epson kompatibel comport 4\r\n");
}

TEST_F(ConfigurationTest, TheWebPageIsServedOnlyWithAValidPort) {
  const struct {
    std::string section;
    std::optional<WebPageSettings> settings;
    std::string logged;
  } cases[] = {
      {"", std::nullopt, ""},
      {"[WEBB]\r\n", std::nullopt, ""},
      {"[WEBB]\r\nPort=8080\r\n", WebPageSettings{"", 8080}, ""},
      {"[webb]\r\nport=1\r\nAdress=192.168.1.20\r\n", WebPageSettings{"192.168.1.20", 1}, ""},
      {"[WEBB]\r\nPort=65535\r\nAdress=::1\r\n", WebPageSettings{"::1", 65535}, ""},
      {"[WEBB]\r\nPort=65536\r\n", std::nullopt,
       "Web page not served: [WEBB] Port=65536 is not a port number (1-65535)"},
      {"[WEBB]\r\nPort=0\r\n", std::nullopt,
       "Web page not served: [WEBB] Port=0 is not a port number (1-65535)"},
      {"[WEBB]\r\nPort=80a\r\n", std::nullopt,
       "Web page not served: [WEBB] Port=80a is not a port number (1-65535)"},
      {"[WEBB]\r\nAdress=10.0.0.2\r\n", std::nullopt,
       "Web page not served: [WEBB] Adress=10.0.0.2 has no Port="},
  };
  for (const auto& c : cases) {
    WriteIni("[LCD]\r\nID=Unit1\r\n" + c.section);
    log.events.clear();
    EXPECT_EQ(config.ReadWebPageSettings(), c.settings) << c.section;
    EXPECT_EQ(log.events,
              c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logged});
  }
}

TEST_F(ConfigurationTest, SavingTheSettingsKeepsTheWebPageSection) {
  WriteIni("[WEBB]\r\nPort=8080\r\nAdress=192.168.1.20\r\n[LCD]\r\nID=Unit1\r\n");
  config.ReadSettings();
  panel.centreRow1 = true;
  config.WriteSettings();
  EXPECT_EQ(config.ReadWebPageSettings(), (WebPageSettings{"192.168.1.20", 8080}));
  EXPECT_TRUE(ReadIni().starts_with("[WEBB]\r\nPort=8080\r\nAdress=192.168.1.20\r\n[LCD]\r\n"));
}

// The status file's path is taken as written (code page 1252); none without the key, and saving
// the settings keeps it.
TEST_F(ConfigurationTest, TheStatusFileIsThePathWrittenAndSavingKeepsIt) {
  const struct {
    std::string section;
    std::string path;
  } cases[] = {
      {"", ""},
      {"[STATUS]\r\n", ""},
      {"[STATUS]\r\nFil=\r\n", ""},
      {"[status]\r\nfil=C:\\Program Files\\windows_exporter\\textfile_inputs\\k\xF6k.prom\r\n",
       "C:\\Program Files\\windows_exporter\\textfile_inputs\\k\xF6k.prom"},
  };
  for (const auto& c : cases) {
    WriteIni("[LCD]\r\nID=Unit1\r\n" + c.section);
    EXPECT_EQ(config.ReadStatusFileName(), c.path) << c.section;
  }
  config.ReadSettings();
  config.WriteSettings();
  EXPECT_EQ(config.ReadStatusFileName(), cases[3].path);
}

const std::string kApiKey = "0123456789abcdefghijklmnopqrstuV-_";  // 34 characters

ApiSettings Api(uint16_t port, std::string address = "127.0.0.1",
                std::vector<std::string> origins = {}, std::string key = kApiKey) {
  ApiSettings settings;
  settings.port = port;
  settings.address = std::move(address);
  settings.key = std::move(key);
  settings.origins = std::move(origins);
  return settings;
}

TEST_F(ConfigurationTest, TheLocalApiIsServedOnlyWithValidSettings) {
  const std::string key = "Nyckel=" + kApiKey + "\r\n";
  const std::string notServed = "Local API not served: [API] ";
  const struct {
    std::string section;
    std::optional<ApiSettings> settings;
    std::string logged;
  } cases[] = {
      {"", std::nullopt, ""},
      {"[API]\r\n", std::nullopt, ""},
      {"[API]\r\nPort=\r\nNyckel=\r\n", std::nullopt, ""},
      // The loopback address unless another is given.
      {"[API]\r\nPort=8088\r\n" + key, Api(8088), ""},
      {"[api]\r\nport=1\r\nAdress=\r\n" + key, Api(1), ""},
      {"[API]\r\nPort=65535\r\nAdress=::1\r\n" + key, Api(65535, "::1"), ""},
      {"[API]\r\nPort=8088\r\nAdress=192.168.1.20\r\n" + key, Api(8088, "192.168.1.20"), ""},
      // The port.
      {"[API]\r\n" + key, std::nullopt, notServed + "has no Port="},
      {"[API]\r\nPort=0\r\n" + key, std::nullopt,
       notServed + "Port=0 is not a port number (1-65535)"},
      {"[API]\r\nPort=65536\r\n" + key, std::nullopt,
       notServed + "Port=65536 is not a port number (1-65535)"},
      {"[API]\r\nPort=80a\r\n" + key, std::nullopt,
       notServed + "Port=80a is not a port number (1-65535)"},
      // The key: its fault, never its text.
      {"[API]\r\nPort=8088\r\n", std::nullopt, notServed + "has no Nyckel="},
      {"[API]\r\nPort=8088\r\nNyckel=hemligt-men-kort\r\n", std::nullopt,
       notServed + "Nyckel= has 16 characters, not 32 to 256"},
      {"[API]\r\nPort=8088\r\nNyckel=" + kApiKey.substr(0, 31) + "\r\n", std::nullopt,
       notServed + "Nyckel= has 31 characters, not 32 to 256"},
      {"[API]\r\nPort=8088\r\nNyckel=" + kApiKey.substr(0, 32) + "\r\n",
       Api(8088, "127.0.0.1", {}, kApiKey.substr(0, 32)), ""},
      {"[API]\r\nPort=8088\r\nNyckel=" + std::string(256, 'k') + "\r\n",
       Api(8088, "127.0.0.1", {}, std::string(256, 'k')), ""},
      {"[API]\r\nPort=8088\r\nNyckel=" + std::string(257, 'k') + "\r\n", std::nullopt,
       notServed + "Nyckel= has 257 characters, not 32 to 256"},
      {"[API]\r\nPort=8088\r\nNyckel=" + kApiKey + "+/=\r\n", std::nullopt,
       notServed + "Nyckel= has a character other than A-Z a-z 0-9 - _"},
      {"[API]\r\nPort=8088\r\nNyckel=" + kApiKey + " x\r\n", std::nullopt,
       notServed + "Nyckel= has a character other than A-Z a-z 0-9 - _"},
      {"[API]\r\nPort=8088\r\nNyckel=r\xE4ksm\xF6rg\xE5s-r\xE4ksm\xF6rg\xE5s-"
       "r\xE4ksm\xF6rg\xE5s\r\n",
       std::nullopt, notServed + "Nyckel= has a character other than A-Z a-z 0-9 - _"},
      // The sites: exact origins, as a browser names them.
      {"[API]\r\nPort=8088\r\n" + key +
           "Ursprung=https://kassa.example.com  http://localhost:3000\thttp://[::1]:8000\r\n",
       Api(8088, "127.0.0.1",
           {"https://kassa.example.com", "http://localhost:3000", "http://[::1]:8000"}),
       ""},
      {"[API]\r\nPort=8088\r\n" + key +
           "Ursprung=HTTPS://Kassa.Example.COM:443 http://192.168.1.5:80 "
           "https://x.example:8443\r\n",
       Api(8088, "127.0.0.1",
           {"https://kassa.example.com", "http://192.168.1.5", "https://x.example:8443"}),
       ""},
  };
  for (const auto& c : cases) {
    WriteIni("[LCD]\r\nID=Unit1\r\n" + c.section);
    log.events.clear();
    EXPECT_EQ(config.ReadApiSettings(), c.settings) << c.section;
    EXPECT_EQ(log.events,
              c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logged})
        << c.section;
  }
  // What is no origin, named in the log as written.
  for (const std::string origin :
       {"https://kassa.example.com/", "https://kassa.example.com/kassa", "kassa.example.com",
        "ftp://kassa.example.com", "https://", "https://:8080", "https://kassa.example.com:",
        "https://kassa.example.com:0", "https://kassa.example.com:65536",
        "https://user@kassa.example.com", "https://kassa.example.com?x", "http://[::1",
        "http://[]:80", "http://[::g]:80", "http://ka_ssa:80", "null", "*"}) {
    WriteIni("[API]\r\nPort=8088\r\n" + key + "Ursprung=http://localhost:3000 " + origin + "\r\n");
    log.events.clear();
    EXPECT_EQ(config.ReadApiSettings(), std::nullopt) << origin;
    EXPECT_EQ(log.events,
              std::vector<std::string>{notServed + "Ursprung= has \"" + origin +
                                       "\", which is no origin (http:// or https://, "
                                       "a host, an optional port and nothing after it)"});
  }
}

TEST_F(ConfigurationTest, SavingTheSettingsKeepsTheLocalApiSection) {
  const std::string section = "[API]\r\nPort=8088\r\nAdress=127.0.0.1\r\nNyckel=" + kApiKey +
                              "\r\nUrsprung=https://kassa.example.com http://localhost:3000\r\n";
  WriteIni("[LCD]\r\nID=Unit1\r\n" + section + "[CASHDRAWER]\r\nID=OLIVETTI\r\n");
  config.ReadSettings();
  panel.displayIdentifier = "Epson kompatibel comport 2";
  panel.drawerKind = "Anv\xE4nds ej";
  config.WriteSettings();
  EXPECT_NE(ReadIni().find(section), std::string::npos) << ReadIni();
  EXPECT_EQ(config.ReadApiSettings(),
            Api(8088, "127.0.0.1", {"https://kassa.example.com", "http://localhost:3000"}));
}

}  // namespace
}  // namespace kelvo
