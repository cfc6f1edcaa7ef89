#include "platform/win32/Window.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/KelvoError.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Error.h"

namespace kelvo {
namespace {

// A window whose handler raises on WM_USER and counts the messages of its destruction.
class ProbeWindow : public Window {
 public:
  ProbeWindow(HWND parent, std::vector<std::string>& reports)
      : Window([&reports](const std::string& text) { reports.push_back(text); }) {
    Create({.name = L"KelvoProbeWindow"}, 0, L"", parent != nullptr ? WS_CHILD : WS_POPUP, 0, 0, 10,
           10, parent, nullptr);
  }
  int destroyed = 0;
  HWND handleAtDestroy = nullptr;
  void DestroyNow() { Destroy(); }

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_USER:
        throw KelvoError("the handler failed");
      case WM_USER + 1:
        return 42;
      case WM_DESTROY:
        ++destroyed;
        handleAtDestroy = Handle();
        return 0;
      default:
        return Default(message, wParam, lParam);
    }
  }
};

TEST(Window, AnErrorStopsAtTheEdgeAndIsReported) {
  std::vector<std::string> reports;
  ProbeWindow window(nullptr, reports);
  EXPECT_EQ(SendMessageW(window.Handle(), WM_USER, 0, 0), 0);
  EXPECT_EQ(reports, std::vector<std::string>{"the handler failed"});
  EXPECT_EQ(SendMessageW(window.Handle(), WM_USER + 1, 0, 0), 42);  // and it goes on working
}

// A second window of the same class registers nothing again; a child the system destroys with its
// parent is forgotten, so its object's end destroys nothing.
TEST(Window, AChildDestroyedWithItsParentIsForgotten) {
  std::vector<std::string> reports;
  auto parent = std::make_unique<ProbeWindow>(nullptr, reports);
  ProbeWindow child(parent->Handle(), reports);
  ASSERT_NE(child.Handle(), nullptr);
  parent.reset();
  EXPECT_EQ(child.Handle(), nullptr);
  EXPECT_EQ(child.destroyed, 1);
  EXPECT_TRUE(reports.empty());
}

TEST(Window, ItsOwnDestructionStillKnowsTheHandleAndForgetsItAtTheEnd) {
  std::vector<std::string> reports;
  ProbeWindow window(nullptr, reports);
  const HWND handle = window.Handle();
  window.DestroyNow();
  EXPECT_EQ(window.handleAtDestroy, handle);
  EXPECT_EQ(window.Handle(), nullptr);
  EXPECT_FALSE(IsWindow(handle));
}

TEST(Win32Failure, NamesTheOperationAndTheSystemsReason) {
  const std::string text = Win32Failure("Opening COM99", ERROR_FILE_NOT_FOUND).what();
  EXPECT_EQ(text.rfind("Opening COM99: Error 2: ", 0), 0u) << text;
  EXPECT_GT(text.size(), std::string("Opening COM99: Error 2: ").size()) << text;
  EXPECT_NE(text.back(), '\n');
}

TEST(Win32Failure, TheLastErrorIsReadBeforeAnythingElse) {
  SetLastError(ERROR_ACCESS_DENIED);
  const std::string text = LastWin32Failure("Opening COM3").what();
  EXPECT_EQ(text.rfind("Opening COM3: Error 5: ", 0), 0u) << text;
}

TEST(UniqueHandle, EitherNoHandleValueIsEmptyAndAMoveHandsOver) {
  EXPECT_FALSE(UniqueHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(UniqueHandle(nullptr));
  UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(event);
  const HANDLE raw = event.get();
  UniqueHandle moved = std::move(event);
  EXPECT_FALSE(event);  // NOLINT(bugprone-use-after-move): the hand-over is what is tested
  EXPECT_EQ(moved.get(), raw);
  moved.reset();
  DWORD flags = 0;
  EXPECT_FALSE(GetHandleInformation(raw, &flags));  // closed
}

}  // namespace
}  // namespace kelvo
