/*
 * Unit tests for TrayIcon, run against fake versions of the notification area, application, timer
 * host, message pump and menu display. The fixture builds one icon owned by a window and gives it
 * a two-entry menu. Tests pass shell notifications in through area_.Deliver and advance fake time
 * with pump_.RunFor so that delayed clicks and pointer polls can fire. Handlers log names into
 * events_, so most checks compare the order of events. Other checks read the calls the fakes
 * recorded.
 */
#include "ui/TrayIcon.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/KelvoError.h"
#include "tests/support/FakeApplication.h"
#include "tests/support/FakeMenuDisplay.h"
#include "tests/support/FakeMessagePump.h"
#include "tests/support/FakeNotificationArea.h"
#include "tests/support/FakeTimerHost.h"

namespace kelvo {
namespace {

using Operation = FakeNotificationArea::Operation;
using Event = NotificationArea::Event;
using Strings = std::vector<std::string>;

// Short aliases for the area's events keep the table rows readable. The kVersion3 rows use
// kContextMenu, kSelect and kKeySelect, and those same three events give nothing under kClassic.
constexpr Event kMouseMove = Event::kPointerMoved;
constexpr Event kLeftDown = Event::kLeftButtonDown;
constexpr Event kLeftUp = Event::kLeftButtonUp;
constexpr Event kLeftDouble = Event::kLeftDoubleClick;
constexpr Event kRightDown = Event::kRightButtonDown;
constexpr Event kRightUp = Event::kRightButtonUp;
constexpr Event kMiddleDown = Event::kMiddleButtonDown;
constexpr Event kMiddleUp = Event::kMiddleButtonUp;
constexpr Event kContextMenu = Event::kMenuAsked;
constexpr Event kSelect = Event::kSelected;
constexpr Event kKeySelect = Event::kKeySelected;

// Gives the log text for a button in the MouseDown and MouseUp lines. The "?" after the switch
// covers a value outside the three enumerators, which an enum class variable can still hold.
const char* Name(MouseButton button) {
  switch (button) {
    case MouseButton::kLeft:
      return "left";
    case MouseButton::kRight:
      return "right";
    case MouseButton::kMiddle:
      return "middle";
  }
  return "?";
}

// Members are destroyed in reverse order, so icon_ goes first, before the area, application,
// timers and pump it was built on. The pump is declared before the timer host that takes it, and
// menuDisplay_ before the menu that takes it.
class TrayIconTest : public ::testing::Test {
 protected:
  // None of the two entries is the default one, which the double-click test relies on before it
  // adds one.
  TrayIconTest() {
    Make(true);
    menu_.Add({.caption = "&Visa", .onClick = [this] { events_.push_back("Visa"); }});
    menu_.Add({.caption = "&Avsluta", .onClick = [this] { events_.push_back("Avsluta"); }});
  }

  // The old icon is destroyed before the new one is built, so two fixture icons are never attached
  // to the area and the application at the same time.
  void Make(bool ownerIsWindow) {
    icon_.reset();
    icon_ = std::make_unique<TrayIcon>(area_, app_, timers_, pump_, ownerIsWindow);
  }

  void Send(std::initializer_list<Event> events) {
    // In a void helper, a failed ASSERT returns only from Send. An event the area does not accept
    // for this icon's id skips the rest of the list and fails the test.
    for (Event event : events) ASSERT_TRUE(area_.Deliver(icon_->Id(), event));
  }

  // Every event of the icon, as a line of events_; the menu logs "menu" when it is shown.
  void LogEvents() {
    // The captured name is a string literal, so the pointer stays valid for as long as the handler
    // lives.
    auto log = [this](const char* name) {
      return [this, name](TrayIcon&) { events_.push_back(name); };
    };
    icon_->OnClick = log("Click");
    icon_->OnDoubleClick = log("DoubleClick");
    icon_->OnMouseEnter = log("MouseEnter");
    icon_->OnMouseExit = log("MouseExit");
    icon_->OnMinimizeToTray = log("MinimizeToTray");
    icon_->OnBalloonHintShow = log("BalloonShow");
    icon_->OnBalloonHintHide = log("BalloonHide");
    icon_->OnBalloonHintTimeout = log("BalloonTimeout");
    icon_->OnBalloonHintClick = log("BalloonClick");
    // Only the button is logged. Shift state and position are checked in
    // EventsCarryThePointerAndTheKeysOfTheMoment.
    icon_->OnMouseDown = [this](TrayIcon&, MouseButton button, ShiftState, int32_t, int32_t) {
      events_.push_back(std::string("MouseDown(") + Name(button) + ")");
    };
    icon_->OnMouseUp = [this](TrayIcon&, MouseButton button, ShiftState, int32_t, int32_t) {
      events_.push_back(std::string("MouseUp(") + Name(button) + ")");
    };
    icon_->OnMouseMove = [this](TrayIcon&, ShiftState, int32_t, int32_t) {
      events_.push_back("MouseMove");
    };
    // "menu" is logged while the display shows the menu, so its place among the logged events
    // shows when the popup ran relative to the press and release.
    menuDisplay_.whileOpen = [this] { events_.push_back("menu"); };
  }

  size_t IconsShown() const { return area_.Icons().size(); }

  FakeMessagePump pump_;
  FakeTimerHost timers_{pump_};
  FakeNotificationArea area_;
  FakeApplication app_;
  FakeMenuDisplay menuDisplay_;
  PopupMenu menu_{menuDisplay_};
  Strings events_;
  std::unique_ptr<TrayIcon> icon_;
};

// Each row starts from a fresh icon with the menu set, enter/exit events on, and the given
// convention and enabled state. Under kClassic a right press opens the menu before MouseUp(right).
// Under kVersion3, kSelect alone yields MouseUp(right). A lone kLeftUp gives no Click, because no
// press came first. A disabled icon drops every pointer event but still passes the balloon events
// on.
TEST_F(TrayIconTest, NotificationTable) {
  using enum IconConvention;
  struct Row {
    std::vector<Event> notifications;
    IconConvention behaviour;
    bool enabled;
    Strings events;
  };
  const Row rows[] = {
      {{kMouseMove}, kClassic, true, {"MouseEnter", "MouseMove"}},
      {{kLeftDown, kLeftUp}, kClassic, true, {"MouseDown(left)", "MouseUp(left)", "Click"}},
      {{kLeftDown, kLeftUp, kLeftDouble, kLeftUp},
       kClassic,
       true,
       {"MouseDown(left)", "MouseUp(left)", "DoubleClick", "MouseUp(left)"}},
      {{kLeftUp}, kClassic, true, {"MouseUp(left)"}},
      {{kRightDown, kRightUp}, kClassic, true, {"MouseDown(right)", "menu", "MouseUp(right)"}},
      {{kRightDown, kRightUp, kContextMenu},
       kVersion3,
       true,
       {"MouseDown(right)", "menu", "MouseUp(right)"}},
      {{kContextMenu, kSelect, kKeySelect}, kClassic, true, {}},
      {{kSelect}, kVersion3, true, {"MouseUp(right)"}},
      {{kKeySelect}, kVersion3, true, {"MouseUp(right)"}},
      {{kMiddleDown, kMiddleUp}, kClassic, true, {"MouseDown(middle)", "MouseUp(middle)"}},
      {{kMouseMove, kLeftDown, kLeftUp, kLeftDouble, kRightDown, kRightUp, kMiddleDown, kMiddleUp,
        kContextMenu},
       kClassic,
       false,
       {}},
      {{kSelect, kKeySelect, kContextMenu}, kVersion3, false, {}},
      {{Event::kBalloonShown, Event::kBalloonHidden, Event::kBalloonTimedOut,
        Event::kBalloonClicked},
       kClassic,
       false,
       {"BalloonShow", "BalloonHide", "BalloonTimeout", "BalloonClick"}},
  };
  for (const Row& row : rows) {
    // Rows have no names, so the trace uses the first event's number and the enabled flag. front()
    // needs a non-empty list, and every row has at least one event.
    SCOPED_TRACE(::testing::Message()
                 << "row starting with event " << static_cast<int>(row.notifications.front())
                 << ", enabled " << row.enabled);
    // A new icon for each row keeps a pending click timer, a running pointer poll or a remembered
    // double click from leaking into the next row. LogEvents must follow, because its handlers
    // belong to the new icon.
    Make(true);
    LogEvents();
    events_.clear();
    icon_->SetMenu(&menu_);
    icon_->SetEnterExitEvents(true);
    icon_->SetConvention(row.behaviour);
    icon_->SetEnabled(row.enabled);
    for (Event notification : row.notifications) Send({notification});
    pump_.RunFor(1000);  // delayed clicks come, the pointer stays where it is
    EXPECT_EQ(events_, row.events);
  }
}

// Shift state and position are read from the area when each event arrives, not cached. A right
// press held with shift and ctrl gives kShiftHeld|kCtrlHeld|kRightHeld at 1014,758.
TEST_F(TrayIconTest, EventsCarryThePointerAndTheKeysOfTheMoment) {
  struct Seen {
    MouseButton button;
    ShiftState shift;
    int32_t x, y;
  };
  std::vector<Seen> seen;
  icon_->OnMouseDown = [&](TrayIcon&, MouseButton button, ShiftState shift, int32_t x, int32_t y) {
    seen.push_back({button, shift, x, y});
  };
  // A move has no button, so kLeft only fills the struct's field.
  icon_->OnMouseMove = [&](TrayIcon&, ShiftState shift, int32_t x, int32_t y) {
    seen.push_back({MouseButton::kLeft, shift, x, y});
  };
  area_.cursorX = 1014;
  area_.cursorY = 758;
  area_.keys = {.shift = true, .ctrl = true, .alt = false};
  Send({kRightDown});
  area_.keys = {.shift = false, .ctrl = false, .alt = true};
  area_.cursorX = 1000;
  Send({kMouseMove});

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].shift, kShiftHeld | kCtrlHeld | kRightHeld);
  EXPECT_EQ(seen[0].x, 1014);
  EXPECT_EQ(seen[0].y, 758);
  EXPECT_EQ(seen[1].shift, kAltHeld) << "a move carries no button";
  EXPECT_EQ(seen[1].x, 1000);
}

// The press is at 0 and the double-click time is 500, so the Click is due at 500 whenever the
// release comes. After the release at 100 plus 399 ms (time 499) nothing has fired, and 1 ms more
// brings the Click.
TEST_F(TrayIconTest, WithADoubleClickHandlerASingleClickWaitsForTheDoubleClickTimeFromThePress) {
  LogEvents();
  area_.doubleClickTime = 500;
  Send({kLeftDown});
  pump_.RunFor(100);
  Send({kLeftUp});
  pump_.RunFor(399);
  EXPECT_EQ(events_, (Strings{"MouseDown(left)", "MouseUp(left)"}));
  pump_.RunFor(1);
  EXPECT_EQ(events_, (Strings{"MouseDown(left)", "MouseUp(left)", "Click"}));

  // A release after the double-click time is a click at once.
  events_.clear();
  Send({kLeftDown});
  pump_.RunFor(700);
  Send({kLeftUp});
  // Here Click comes before MouseUp, because the press was 700 ms ago, past the 500 ms window.
  EXPECT_EQ(events_, (Strings{"MouseDown(left)", "Click", "MouseUp(left)"}));
  EXPECT_EQ(timers_.RunningCount(), 0);
}

// The press is at 0, the release at 80, the double click at 160 and the release at 240. The double
// click cancels the pending single click, so clicks stays 0. A fresh press and release after 2000
// ms counts as a click again.
TEST_F(TrayIconTest, ADoubleClickRaisesOnlyOnDoubleClickAndTheNextClickIsAClickAgain) {
  int clicks = 0;
  int doubleClicks = 0;
  icon_->OnClick = [&](TrayIcon&) { ++clicks; };
  icon_->OnDoubleClick = [&](TrayIcon&) { ++doubleClicks; };
  Send({kLeftDown});
  pump_.RunFor(80);
  Send({kLeftUp});
  pump_.RunFor(80);
  Send({kLeftDouble});
  pump_.RunFor(80);
  Send({kLeftUp});
  pump_.RunFor(2000);
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(clicks, 0);

  Send({kLeftDown, kLeftUp});
  pump_.RunFor(2000);
  EXPECT_EQ(clicks, 1);
}

// With no OnDoubleClick handler, the press starts no timer and the release raises Click at once.
TEST_F(TrayIconTest, WithoutADoubleClickHandlerTheClickComesOnRelease) {
  int clicks = 0;
  icon_->OnClick = [&](TrayIcon&) { ++clicks; };
  Send({kLeftDown});
  EXPECT_EQ(timers_.RunningCount(), 0);
  Send({kLeftUp});
  EXPECT_EQ(clicks, 1);

  // A double click seen while nobody listened for it must not swallow a click once somebody does.
  Send({kLeftDouble, kLeftUp});
  // Once a handler is set, the next click waits out the double-click time. The RunFor afterwards
  // lets it arrive, bringing clicks to 2.
  icon_->OnDoubleClick = [](TrayIcon&) {};
  Send({kLeftDown, kLeftUp});
  pump_.RunFor(1000);
  EXPECT_EQ(clicks, 2);
}

// StartUp plus idle time starts no timer. The first move starts a single poll timer. Moving the
// area's cursor with no event at all is noticed by the poll within 20 ms, which raises MouseExit
// and stops the timer.
TEST_F(TrayIconTest, ThePointerPollRunsOnlyWhileThePointerIsOverTheIcon) {
  LogEvents();
  icon_->SetEnterExitEvents(true);
  icon_->StartUp();
  pump_.RunFor(1000);
  EXPECT_EQ(timers_.RunningCount(), 0) << "an idle program does not poll";

  area_.cursorX = 1010;
  area_.cursorY = 750;
  Send({kMouseMove});
  EXPECT_EQ(timers_.RunningCount(), 1);
  pump_.RunFor(200);
  area_.cursorX = 1012;
  Send({kMouseMove});
  pump_.RunFor(200);
  EXPECT_EQ(events_, (Strings{"MouseEnter", "MouseMove", "MouseMove"}));

  area_.cursorX = 500;
  pump_.RunFor(20);
  EXPECT_EQ(events_.back(), "MouseExit");
  EXPECT_EQ(timers_.RunningCount(), 0);

  // Back over the icon, then the events are switched off and on while it is there.
  events_.clear();
  area_.cursorX = 1014;
  Send({kMouseMove});
  // Switching the events off stops the poll. Switching them back on while the pointer is still
  // over the icon resumes it without a second MouseEnter, so the cursor moving to 0 still brings
  // MouseExit.
  icon_->SetEnterExitEvents(false);
  EXPECT_EQ(timers_.RunningCount(), 0);
  icon_->SetEnterExitEvents(true);
  area_.cursorX = 0;
  pump_.RunFor(20);
  EXPECT_EQ(events_, (Strings{"MouseEnter", "MouseMove", "MouseExit"}));
}

TEST_F(TrayIconTest, OpeningTheMenuBringsTheApplicationForwardDispatchesAndWakesTheOwner) {
  Strings log;
  app_.onCall = [&](const std::string& call) { log.push_back(call); };
  menuDisplay_.whileOpen = [&] { log.push_back("menu open"); };
  menu_.Add({.caption = "Chosen", .onClick = [&] { log.push_back("chosen"); }});
  // Choice 2 is the zero-based index of "Chosen", the third entry.
  menuDisplay_.choice = 2;
  icon_->SetMenu(&menu_);
  area_.cursorX = 1014;
  area_.cursorY = 758;
  pump_.Post([&] { log.push_back("waiting message"); });

  Send({kRightDown});
  // Order matters: the application is brought forward first, then already waiting messages are
  // dispatched, then the menu opens and runs the chosen entry. Only after that is an empty message
  // posted to wake a window owner.
  EXPECT_EQ(log, (Strings{"BringToForeground(false)", "waiting message", "menu open", "chosen",
                          "PostEmptyMessage"}));
  ASSERT_EQ(menuDisplay_.shown.size(), 1u);
  EXPECT_EQ(menuDisplay_.shown[0].entries, (Strings{"&Visa", "&Avsluta", "Chosen"}));
  EXPECT_EQ(menuDisplay_.shown[0].defaultEntry, MenuDisplay::kNothingChosen);
  EXPECT_EQ(menuDisplay_.shown[0].x, 1014);
  EXPECT_EQ(menuDisplay_.shown[0].y, 758);

  // Only a window owner is woken up.
  Make(false);
  icon_->SetMenu(&menu_);
  log.clear();
  Send({kRightDown});
  EXPECT_EQ(log, (Strings{"BringToForeground(false)", "menu open", "chosen"}));

  // A request handled before the menu opens may take the menu away.
  pump_.Post([&] { icon_->SetMenu(nullptr); });
  Send({kRightDown});
  EXPECT_EQ(menuDisplay_.shown.size(), 2u);
}

TEST_F(TrayIconTest, TheMenuStaysClosedWithoutAMenuAutoPopupOrPointer) {
  struct Case {
    const char* name;
    bool menuSet;
    bool autoPopup;
    bool pointerReadable;
  };
  // Each case lacks one of the three conditions. The cases run on the same icon, so a setting
  // changed in one case carries into the next. Each case checks that no popup happened and that
  // the application got no call, not even BringToForeground.
  for (const Case& c :
       {Case{"no menu", false, true, true}, Case{"no auto popup", true, false, true},
        Case{"pointer unreadable", true, true, false}}) {
    SCOPED_TRACE(c.name);
    menu_.SetAutoPopup(c.autoPopup);
    area_.cursorReadable = c.pointerReadable;
    icon_->SetMenu(c.menuSet ? &menu_ : nullptr);
    app_.calls.clear();
    Send({kRightDown});
    EXPECT_TRUE(menuDisplay_.shown.empty());
    EXPECT_TRUE(app_.calls.empty());
  }
}

// Without a default entry, the double click only raises DoubleClick. Once "Standard" is added as
// the default, the double click runs it after DoubleClick, and the menu is never shown.
TEST_F(TrayIconTest, ADoubleClickRunsTheMenusDefaultEntryWithoutShowingTheMenu) {
  LogEvents();
  icon_->SetMenu(&menu_);
  Send({kLeftDown, kLeftUp, kLeftDouble, kLeftUp});
  EXPECT_EQ(events_, (Strings{"MouseDown(left)", "MouseUp(left)", "DoubleClick", "MouseUp(left)"}))
      << "no entry is the default one";

  menu_.Add({.caption = "Standard",
             .onClick = [this] { events_.push_back("Standard"); },
             .isDefault = true});
  events_.clear();
  Send({kLeftDouble});
  EXPECT_EQ(events_, (Strings{"DoubleClick", "Standard"}));
  EXPECT_TRUE(menuDisplay_.shown.empty());

  // With the menu on the left button the press opens the menu and the double click runs nothing.
  icon_->SetMenuOnLeftButton(true);
  events_.clear();
  Send({kLeftDown, kLeftDouble});
  EXPECT_EQ(events_, (Strings{"MouseDown(left)", "menu", "DoubleClick"}));
  ASSERT_EQ(menuDisplay_.shown.size(), 1u);
  EXPECT_EQ(menuDisplay_.shown[0].defaultEntry, 2);
}

// Each change is sent as kChange under the icon's id, with the image and the full 200-character
// hint. The icon passes the hint whole.
TEST_F(TrayIconTest, TheShellIsToldTheIconsImageAndHintUnderItsIdentity) {
  const std::string hint200(200, 'k');
  icon_->SetIcon(0x4711);
  icon_->SetHint(hint200);
  EXPECT_EQ(area_.calls.back().operation, Operation::kChange);
  EXPECT_EQ(area_.calls.back().id, icon_->Id());
  EXPECT_EQ(area_.calls.back().look, (NotificationArea::IconLook{0x4711, hint200}));

  // Hiding the hint sends an empty one. An empty hint with the hint shown is also empty.
  icon_->SetShowHint(false);
  EXPECT_EQ(area_.calls.back().look.hint, "");
  icon_->SetShowHint(true);
  icon_->SetHint("");
  EXPECT_EQ(area_.calls.back().look.hint, "");

  icon_->SetConvention(IconConvention::kVersion3);
  EXPECT_EQ(area_.calls.back().operation, Operation::kSetConvention);
  EXPECT_EQ(area_.calls.back().convention, IconConvention::kVersion3);

  // Two icons are told apart by their identity.
  TrayIcon other(area_, app_, timers_, pump_, true);
  EXPECT_NE(other.Id(), icon_->Id());
}

// The shell forgets an icon's convention with the icon: every addition, also after the window was
// shown or the shell restarted, carries the convention in force.
TEST_F(TrayIconTest, EveryAdditionCarriesTheConventionInForce) {
  // The convention is set while the icon is visible. The hide and show that follow must carry it
  // in the new kAdd, and so must the re-add after area_.Restart.
  icon_->SetIconVisible(true);
  icon_->SetConvention(IconConvention::kVersion3);
  icon_->SetIconVisible(false);
  icon_->SetIconVisible(true);
  EXPECT_EQ(area_.calls.back().operation, Operation::kAdd);
  EXPECT_EQ(area_.calls.back().convention, IconConvention::kVersion3);
  area_.Restart();
  EXPECT_EQ(area_.calls.back().operation, Operation::kAdd);
  EXPECT_EQ(area_.Icons().at(icon_->Id()).convention, IconConvention::kVersion3);
}

TEST_F(TrayIconTest, SettingIconVisibleTwiceLeavesOneIconWhichDestructionRemoves) {
  icon_->SetIconVisible(true);
  const NotificationArea::IconId first = area_.Icons().begin()->first;
  icon_->SetHint("changed");
  // The second SetIconVisible(true) sends another kAdd, but the area still holds one icon, because
  // the id is the same.
  icon_->SetIconVisible(true);
  EXPECT_EQ(area_.Operations(),
            (std::vector{Operation::kAdd, Operation::kChange, Operation::kAdd}));
  EXPECT_EQ(IconsShown(), 1u);
  EXPECT_TRUE(icon_->IconVisible());

  icon_->SetIconVisible(false);
  EXPECT_EQ(IconsShown(), 0u);
  EXPECT_FALSE(icon_->IconVisible());

  icon_->SetIconVisible(true);
  // Destroying a visible icon removes it under the id it was first added with, detaches it from
  // the area and stops it watching the application.
  icon_.reset();
  EXPECT_EQ(IconsShown(), 0u);
  EXPECT_EQ(area_.AttachedCount(), 0u) << "the icon detaches";
  EXPECT_FALSE(app_.Watching());
  EXPECT_EQ(first, area_.calls.back().id);
}

TEST_F(TrayIconTest, LoadingKeepsTheMainWindowHiddenAndSetsTheVersionOnceWithTheStoredOne) {
  // The program's own case: loaded during the main window's creation, before it exists.
  app_.hasMainWindow = false;
  int startups = 0;
  icon_->OnStartup = [&](TrayIcon&, bool& showAtStart) {
    ++startups;
    EXPECT_TRUE(showAtStart);
    showAtStart = false;
  };
  icon_->SetHint("Kelvo vovovozudar server");
  icon_->SetIconVisible(true);
  // Only the calls from StartUp onward are counted: a kChange, a kAdd, a kSetConvention with the
  // stored kClassic, and then the explicit kVersion3. SetMinimizeToTray adds no area call.
  area_.calls.clear();
  icon_->StartUp();
  icon_->SetConvention(IconConvention::kVersion3);
  icon_->SetMinimizeToTray(true);

  // OnStartup receives showAtStart as true. The handler clears it, and the cleared value becomes
  // the only application call.
  EXPECT_EQ(startups, 1);
  EXPECT_EQ(app_.calls, (Strings{"SetShowMainWindowAtStart(false)"}));
  EXPECT_EQ(area_.Operations(),
            (std::vector{Operation::kChange, Operation::kAdd, Operation::kSetConvention,
                         Operation::kSetConvention}));
  EXPECT_EQ(area_.calls[2].convention, IconConvention::kClassic);
  EXPECT_EQ(area_.calls[3].convention, IconConvention::kVersion3);
  EXPECT_EQ(IconsShown(), 1u);
  EXPECT_EQ(area_.Icons().begin()->second.convention, IconConvention::kVersion3);

  // Loaded with a main window already there, the window and its taskbar entry go.
  app_.hasMainWindow = true;
  app_.mainWindowVisible = true;
  app_.taskbarEntryVisible = true;
  app_.calls.clear();
  // The second start-up raises OnStartup again, so startups reaches 2. The non-window owner's
  // start-up below leaves it at 2.
  icon_->StartUp();
  EXPECT_EQ(app_.calls, (Strings{"SetShowMainWindowAtStart(false)", "SetMainWindowVisible(false)",
                                 "HideTaskbarEntry"}));

  // An owner that is not a window has no start-up.
  Make(false);
  icon_->OnStartup = [&](TrayIcon&, bool&) { ++startups; };
  icon_->StartUp();
  EXPECT_EQ(startups, 2);
}

TEST_F(TrayIconTest, TheApplicationWindowIsWatchedFromCreationUntilDestruction) {
  // The icon watches the application from its construction, before any setter is called.
  EXPECT_TRUE(app_.Watching());
  app_.mainWindowVisible = true;
  app_.taskbarEntryVisible = true;

  // Minimised without MinimizeToTray: it only minimises.
  app_.Raise(Application::Event::kMinimized);
  EXPECT_TRUE(app_.calls.empty());
  EXPECT_TRUE(area_.calls.empty());

  icon_->SetMinimizeToTray(true);
  // With MinimizeToTray on, a minimise hides the window and the taskbar entry and shows the icon
  // in the area.
  app_.Raise(Application::Event::kMinimized);
  EXPECT_FALSE(app_.mainWindowVisible);
  EXPECT_FALSE(app_.taskbarEntryVisible);
  EXPECT_TRUE(icon_->IconVisible());
  EXPECT_EQ(IconsShown(), 1u);

  app_.Raise(Application::Event::kRestoreCommand);
  EXPECT_TRUE(app_.mainWindowVisible);

  // The window shown means the icon was taken away: a restarted shell does not get it back.
  icon_->SetIconVisible(false);
  area_.calls.clear();
  area_.Restart();
  EXPECT_TRUE(area_.calls.empty());

  // Hidden in the notification area, the icon comes back; also after an add the missing shell
  // refused.
  area_.running = false;
  icon_->SetIconVisible(true);
  EXPECT_EQ(IconsShown(), 0u);
  area_.running = true;
  area_.Restart();
  EXPECT_EQ(IconsShown(), 1u);
  area_.Restart();
  EXPECT_EQ(IconsShown(), 1u);

  icon_.reset();
  EXPECT_FALSE(app_.Watching());
}

TEST_F(TrayIconTest, TheOwnerWindowsMinimiseGoesToTheTrayOnlyWithMinimizeToTrayAndAHandler) {
  struct Case {
    bool minimizeToTray;
    bool handler;
    bool handled;
  };
  // Both owner events are tried with all four combinations. Only MinimizeToTray together with a
  // handler is handled: OwnerMessage returns true, the handler runs once, the window is hidden and
  // the icon appears.
  for (OwnerEvent event : {OwnerEvent::kMinimizeCommand, OwnerEvent::kHiddenForOwnerMinimize}) {
    for (const Case& c : {Case{false, false, false}, Case{true, false, false},
                          Case{false, true, false}, Case{true, true, true}}) {
      SCOPED_TRACE(::testing::Message()
                   << "MinimizeToTray " << c.minimizeToTray << ", handler " << c.handler);
      Make(true);
      events_.clear();
      app_.mainWindowVisible = true;
      icon_->SetMinimizeToTray(c.minimizeToTray);
      if (c.handler) icon_->OnMinimizeToTray = [&](TrayIcon&) { events_.push_back("event"); };
      EXPECT_EQ(icon_->OwnerMessage(event), c.handled);
      EXPECT_EQ(events_.size(), c.handled ? 1u : 0u);
      EXPECT_EQ(app_.mainWindowVisible, !c.handled);
      EXPECT_EQ(IconsShown(), c.handled ? 1u : 0u);
    }
  }

  app_.calls.clear();
  // An explicit show is not consumed, but it brings the application forward with true.
  EXPECT_FALSE(icon_->OwnerMessage(OwnerEvent::kShownExplicitly));
  EXPECT_EQ(app_.calls, (Strings{"BringToForeground(true)"}));
}

TEST_F(TrayIconTest, ShowAndHideTheMainWindow) {
  // With the application and its window both minimised, showing restores the application, sets the
  // window to normal, makes it visible and brings it forward, in that order.
  app_.minimized = true;
  app_.mainWindowMinimized = true;
  icon_->ShowMainWindow();
  EXPECT_EQ(app_.calls, (Strings{"Restore", "SetMainWindowNormal", "SetMainWindowVisible(true)",
                                 "BringToForeground(true)"}));
  EXPECT_TRUE(app_.taskbarEntryVisible);

  app_.calls.clear();
  icon_->HideMainWindow();
  icon_->HideTaskbarEntry();  // already hidden: nothing to do
  // HideMainWindow alone issues both calls. The following HideTaskbarEntry adds nothing.
  EXPECT_EQ(app_.calls, (Strings{"SetMainWindowVisible(false)", "HideTaskbarEntry"}));

  // Without a main window, or with an owner that is not a window, there is nothing to move.
  app_.calls.clear();
  app_.hasMainWindow = false;
  icon_->ShowMainWindow();
  icon_->HideMainWindow();
  app_.hasMainWindow = true;
  Make(false);
  icon_->ShowMainWindow();
  icon_->HideMainWindow();
  EXPECT_TRUE(app_.calls.empty());
}

TEST_F(TrayIconTest, AnimationStepsThroughTheListAndWrapsAround) {
  std::vector<int32_t> announced;
  icon_->OnAnimate = [&](TrayIcon& sender, int32_t next) {
    announced.push_back(next);
    EXPECT_NE(sender.IconIndex(), next) << "announced before the move";
  };
  // Without a list, the index stays 0. With three images, 7 is clamped to 2, so Icon() is 0x33.
  icon_->SetIconIndex(5);
  EXPECT_EQ(icon_->IconIndex(), 0) << "no list";
  icon_->SetIconList({0x11, 0x22, 0x33});
  icon_->SetIconIndex(7);
  EXPECT_EQ(icon_->IconIndex(), 2) << "past the end is the last";
  EXPECT_EQ(icon_->Icon(), 0x33u);

  icon_->SetAnimationInterval(400);
  icon_->SetAnimateIcons(true);
  // At 400 ms over 800 ms there are two steps. From index 2 the first wraps to 0 and the second
  // goes to 1, so the image sent is 0x22. OnAnimate sees the old index each time.
  pump_.RunFor(800);
  EXPECT_EQ(announced, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(icon_->IconIndex(), 1);
  EXPECT_EQ(area_.calls.back().look.image, 0x22u);

  // Stopping the animation leaves no steps and no running timer.
  icon_->SetAnimateIcons(false);
  pump_.RunFor(2000);
  EXPECT_EQ(announced.size(), 2u);
  EXPECT_EQ(timers_.RunningCount(), 0);
}

// The exception from OnMouseDown comes back out of Deliver through Send. The handler runs before
// the popup, so the menu is never shown.
TEST_F(TrayIconTest, AHandlersErrorReachesTheCaller) {
  icon_->OnMouseDown = [](TrayIcon&, MouseButton, ShiftState, int32_t, int32_t) {
    throw KelvoError("handler failed");
  };
  icon_->SetMenu(&menu_);
  EXPECT_THROW(Send({kRightDown}), KelvoError);
  EXPECT_TRUE(menuDisplay_.shown.empty());
}

}  // namespace
}  // namespace kelvo
