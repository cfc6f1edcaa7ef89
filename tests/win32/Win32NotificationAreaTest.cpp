#include "platform/win32/Win32NotificationArea.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvo {
namespace {

using Event = NotificationArea::Event;
using Convention = NotificationArea::Convention;

TEST(Win32NotificationArea, TheRecordCarriesTheIconItsIdentityAndTheHintCutTo127Characters) {
  const HWND window = reinterpret_cast<HWND>(0x10010);
  const std::string hint200(200, 'k');
  const auto record =
      Win32NotificationArea::MakeRecord(window, 7, {0x4711, hint200}, Convention::kClassic);
  EXPECT_EQ(record.cbSize, 488u);
  EXPECT_EQ(record.hWnd, window);
  EXPECT_EQ(record.uID, 7u);
  EXPECT_EQ(record.uFlags, 7u);  // message, icon and tip
  EXPECT_EQ(record.uCallbackMessage, 0x800u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(record.hIcon), 0x4711u);
  EXPECT_EQ(std::string(record.szTip), hint200.substr(0, 127));
  EXPECT_EQ(record.szTip[127], '\0');
  EXPECT_EQ(record.uVersion, 0u);
  EXPECT_EQ(record.szInfo[0], '\0');

  EXPECT_EQ(Win32NotificationArea::MakeRecord(window, 7, {}, Convention::kVersion3).uVersion, 3u);
  EXPECT_EQ(Win32NotificationArea::MakeRecord(window, 7, {0, ""}, Convention::kClassic).szTip[0],
            '\0');
}

TEST(Win32NotificationArea, NotificationsBecomeTheProgramsEvents) {
  const struct {
    UINT notification;
    Event event;
  } known[] = {
      {0x200, Event::kPointerMoved},     {0x201, Event::kLeftButtonDown},
      {0x202, Event::kLeftButtonUp},     {0x203, Event::kLeftDoubleClick},
      {0x204, Event::kRightButtonDown},  {0x205, Event::kRightButtonUp},
      {0x207, Event::kMiddleButtonDown}, {0x208, Event::kMiddleButtonUp},
      {0x7B, Event::kMenuAsked},         {0x400, Event::kSelected},
      {0x401, Event::kKeySelected},      {0x402, Event::kBalloonShown},
      {0x403, Event::kBalloonHidden},    {0x404, Event::kBalloonTimedOut},
      {0x405, Event::kBalloonClicked},
  };
  for (const auto& row : known) {
    EXPECT_EQ(Win32NotificationArea::EventOf(row.notification), row.event) << row.notification;
  }
  // A right or middle double click and the wheel mean nothing to an icon here.
  for (UINT ignored : {0x206u, 0x209u, 0x20Au, 0x406u}) {
    EXPECT_FALSE(Win32NotificationArea::EventOf(ignored).has_value()) << ignored;
  }
}

// The restart broadcast reaches every attached icon through the area's own window.
TEST(Win32NotificationArea, TheShellsRestartReachesEveryAttachedIcon) {
  Win32NotificationArea area([](const std::string&) {});
  int restarts = 0;
  const auto first = area.Attach([&](Event event) { restarts += event == Event::kShellRestarted; });
  const auto second =
      area.Attach([&](Event event) { restarts += event == Event::kShellRestarted; });
  EXPECT_NE(first, second);
  const HWND window = FindWindowW(L"KelvoTrayIconHandler", nullptr);
  ASSERT_NE(window, nullptr);
  SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_EQ(restarts, 2);
  area.Detach(first);
  area.Detach(second);
  EXPECT_EQ(FindWindowW(L"KelvoTrayIconHandler", nullptr), nullptr);
}

}  // namespace
}  // namespace kelvo
