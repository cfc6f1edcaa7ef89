#include "ui/MainForm.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/KelvoError.h"
#include "platform/fake/FakeApplication.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeMenuDisplay.h"
#include "platform/fake/FakeMessagePump.h"
#include "platform/fake/FakeNotificationArea.h"
#include "platform/fake/FakeProcessInfo.h"
#include "platform/fake/FakeTimerHost.h"

namespace kelvo {
namespace {

using Events = std::vector<std::string>;

// What loading the settings does: the panel's fields read and shown, the shared state read, the
// display connected and greeted.
Events LoadingEvents(const std::string& display) {
  return {"read CASHDRAWER/ID",       "read LCD/ID",         "read LCD/Div_FastC1",
          "read LCD/Div_FastC2",      "fields shown",        "read LCD/ID",
          "read LCD/Div_FastC1",      "read LCD/Div_FastC2", "connect " + display,
          "display Kelvo|Vovovozudar"};
}

// The events in order, one list after another.
Events Then(Events first, const Events& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}
using Operation = NotificationArea::Operation;
constexpr NotificationArea::IconHandle kIcon = 0x5A5A;
constexpr uint32_t kRightButtonDown = 0x204;
constexpr uint32_t kLeftButtonDoubleClick = 0x203;

// Everything the tests watch, in one list: configuration reads and writes, the display, the
// mirror, the panel and the notification area.
struct Log {
  Events events;
  void Add(std::string event) { events.push_back(std::move(event)); }
};

struct MemoryStore : ProfileStore {
  Log& log;
  std::map<std::string, std::string> values;
  std::string refusedKey;
  explicit MemoryStore(Log& l) : log(l) {}
  std::string ReadString(const std::string&, const std::string& section, const std::string& key,
                         const std::string& defaultValue) override {
    log.Add("read " + section + "/" + key);
    auto found = values.find(section + "/" + key);
    return found == values.end() ? defaultValue : found->second;
  }
  bool WriteString(const std::string&, const std::string& section, const std::string& key,
                   const std::string& value) override {
    if (key == refusedKey) return false;
    log.Add("write " + section + "/" + key + "=" + value);
    values[section + "/" + key] = value;
    return true;
  }
};

struct Display : DisplayConnector, DisplayRouting, MirrorRows {
  Log& log;
  std::function<void()> duringConnect;
  explicit Display(Log& l) : log(l) {}
  bool ConnectDisplay(const std::string& identifier) override {
    log.Add("connect " + identifier);
    if (duringConnect) duringConnect();
    return true;
  }
  void ShowTwoRows(const std::string& row1, bool, bool, const std::string& row2, bool,
                   bool) override {
    log.Add("display " + row1 + "|" + row2);
  }
  void ShowLabelValueRows(const std::string&, const std::string&, const std::string&,
                          const std::string&) override {}
  void SetRow1Caption(const std::string&) override {}
  void SetRow2Caption(const std::string&) override {}
};

struct PanelView : SettingsPanelView {
  Log& log;
  bool visible = false;
  explicit PanelView(Log& l) : log(l) {}
  bool PanelVisible() override { return visible; }
  void SetPanelVisible(bool v) override {
    log.Add(v ? "panel shown" : "panel hidden");
    visible = v;
  }
  void FocusDisplayIdentifier() override { log.Add("focus identifier"); }
  void ShowFields() override { log.Add("fields shown"); }
};

// The program from the window's non-visual components on, over fakes.
struct Program {
  Program() {
    area.script = [this](const FakeNotificationArea::Call& call) -> std::optional<bool> {
      const char* names[] = {"add", "modify", "delete", "?", "version"};
      log.Add(std::string("icon ") + names[static_cast<int>(call.operation)]);
      return std::nullopt;
    };
    app.hasMainWindow = false;  // as while the window is being created
  }

  void StartUp() {
    form = std::make_unique<MainForm>(app, tray, dialogs, configuration, view, menus, kIcon);
    form->FormCreate();
    app.hasMainWindow = true;
  }

  bool IconShown() const { return !area.Icons().empty(); }
  void RightClickIcon(int choice) {
    menus.choice = choice;
    area.Deliver(tray.Record().uID, kRightButtonDown);
  }

  Log log;
  FakeMessagePump pump;
  FakeTimerHost timers{pump};
  FakeNotificationArea area;
  FakeApplication app;
  FakeDialogs dialogs;
  FakeMenuDisplay menus;
  FakeProcessInfo process;
  MemoryStore store{log};
  Display display{log};
  PanelView view{log};
  SettingsPanel settings;
  ServerState state;
  Configuration configuration{store, process, settings, state, display, display, display, dialogs};
  TTrayIcon tray{area, app, timers, pump, true};
  std::unique_ptr<MainForm> form;
};

class MainFormTest : public ::testing::Test, protected Program {};

// The icon is there, with its picture and hint, before the configuration is read; the window stays
// hidden without a taskbar entry; the icon's convention becomes version 3 only after the greeting.
TEST_F(MainFormTest, StartUpAddsTheIconFirstAndKeepsTheWindowHidden) {
  StartUp();
  const Events expected = Then(
      Then({"icon modify", "icon modify",
            "icon add",  // hint and picture set, then the icon added
            "icon modify", "icon add", "icon version"},  // the end of loading: refresh, add again
           LoadingEvents("Unit1")),
      {"icon version"});
  EXPECT_EQ(log.events, expected);
  ASSERT_EQ(area.Icons().size(), 1u);
  const NotificationArea::IconRecord& shown = area.Icons().begin()->second;
  EXPECT_EQ(std::string(shown.szTip.data()), "Kelvo vovovozudar server");
  EXPECT_EQ(shown.hIcon, kIcon);
  EXPECT_EQ(area.calls.back().record.uVersion, 3u);
  EXPECT_FALSE(app.showMainWindowAtStart);
  EXPECT_FALSE(app.mainWindowVisible);
  EXPECT_FALSE(app.taskbarEntryVisible);
  EXPECT_TRUE(tray.MinimizeToTray());
}

// An error a display control raises at start-up is reported; the icon is set up all the same.
TEST_F(MainFormTest, AnErrorWhileLoadingIsReportedAndStartUpGoesOn) {
  display.duringConnect = [] { throw KelvoError("Open: no service object"); };
  StartUp();
  EXPECT_EQ(dialogs.shown, Events{"Error report: Open: no service object"});
  EXPECT_EQ(area.calls.back().record.uVersion, 3u);
  EXPECT_TRUE(tray.MinimizeToTray());
}

TEST_F(MainFormTest, MenusHaveTheirEntriesInOrderAndNoDefault) {
  StartUp();
  auto captions = [](const TPopupMenu& menu) {
    Events result;
    for (const auto& item : menu.Items()) {
      result.push_back(item.Caption);
      EXPECT_FALSE(item.Default) << item.Name;
    }
    return result;
  };
  EXPECT_EQ(captions(form->PopupMenu1),
            (Events{"Inst\xE4llningar", "F\xF6rminska", "-", "Avsluta"}));
  EXPECT_EQ(captions(form->PopupMenu2), (Events{"\xD6ppna", "-", "Avsluta"}));
  EXPECT_EQ(tray.PopupMenu(), &form->PopupMenu2);

  // The right button opens the icon menu; a double click runs nothing.
  RightClickIcon(MenuDisplay::kNothingChosen);
  ASSERT_EQ(menus.shown.size(), 1u);
  EXPECT_EQ(menus.shown[0].entries, captions(form->PopupMenu2));
  EXPECT_EQ(menus.shown[0].defaultEntry, MenuDisplay::kNothingChosen);
  area.Deliver(tray.Record().uID, kLeftButtonDoubleClick);
  EXPECT_EQ(menus.shown.size(), 1u);
  EXPECT_FALSE(app.mainWindowVisible);
}

// The window states: (state, event) -> (what the desktop shows, next state).
TEST_F(MainFormTest, WindowStates) {
  enum class State { kHidden, kShown, kEnding };
  using Event = std::function<void(Program&)>;
  auto iconMenu = [](int choice) -> Event {
    return [choice](Program& t) { t.RightClickIcon(choice); };
  };
  auto windowMenu = [](int choice) -> Event {
    return [choice](Program& t) {
      t.menus.choice = choice;
      t.form->PopupMenu1.Popup(0, 0);
    };
  };
  auto close = [](Dialogs::Answer answer) -> Event {
    return [answer](Program& t) {
      t.dialogs.answer = answer;
      t.form->Close();
    };
  };
  // The session ends only when the question allows it.
  auto logOff = [](Dialogs::Answer answer) -> Event {
    return [answer](Program& t) {
      t.dialogs.answer = answer;
      if (t.form->FormCloseQuery()) t.app.Terminate();
    };
  };
  struct Case {
    const char* event;
    State from;
    Event raise;
    State to;
  };
  const Case cases[] = {
      {"\xD6ppna", State::kHidden, iconMenu(0), State::kShown},
      {"Avsluta in the icon menu", State::kHidden, iconMenu(2), State::kEnding},
      {"F\xF6rminska", State::kShown, windowMenu(1), State::kHidden},
      {"Avsluta in the window menu", State::kShown, windowMenu(3), State::kEnding},
      {"close, &Nej", State::kShown, close(Dialogs::Answer::kNo), State::kHidden},
      {"close, &Ja", State::kShown, close(Dialogs::Answer::kYes), State::kEnding},
      {"close, box closed", State::kShown, close(Dialogs::Answer::kDismissed), State::kEnding},
      {"minimised", State::kShown,
       [](Program& t) {
         t.app.minimized = true;
         t.app.Raise(Application::Event::kMinimized);
       },
       State::kHidden},
      {"log-off, &Nej", State::kHidden, logOff(Dialogs::Answer::kNo), State::kHidden},
      {"log-off, &Nej while shown", State::kShown, logOff(Dialogs::Answer::kNo), State::kHidden},
      {"log-off, &Ja", State::kHidden, logOff(Dialogs::Answer::kYes), State::kEnding},
  };
  for (const Case& c : cases) {
    // A fresh program for each case.
    Program t;
    t.StartUp();
    if (c.from == State::kShown) t.RightClickIcon(0);
    c.raise(t);
    const bool shown = t.app.mainWindowVisible;
    EXPECT_EQ(t.app.terminated, c.to == State::kEnding) << c.event;
    if (c.to == State::kEnding) continue;
    // Exactly one of the two: the window with its taskbar entry, or the icon.
    EXPECT_EQ(shown, c.to == State::kShown) << c.event;
    EXPECT_EQ(t.app.taskbarEntryVisible, shown) << c.event;
    EXPECT_EQ(t.IconShown(), !shown) << c.event;
  }
}

// A restarted notification area gets the icon back only while the window is hidden.
TEST_F(MainFormTest, TheRestartedNotificationAreaGetsTheIconOnlyWhileHidden) {
  StartUp();
  area.ForgetIcons();
  app.Raise(Application::Event::kShellRestarted);
  EXPECT_TRUE(IconShown());
  RightClickIcon(0);  // "Öppna"
  area.ForgetIcons();
  app.Raise(Application::Event::kShellRestarted);
  EXPECT_FALSE(IconShown());
}

TEST_F(MainFormTest, SettingsPanelOpensClosesAndSaves) {
  StartUp();
  log.events.clear();
  form->Instllningar1Click();
  form->Instllningar1Click();  // already open: only the focus moves
  EXPECT_EQ(log.events,
            (Events{"panel shown", "focus identifier", "panel shown", "focus identifier"}));

  // Typed but closed: nothing is written, the fields keep what was typed.
  settings.ed_LCDDisplayID = "Epson kompatibel comport 4";
  settings.co_Kassalada = "OLIVETTI";
  log.events.clear();
  form->bu_stangClick();
  EXPECT_EQ(log.events, Events{"panel hidden"});
  EXPECT_EQ(settings.co_Kassalada, "OLIVETTI");
  EXPECT_EQ(state.DisplayInfo.ID, "Unit1");

  // The panel is still open after the window went to the notification area and came back.
  form->Instllningar1Click();
  RightClickIcon(0);
  form->STng1Click();
  RightClickIcon(0);
  EXPECT_TRUE(view.visible);

  log.events.clear();
  form->bu_sparaClick();
  const Events expected =
      Then({"write LCD/ID=Epson kompatibel comport 4", "write LCD/Div_FastC1=N",
            "write LCD/Div_FastC2=N", "write CASHDRAWER/ID=OLIVETTI", "panel hidden"},
           LoadingEvents("Epson kompatibel comport 4"));
  EXPECT_EQ(log.events, expected);
}

// A refused write is the caller's to report; the panel stays open and nothing is read back.
TEST_F(MainFormTest, ARefusedSaveKeepsThePanelOpen) {
  StartUp();
  form->Instllningar1Click();
  store.refusedKey = "Div_FastC1";
  log.events.clear();
  EXPECT_THROW(form->bu_sparaClick(), KelvoError);
  EXPECT_EQ(log.events, Events{"write LCD/ID=Unit1"});
  EXPECT_TRUE(view.visible);
}

}  // namespace
}  // namespace kelvo
