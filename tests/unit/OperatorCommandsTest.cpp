#include "ui/OperatorCommands.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/KelvoError.h"
#include "tests/support/DisplayThreadDevices.h"
#include "tests/support/FakeApplication.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/FakeMenuDisplay.h"
#include "tests/support/FakeMessagePump.h"
#include "tests/support/FakeNotificationArea.h"
#include "tests/support/FakeProcessInfo.h"
#include "tests/support/FakeTimerHost.h"
#include "tests/support/TestRows.h"

namespace kelvo {
namespace {

using Events = std::vector<std::string>;

// What loading the settings does on the window's thread: the panel's fields (and the drawer's
// alarm) read and shown, then, once the display thread has connected the display, the greeting on
// the mirror.
const Events kLoadingEvents = {"read CASHDRAWER/ID",      "read CASHDRAWER/Larm", "read LCD/ID",
                               "read LCD/Div_FastC1",     "read LCD/Div_FastC2",  "fields shown",
                               "mirror Kelvo|Vovovozudar"};

// The events in order, one list after another.
Events Then(Events first, const Events& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}
constexpr NotificationArea::IconHandle kIcon = 0x5A5A;
using IconEvent = NotificationArea::Event;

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

struct Mirror : MirrorRows {
  Log& log;
  explicit Mirror(Log& l) : log(l) {}
  void ShowRows(const TwoRows& rows) override {
    log.Add("mirror " + rows.row1.text + "|" + rows.row2.text);
  }
};

struct PanelView : SettingsPanel {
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
      const char* names[] = {"add", "modify", "delete", "version"};
      log.Add(std::string("icon ") + names[static_cast<int>(call.operation)]);
      return std::nullopt;
    };
    app.hasMainWindow = false;  // as before the main window is made
  }

  void StartUp() {
    form = std::make_unique<OperatorCommands>(app, tray, dialogs, configuration, queue, view, menus,
                                              kIcon);
    app.hasMainWindow = true;  // the main window is made once the commands exist
    form->StartUp();
    pump.RunFor(100);  // the display thread connects and greets
  }
  // What the display thread has logged of its connections.
  const Events& Connections() const { return displays.log.events; }

  bool IconShown() const { return !area.Icons().empty(); }
  void RightClickIcon(int choice) {
    menus.choice = choice;
    area.Deliver(tray.Id(), IconEvent::kRightButtonDown);
  }

  Log log;
  DisplayThreadDevices displays;
  FakeMessagePump& pump = displays.pump;
  FakeTimerHost timers{pump};
  FakeNotificationArea area;
  FakeApplication app;
  FakeDialogs dialogs;
  FakeMenuDisplay menus;
  FakeProcessInfo process;
  MemoryStore store{log};
  Mirror mirror{log};
  PanelView view{log};
  SettingsFields settings;
  ServerState state;
  Configuration configuration{store, process, settings, state};
  DisplayQueue queue{displays.display, configuration, mirror, state, dialogs, displays.log, timers};
  TrayIcon tray{area, app, timers, pump, true};
  std::unique_ptr<OperatorCommands> form;
};

class OperatorCommandsTest : public ::testing::Test, protected Program {};

// The icon is there, with its picture and hint, before the configuration is read; the window stays
// hidden without a taskbar entry; the icon's convention becomes version 3 only after the greeting.
TEST_F(OperatorCommandsTest, StartUpAddsTheIconFirstAndKeepsTheWindowHidden) {
  StartUp();
  const Events expected = Then(
      Then({"icon modify", "icon modify",
            "icon add",  // hint and picture set, then the icon added
            "icon modify", "icon add", "icon version"},  // the end of loading: refresh, add again
           kLoadingEvents),
      {"icon version"});
  EXPECT_EQ(log.events, expected);
  EXPECT_EQ(Connections(), Events{"Display \"Unit1\" connected"});
  ASSERT_EQ(area.Icons().size(), 1u);
  const FakeNotificationArea::ShownIcon& shown = area.Icons().begin()->second;
  EXPECT_EQ(shown.look.hint, "Kelvo vovovozudar server");
  EXPECT_EQ(shown.look.image, kIcon);
  EXPECT_EQ(area.calls.back().convention, IconConvention::kVersion3);
  EXPECT_FALSE(app.showMainWindowAtStart);
  EXPECT_FALSE(app.mainWindowVisible);
  EXPECT_FALSE(app.taskbarEntryVisible);
  EXPECT_TRUE(tray.MinimizeToTray());
}

// An error a display control raises at start-up is reported; the icon is set up all the same.
TEST_F(OperatorCommandsTest, AnErrorWhileLoadingIsReportedAndStartUpGoesOn) {
  displays.opos->script = [](const std::string& call) -> std::optional<int32_t> {
    if (call.starts_with("Open(")) throw KelvoError("Open: no service object");
    return std::nullopt;
  };
  StartUp();
  EXPECT_EQ(dialogs.shown, Events{"Error report: Open: no service object"});
  EXPECT_EQ(area.calls.back().convention, IconConvention::kVersion3);
  EXPECT_TRUE(tray.MinimizeToTray());
}

TEST_F(OperatorCommandsTest, MenusHaveTheirEntriesInOrderAndNoDefault) {
  StartUp();
  auto captions = [](const PopupMenu& menu) {
    Events result;
    for (const auto& entry : menu.Entries()) {
      result.push_back(entry.caption);
      EXPECT_FALSE(entry.isDefault) << entry.caption;
    }
    return result;
  };
  EXPECT_EQ(captions(form->windowMenu),
            (Events{"Inst\xE4llningar", "F\xF6rminska", "-", "Avsluta"}));
  EXPECT_EQ(captions(form->iconMenu), (Events{"\xD6ppna", "-", "Avsluta"}));
  EXPECT_EQ(tray.Menu(), &form->iconMenu);

  // The right button opens the icon menu; a double click runs nothing.
  RightClickIcon(MenuDisplay::kNothingChosen);
  ASSERT_EQ(menus.shown.size(), 1u);
  EXPECT_EQ(menus.shown[0].entries, captions(form->iconMenu));
  EXPECT_EQ(menus.shown[0].defaultEntry, MenuDisplay::kNothingChosen);
  area.Deliver(tray.Id(), IconEvent::kLeftDoubleClick);
  EXPECT_EQ(menus.shown.size(), 1u);
  EXPECT_FALSE(app.mainWindowVisible);
}

// The window states: (state, event) -> (what the desktop shows, next state).
TEST_F(OperatorCommandsTest, WindowStates) {
  enum class State { kHidden, kShown, kEnding };
  using Event = std::function<void(Program&)>;
  auto iconMenu = [](int choice) -> Event {
    return [choice](Program& t) { t.RightClickIcon(choice); };
  };
  auto windowMenu = [](int choice) -> Event {
    return [choice](Program& t) {
      t.menus.choice = choice;
      t.form->windowMenu.Popup(0, 0);
    };
  };
  auto close = [](Dialogs::Answer answer) -> Event {
    return [answer](Program& t) {
      t.dialogs.answer = answer;
      t.form->CloseWindow();
    };
  };
  // The session ends only when the question allows it.
  auto logOff = [](Dialogs::Answer answer) -> Event {
    return [answer](Program& t) {
      t.dialogs.answer = answer;
      if (t.form->ConfirmEnd()) t.app.Quit();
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
    EXPECT_EQ(t.app.quitRequested, c.to == State::kEnding) << c.event;
    if (c.to == State::kEnding) continue;
    // Exactly one of the two: the window with its taskbar entry, or the icon.
    EXPECT_EQ(shown, c.to == State::kShown) << c.event;
    EXPECT_EQ(t.app.taskbarEntryVisible, shown) << c.event;
    EXPECT_EQ(t.IconShown(), !shown) << c.event;
  }
}

// A restarted notification area gets the icon back only while the window is hidden.
TEST_F(OperatorCommandsTest, TheRestartedNotificationAreaGetsTheIconOnlyWhileHidden) {
  StartUp();
  area.Restart();
  EXPECT_TRUE(IconShown());
  RightClickIcon(0);  // "Öppna"
  area.Restart();
  EXPECT_FALSE(IconShown());
}

TEST_F(OperatorCommandsTest, SettingsPanelOpensClosesAndSaves) {
  StartUp();
  log.events.clear();
  form->OpenSettings();
  form->OpenSettings();  // already open: only the focus moves
  EXPECT_EQ(log.events,
            (Events{"panel shown", "focus identifier", "panel shown", "focus identifier"}));

  // Typed but closed: nothing is written, the fields keep what was typed.
  settings.displayIdentifier = "Epson kompatibel comport 4";
  settings.drawerKind = "OLIVETTI";
  log.events.clear();
  form->CloseSettings();
  EXPECT_EQ(log.events, Events{"panel hidden"});
  EXPECT_EQ(settings.drawerKind, "OLIVETTI");
  EXPECT_EQ(state.displayIdentifier, "Unit1");

  // The panel is still open after the window went to the notification area and came back.
  form->OpenSettings();
  RightClickIcon(0);
  form->SendWindowToIcon();
  RightClickIcon(0);
  EXPECT_TRUE(view.visible);

  queue.Show(Texts(Row("Summa"), Row("12,00")));  // rows shown since the greeting
  pump.RunFor(100);
  log.events.clear();
  form->SaveSettings();
  pump.RunFor(100);
  const Events expected =
      Then({"write LCD/ID=Epson kompatibel comport 4", "write LCD/Div_FastC1=N",
            "write LCD/Div_FastC2=N", "write CASHDRAWER/ID=OLIVETTI", "panel hidden"},
           kLoadingEvents);
  EXPECT_EQ(log.events, expected);
  EXPECT_EQ(Connections().back(), "Display \"Epson kompatibel comport 4\" connected");
}

// A refused write raises its error (the window shows it in the standard error report); the panel
// stays open and nothing is read back.
TEST_F(OperatorCommandsTest, ARefusedSaveKeepsThePanelOpen) {
  StartUp();
  form->OpenSettings();
  store.refusedKey = "Div_FastC1";
  log.events.clear();
  try {
    form->SaveSettings();
    FAIL() << "no error";
  } catch (const KelvoError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("Unable to write to ", 0), 0u) << error.what();
  }
  pump.RunFor(100);
  EXPECT_EQ(log.events, Events{"write LCD/ID=Unit1"});
  EXPECT_TRUE(view.visible);
}

}  // namespace
}  // namespace kelvo
