// A fixture for the common controls' tests: a top-level parent window that records what its
// controls tell it (WM_NOTIFY with each code and the records of the up-down and tree
// notifications, WM_HSCROLL and WM_VSCROLL), and answers notifications as a test says.
#ifndef VELMAR_PLATFORM_COMCTL_TESTS_COMCTL_TEST_SUPPORT_H
#define VELMAR_PLATFORM_COMCTL_TESTS_COMCTL_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include <platform/user.h>

namespace platform::comctl::testing {

// One message the parent got: WM_NOTIFY (code, the up-down's iPos/iDelta or the tree's action
// and items) or a scroll message (code and position from wParam, the control from lParam).
struct Heard {
  UINT message = 0;
  int code = 0;
  int position = 0;
  HWND from = nullptr;
  int upDownPos = 0;
  int upDownDelta = 0;
  UINT action = 0;
  HTREEITEM oldItem = nullptr;
  HTREEITEM newItem = nullptr;
  int trackbarPosition = 0;  // scroll messages: the trackbar's TBM_GETPOS as the parent heard
};

class ComctlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    current_ = this;
    WNDCLASSW parentClass = {};
    parentClass.lpfnWndProc = ParentProc;
    parentClass.hInstance = GetModuleHandleW(nullptr);
    parentClass.lpszClassName = u"ComctlTestParent";
    parentClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_3DFACE + 1));
    ASSERT_NE(RegisterClassW(&parentClass), 0);
    parent_ = CreateWindowExW(parentExStyle_, u"ComctlTestParent", u"Controls",
                              WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    if (IsWindow(parent_)) DestroyWindow(parent_);
    UnregisterClassW(u"ComctlTestParent", GetModuleHandleW(nullptr));
    current_ = nullptr;
  }

  HWND Parent() const { return parent_; }

  // Delivers what the virtual mouse and keyboard and the clock's timers queued.
  static void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // The left button pressed (and released unless `release` is false) at a client point, through
  // the virtual mouse, and the virtual mouse's buttons let go.
  static void ClickAt(HWND window, POINT client, bool release = true) {
    ClientToScreen(window, &client);
    platform::user::MoveMouse(client);
    Pump();
    platform::user::MouseButtonDown(VK_LBUTTON);
    Pump();
    if (release) Release();
  }
  static void MoveTo(HWND window, POINT client) {
    ClientToScreen(window, &client);
    platform::user::MoveMouse(client);
    Pump();
  }
  static void Release() {
    platform::user::MouseButtonUp(VK_LBUTTON);
    Pump();
  }
  static void Wait(DWORD milliseconds) {
    platform::user::AdvanceClock(milliseconds);
    Pump();
  }

  HWND Create(const char16_t* className, DWORD style, int id, int x, int y, int width, int height,
              DWORD exStyle = 0, const char16_t* text = u"") {
    HWND control = CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, x, y,
                                   width, height, parent_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(control, nullptr);
    return control;
  }

  // The codes of the WM_NOTIFY messages heard (as negative numbers), oldest first.
  std::vector<int> NotifyCodes() const {
    std::vector<int> codes;
    for (const Heard& heard : heard_)
      if (heard.message == WM_NOTIFY) codes.push_back(heard.code);
    return codes;
  }
  std::vector<Heard> heard_;
  // The parent's answer to a WM_NOTIFY (0 unless a test says otherwise).
  std::function<LRESULT(const NMHDR&)> answer_;
  DWORD parentExStyle_ = 0;

 private:
  static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ComctlTest* test = current_;
    if (test && message == WM_NOTIFY) {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      Heard heard;
      heard.message = message;
      heard.code = static_cast<int>(header->code);
      heard.from = header->hwndFrom;
      if (header->code == UDN_DELTAPOS) {
        const auto* upDown = reinterpret_cast<const NMUPDOWN*>(lParam);
        heard.upDownPos = upDown->iPos;
        heard.upDownDelta = upDown->iDelta;
      }
      if (header->code == TVN_SELCHANGINGW || header->code == TVN_SELCHANGEDW ||
          header->code == TVN_ITEMEXPANDINGW || header->code == TVN_ITEMEXPANDEDW ||
          header->code == TVN_DELETEITEMW) {
        const auto* tree = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        heard.action = tree->action;
        heard.oldItem = tree->itemOld.hItem;
        heard.newItem = tree->itemNew.hItem;
      }
      test->heard_.push_back(heard);
      return test->answer_ ? test->answer_(*header) : 0;
    }
    if (test && (message == WM_HSCROLL || message == WM_VSCROLL)) {
      Heard heard;
      heard.message = message;
      heard.code = LOWORD(wParam);
      heard.position = static_cast<short>(HIWORD(wParam));
      heard.from = reinterpret_cast<HWND>(lParam);
      heard.trackbarPosition = static_cast<int>(SendMessageW(heard.from, TBM_GETPOS, 0, 0));
      test->heard_.push_back(heard);
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  static inline ComctlTest* current_ = nullptr;
  HWND parent_ = nullptr;
};

}  // namespace platform::comctl::testing

#endif
