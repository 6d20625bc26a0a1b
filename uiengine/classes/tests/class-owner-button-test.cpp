// The owner-button window class in a parent of the test's own: clicks by mouse and space key,
// focus, the dialog manager's codes, styles, states, the bitmap list and drawing, the parent's
// WM_DRAWITEM first.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "uiengine/classes/class-owner-button-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

constexpr int kButtonId = 77;

// ParentProc is a plain window procedure with no fixture pointer, so it shares this file-level
// object with the tests. A test sets parentDraws to choose the answer to WM_DRAWITEM; the other
// fields only record what arrived.
struct ParentLog {
  std::vector<WPARAM> commands;
  int drawRequests = 0;
  bool parentDraws = false;
  DRAWITEMSTRUCT lastDraw{};
} parentLog;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    parentLog.commands.push_back(wParam);
    return 0;
  }
  if (message == WM_DRAWITEM) {
    ++parentLog.drawRequests;
    // The structure behind lParam belongs to the sender and holds only while the message is
    // handled, so the assertions need a copy.
    parentLog.lastDraw = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    return parentLog.parentDraws;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

class OwnerButtonTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // Emptied before the parent is opened, because ParentProc can run from the first messages of
    // the window's creation.
    parentLog = {};
    OpenParent(
        {u"Owner buttons", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 120, COLOR_WINDOW, &ParentProc});
    className_ = std::u16string(uiCoreProcess.classPrefix) + kOwnerButtonSuffix;
  }
  // The id, y and size are the same for each button, so two alive together need different x
  // values: one at 20 ends at 44, clear of one at 100. Their WM_COMMANDs look alike.
  HWND MakeButton(LONG style, int x = 20) {
    HWND button = CreateWindowExW(0, className_.c_str(), u"", WS_CHILD | WS_VISIBLE | style, x, 20,
                                  24, 16, parent_, reinterpret_cast<HMENU>(kButtonId), nullptr,
                                  nullptr);
    EXPECT_NE(button, nullptr);
    return button;
  }
  void GiveBitmaps(HWND button, LPCWSTR list) {
    SendMessageW(button, WM_USER, reinterpret_cast<WPARAM>(driver_),
                 reinterpret_cast<LPARAM>(list));
  }
  // The state pointer lies in the window's extra bytes at offset 0. The tests read fields through
  // it that no message reports, such as pressedLook.
  OwnerButtonState* StateOf(HWND button) {
    return reinterpret_cast<OwnerButtonState*>(GetWindowLongPtrW(button, 0));
  }

  std::u16string className_;
};

TEST_F(OwnerButtonTest, ReleasingOutsideSendsNoCommand) {
  HWND button = MakeButton(0);
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  EXPECT_EQ(GetCapture(), button);
  EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0), BST_PUSHED | BST_FOCUS);
  // The point is outside the 24 x 16 client. The pressed look goes while the button is still held
  // down, and the release out there ends the capture without a command.
  SendMessageW(button, WM_MOUSEMOVE, MK_LBUTTON, At(60, 60));
  EXPECT_EQ(StateOf(button)->pressedLook, 0);
  SendMessageW(button, WM_LBUTTONUP, 0, At(60, 60));
  EXPECT_TRUE(parentLog.commands.empty());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0), BST_FOCUS);
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  // One pixel away from the press but still inside, so it counts as a click. The command carries
  // id 77 in the low word and code 0, which is BN_CLICKED, in the high word.
  SendMessageW(button, WM_LBUTTONUP, 0, At(6, 6));
  ASSERT_EQ(parentLog.commands.size(), 1u);
  EXPECT_EQ(parentLog.commands[0], MAKEWPARAM(kButtonId, 0));
}

TEST_F(OwnerButtonTest, AButtonWithoutRoomForItsStateIsNotMade) {
  {
    // Fails the first state allocation. The braces end the fault before the second button is made,
    // which must then succeed. One recorded call means the creation did not try again.
    platform::testing::ScopedFailNth fault(platform::testing::FaultSite::ControlStateAllocation, 1);
    EXPECT_EQ(CreateWindowExW(0, className_.c_str(), u"", WS_CHILD | WS_VISIBLE, 20, 20, 24, 16,
                              parent_, reinterpret_cast<HMENU>(kButtonId), nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetDlgItem(parent_, kButtonId), nullptr);
    EXPECT_EQ(fault.Calls(), 1);
  }
  HWND button = MakeButton(0);
  ASSERT_NE(StateOf(button), nullptr);
  EXPECT_EQ(StateOf(button)->size, static_cast<LONG_PTR>(sizeof(OwnerButtonState)));
}

TEST_F(OwnerButtonTest, StyleNoFocusNeverTakesTheFocus) {
  HWND other = MakeButton(0, 100);
  SetFocus(other);
  HWND button = MakeButton(kOwnerButtonNoFocus);
  // A press on this style sets the pushed state without BST_FOCUS, so the focus stays with the
  // other button, yet the release still sends the one command counted below.
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0), BST_PUSHED);
  SendMessageW(button, WM_LBUTTONUP, 0, At(5, 5));
  EXPECT_EQ(GetFocus(), other);
  // Sent directly, without the focus moving, to show that the button's own handler leaves its
  // focused field at 0.
  SendMessageW(button, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(StateOf(button)->focused, 0);
  EXPECT_EQ(parentLog.commands.size(), 1u);
}

TEST_F(OwnerButtonTest, DialogCodesAndStyles) {
  const struct {
    LONG style;
    LRESULT code;
  } cases[] = {
      {0, DLGC_UNDEFPUSHBUTTON},
      {kOwnerButtonDefault, DLGC_DEFPUSHBUTTON},
      {kOwnerButtonNoFocus, DLGC_STATIC},
      {kOwnerButtonSpaceKey, DLGC_UNDEFPUSHBUTTON | DLGC_WANTCHARS},
      {kOwnerButtonDefault | kOwnerButtonNoFocus | kOwnerButtonSpaceKey,
       DLGC_DEFPUSHBUTTON | DLGC_WANTCHARS},
  };
  for (const auto& c : cases) {
    HWND button = MakeButton(c.style);
    EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), c.code) << c.style;
    DestroyWindow(button);
  }
  // The default mark follows the message: BS_DEFPUSHBUTTON sets it, and the three rows that start
  // with it and send something else lose it. A no-focus style already there survives a change to
  // default.
  const struct {
    LONG before;
    WPARAM style;
    LONG after;
  } styles[] = {
      {0, BS_DEFPUSHBUTTON, kOwnerButtonDefault},
      {kOwnerButtonDefault, 0, 0},
      {kOwnerButtonDefault, kOwnerButtonNoFocus, kOwnerButtonNoFocus},
      {kOwnerButtonDefault, kOwnerButtonSpaceKey, kOwnerButtonSpaceKey},
      {kOwnerButtonNoFocus, BS_DEFPUSHBUTTON, kOwnerButtonDefault | kOwnerButtonNoFocus},
  };
  for (const auto& s : styles) {
    HWND button = MakeButton(s.before);
    SendMessageW(button, BM_SETSTYLE, s.style, TRUE);
    // The button's own styles are compared in the low byte; the mask drops WS_CHILD, WS_VISIBLE
    // and the other window bits above it.
    EXPECT_EQ(GetWindowLongW(button, GWL_STYLE) & 0xFF, s.after) << s.before << " " << s.style;
    DestroyWindow(button);
  }
}

TEST_F(OwnerButtonTest, SetStateSpaceKeyAndClose) {
  HWND button = MakeButton(kOwnerButtonSpaceKey);
  SendMessageW(button, BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  SendMessageW(button, BM_SETSTATE, FALSE, 0);
  EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  // A space typed while focused clicks; without the focus it does nothing.
  SendMessageW(button, WM_CHAR, u' ', 0);
  EXPECT_TRUE(parentLog.commands.empty());
  // SendMessageW delivers a WM_CHAR whether or not the window has the focus, so the button must
  // check for itself. Only the space sent after this call may click.
  SetFocus(button);
  SendMessageW(button, WM_CHAR, u' ', 0);
  EXPECT_EQ(parentLog.commands.size(), 1u);
  EXPECT_EQ(StateOf(button)->pressedLook, 0);
  // DefWindowProcW would answer SC_CLOSE with WM_CLOSE and so destroy the button. It has to
  // swallow the command and return 0.
  EXPECT_EQ(SendMessageW(button, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  EXPECT_TRUE(IsWindow(button));
}

TEST_F(OwnerButtonTest, TheParentDrawsFirst) {
  HWND button = MakeButton(0);
  GiveBitmaps(button, u"1301,1302,1303");
  parentLog.parentDraws = true;
  UpdateWindow(parent_);
  // RDW_UPDATENOW paints before the call returns, so the request is already in the log when it is
  // checked.
  RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_GT(parentLog.drawRequests, 0);
  EXPECT_EQ(parentLog.lastDraw.CtlType, static_cast<UINT>(ODT_BUTTON));
  EXPECT_EQ(parentLog.lastDraw.CtlID, static_cast<UINT>(kButtonId));
  EXPECT_EQ(parentLog.lastDraw.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
  EXPECT_EQ(parentLog.lastDraw.hwndItem, button);
  // The press redraws at once, without a paint being asked for, and names the change as
  // ODA_SELECT. The same press takes the focus, hence both state bits.
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  EXPECT_EQ(parentLog.lastDraw.itemAction, static_cast<UINT>(ODA_SELECT));
  EXPECT_EQ(parentLog.lastDraw.itemState & (ODS_SELECTED | ODS_FOCUS),
            static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
}

TEST_F(OwnerButtonTest, BitmapListsLoadWhatTheyName) {
  HWND button = MakeButton(0);
  GiveBitmaps(button, u"1301,1302");
  EXPECT_NE(StateOf(button)->normal, nullptr);
  EXPECT_NE(StateOf(button)->pressed, nullptr);
  EXPECT_EQ(StateOf(button)->focusedBitmap, nullptr);
  // The places in the list stand for normal, pressed and focused. A new list replaces the old one
  // whole: 0 and 9999 leave null where 1301 and 1302 had been loaded.
  GiveBitmaps(button, u"0,9999,1303");
  EXPECT_EQ(StateOf(button)->normal, nullptr);
  EXPECT_EQ(StateOf(button)->pressed, nullptr);
  EXPECT_NE(StateOf(button)->focusedBitmap, nullptr);
}

}  // namespace
