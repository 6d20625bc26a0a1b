// A fixture for the standard controls' tests: a top-level parent window that records what its
// controls tell it (WM_COMMAND, WM_H/VSCROLL, WM_MEASUREITEM, WM_DRAWITEM) and answers owner-draw
// measurements as a test says.
#ifndef VELMAR_PLATFORM_USER_TESTS_CONTROL_TEST_SUPPORT_H
#define VELMAR_PLATFORM_USER_TESTS_CONTROL_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace platform::user::testing {

// Gives control tests a live parent window and a record of what the controls send to it. SetUp
// registers the class and creates the window; Create puts controls in it. Their notifications
// arrive in the static ParentProc, which finds the running test through current_ and appends to
// that test's vectors. A test acts, then reads the records through the accessors, clearing them in
// between to leave set-up noise out. The helpers for typing and clicking send messages straight to
// a control, so no message loop has to run.
struct Notification {
  int id;
  int code;
  bool operator==(const Notification& other) const { return id == other.id && code == other.code; }
};
// The code prints in hexadecimal, so EN_CHANGE from control 10 reads {10, 0x300}. std::hex sticks
// to a stream, hence the std::dec at the end.
inline std::ostream& operator<<(std::ostream& out, const Notification& notification) {
  return out << "{" << notification.id << ", 0x" << std::hex << notification.code << std::dec
             << "}";
}

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the window exists, because CreateWindowExW already calls ParentProc.
    current_ = this;
    WNDCLASSW parentClass = {};
    parentClass.lpfnWndProc = ParentProc;
    parentClass.hInstance = GetModuleHandleW(nullptr);
    parentClass.lpszClassName = u"ControlTestParent";
    // A class background given as a system colour is its index plus one, as index 0 would read as
    // no brush.
    parentClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_3DFACE + 1));
    ASSERT_NE(RegisterClassW(&parentClass), 0);
    // A popup without border or caption: a child placed at (10, 10) is also 10 pixels from the
    // window's own corner.
    parent_ = CreateWindowExW(0, u"ControlTestParent", u"Controls", WS_POPUP | WS_VISIBLE, 0, 0,
                              480, 360, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    // The window goes before its class, which cannot be unregistered while a window uses it; the
    // next SetUp would then fail to register it. IsWindow covers a failed SetUp or a test that
    // destroyed the parent.
    if (IsWindow(parent_)) DestroyWindow(parent_);
    UnregisterClassW(u"ControlTestParent", GetModuleHandleW(nullptr));
    current_ = nullptr;
  }

  HWND Parent() const { return parent_; }

  HWND Create(const char16_t* className, const char16_t* text, DWORD style, int id, int x = 10,
              int y = 10, int width = 120, int height = 24, DWORD exStyle = 0) {
    HWND control = CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, x, y,
                                   width, height, parent_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. Only the
    // first letter of the class is printed, "B" for Button.
    EXPECT_NE(control, nullptr) << "class " << std::string(className, className + 1);
    return control;
  }

  static std::u16string Text(HWND window) {
    int length = GetWindowTextLengthW(window);
    // One extra place for the terminating null: "old" needs 4 units and is cut back to the 3 that
    // GetWindowTextW reports.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    length = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(length > 0 ? length : 0));
    return text;
  }

  // What the keyboard gives an edit for typed text.
  static void Type(HWND window, std::u16string_view text) {
    for (char16_t character : text) SendMessageW(window, WM_CHAR, character, 1);
  }

  // A click of the left button at a client point, with MK_SHIFT or MK_CONTROL held as given.
  static void ClickClient(HWND window, int x, int y, WPARAM keys = 0) {
    // The key flags give the state after each event, so MK_LBUTTON is in the press but not in the
    // release.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(x, y));
    SendMessageW(window, WM_LBUTTONUP, keys, MAKELPARAM(x, y));
  }

  static int ItemHeight(HWND list) {
    return static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  }

  const std::vector<Notification>& Commands() const { return commands_; }
  int Count(int id, int code) const {
    int count = 0;
    for (const Notification& notification : commands_) {
      if (notification.id == id && notification.code == code) ++count;
    }
    return count;
  }
  const std::vector<int>& Scrolls() const { return scrolls_; }
  // Leaves the measured and drawn items alone; ClearDrawn empties the latter.
  void Clear() {
    commands_.clear();
    scrolls_.clear();
  }

  void SetMeasuredHeight(std::function<UINT(const MEASUREITEMSTRUCT&)> height) {
    measuredHeight_ = std::move(height);
  }
  const std::vector<MEASUREITEMSTRUCT>& Measured() const { return measured_; }
  const std::vector<DRAWITEMSTRUCT>& Drawn() const { return drawn_; }
  void ClearDrawn() { drawn_.clear(); }

  // What a test's parent does for an owner-drawn item beyond recording it.
  std::function<void(const DRAWITEMSTRUCT&)> onDraw;

 private:
  static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlTest* test = current_;
    if (test) {
      switch (message) {
        case WM_COMMAND:
          // The low word is the control's id, the high word its notification code.
          test->commands_.push_back({LOWORD(wParam), HIWORD(wParam)});
          return 0;
        case WM_VSCROLL:
        case WM_HSCROLL:
          // Only the code is kept, so Scrolls() tells neither the bar's direction nor the thumb
          // position.
          test->scrolls_.push_back(LOWORD(wParam));
          return 0;
        case WM_MEASUREITEM: {
          auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
          // Answered before it is recorded, so Measured() shows the height the control was given.
          if (test->measuredHeight_) item->itemHeight = test->measuredHeight_(*item);
          test->measured_.push_back(*item);
          return TRUE;
        }
        case WM_DRAWITEM: {
          const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
          // The copy outlives the message but its device context does not; painting belongs in
          // onDraw, called here.
          test->drawn_.push_back(*item);
          if (test->onDraw) test->onDraw(*item);
          return TRUE;
        }
      }
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  static inline ControlTest* current_ = nullptr;
  HWND parent_ = nullptr;
  std::vector<Notification> commands_;
  std::vector<int> scrolls_;
  std::vector<MEASUREITEMSTRUCT> measured_;
  std::vector<DRAWITEMSTRUCT> drawn_;
  std::function<UINT(const MEASUREITEMSTRUCT&)> measuredHeight_;
};

}  // namespace platform::user::testing

#endif
