// The UI core's tab control in a parent of the test's own: the staggered layout that moves the
// control, the vertical form, the tab messages and their limits, the keyboard and the mouse with
// the parent's notifications, captions cut at ';' and wrapped, and clicks through the body.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "uiengine/classes/class-tab-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

constexpr int kTabId = 55;
constexpr int kButtonId = 56;

struct ParentLog {
  std::vector<WORD> codes;      // WM_COMMAND codes from the tab control
  std::vector<int> selections;  // TABM_GETCURSEL when each notification came
  std::vector<WORD> buttonClicks;
  bool refuseChange = false;
} parentLog;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kTabId) {
    parentLog.codes.push_back(HIWORD(wParam));
    parentLog.selections.push_back(
        static_cast<int>(SendMessageW(reinterpret_cast<HWND>(lParam), TABM_GETCURSEL, 0, 0)));
    return HIWORD(wParam) == TABN_SELCHANGING && parentLog.refuseChange;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kButtonId) {
    parentLog.buttonClicks.push_back(HIWORD(wParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class TabControlTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    parentLog = {};
    OpenParent({u"Tabs", WS_POPUP | WS_VISIBLE, 320, 240, COLOR_BTNFACE, &ParentProc});
    className_ = std::u16string(uiCoreProcess.classPrefix) + kTabControlClassSuffix;
  }
  // A control whose body is at (x, y) with the size given.
  HWND MakeTabs(LONG style, int x, int y, int width, int height) {
    HWND tabs = CreateWindowExW(0, className_.c_str(), u"", WS_CHILD | WS_VISIBLE | style, x, y,
                                width, height, parent_, reinterpret_cast<HMENU>(kTabId), nullptr,
                                nullptr);
    EXPECT_NE(tabs, nullptr);
    return tabs;
  }
  void AddTabs(HWND tabs, std::initializer_list<const char16_t*> captions) {
    for (const char16_t* caption : captions)
      SendMessageW(tabs, TABM_ADDTAB, 0, reinterpret_cast<LPARAM>(caption));
  }
  RECT InParent(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  RECT Tab(HWND tabs, int index) {
    RECT rect{};
    EXPECT_TRUE(TabControlTabRect(tabs, index, &rect));
    return rect;
  }
  // A click at a point of the parent's client area, as the window under it receives it.
  void ClickParent(int x, int y) {
    POINT point = {x, y};
    ClientToScreen(parent_, &point);
    platform::user::MoveMouse(point);
    platform::user::MouseButtonDown(VK_LBUTTON);
    platform::user::MouseButtonUp(VK_LBUTTON);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }

  std::u16string className_;
};

TEST_F(TabControlTest, FiveTabsInTwoStaggeredRowsGrowTheControlUpward) {
  HWND tabs = MakeTabs(0, 10, 120, 200, 80);
  EXPECT_TRUE(GetWindowLongW(tabs, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
  SendMessageW(tabs, TABM_SETTABWIDTH, 60, 0);
  SendMessageW(tabs, TABM_SETTABHEIGHT, 20, 0);
  AddTabs(tabs, {u"One", u"Two", u"Three", u"Four", u"Five"});
  const int lefts[] = {5, 65, 125, 35, 95};
  // Row 0 lies next to the body (from 40 to 20 down from the window's top to its strip's end),
  // row 1 above it reaches the body too.
  const int tops[] = {20, 20, 20, 0, 0};
  for (int i = 0; i < 5; ++i) {
    RECT tab = Tab(tabs, i);
    EXPECT_EQ(tab.left, lefts[i]) << i;
    EXPECT_EQ(tab.right, lefts[i] + 60) << i;
    EXPECT_EQ(tab.top, tops[i]) << i;
    EXPECT_EQ(tab.bottom, 40) << i;
  }
  RECT placed = InParent(tabs);
  EXPECT_EQ(placed.left, 10);
  EXPECT_EQ(placed.top, 120 - 40);
  EXPECT_EQ(placed.right, 210);
  EXPECT_EQ(placed.bottom, 200);
  // Down to three tabs the strip is one row, and the control moves back down.
  SendMessageW(tabs, TABM_DELETETAB, 4, 0);
  SendMessageW(tabs, TABM_DELETETAB, 3, 0);
  EXPECT_EQ(InParent(tabs).top, 120 - 20);
  EXPECT_EQ(Tab(tabs, 0).top, 0);
}

TEST_F(TabControlTest, VerticalTabsStandInColumnsLeftOfTheBody) {
  HWND tabs = MakeTabs(kTabsVertical, 100, 10, 150, 100);
  SendMessageW(tabs, TABM_SETTABWIDTH, 40, 0);
  SendMessageW(tabs, TABM_SETTABHEIGHT, 30, 0);
  AddTabs(tabs, {u"A", u"B", u"C", u"D"});
  // 30-pixel tabs in 100 pixels: three in column 0 (tops 5, 35, 65), the fourth in column 1,
  // shifted down by 15.
  const int tops[] = {5, 35, 65, 20};
  const int lefts[] = {40, 40, 40, 0};
  for (int i = 0; i < 4; ++i) {
    RECT tab = Tab(tabs, i);
    EXPECT_EQ(tab.top, tops[i]) << i;
    EXPECT_EQ(tab.left, lefts[i]) << i;
    EXPECT_EQ(tab.right, 80) << i;
  }
  RECT placed = InParent(tabs);
  EXPECT_EQ(placed.left, 100 - 80);
  EXPECT_EQ(placed.right, 250);
  EXPECT_EQ(placed.top, 10);
  EXPECT_EQ(placed.bottom, 110);
}

// The system tab control's rectangle query answers the band of each tab that shows, one tab
// high (wide) at its outer end, and a click at that band's centre selects that very tab, in two
// staggered rows and in two columns.
TEST_F(TabControlTest, TheSystemsRectangleQueryAnswersTheShownBandOfEachTab) {
  struct Case {
    LONG style;
    int x, y;
    std::vector<RECT> bands;
  } const cases[] = {
      {0,
       10,
       120,
       {{5, 20, 65, 40}, {65, 20, 125, 40}, {125, 20, 185, 40}, {35, 0, 95, 20}, {95, 0, 155, 20}}},
      {kTabsVertical,
       100,
       10,
       {{40, 5, 80, 35}, {40, 35, 80, 65}, {40, 65, 80, 95}, {0, 20, 40, 50}, {0, 50, 40, 80}}},
  };
  for (const Case& test : cases) {
    HWND tabs = MakeTabs(test.style, test.x, test.y, 200, 100);
    SendMessageW(tabs, TABM_SETTABWIDTH, test.style ? 40 : 60, 0);
    SendMessageW(tabs, TABM_SETTABHEIGHT, test.style ? 30 : 20, 0);
    AddTabs(tabs, {u"One", u"Two", u"Three", u"Four", u"Five"});
    SendMessageW(tabs, TABM_SETCURSEL, 0, 0);
    for (int i = 0; i < 5; ++i) {
      RECT band{};
      ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(&band)))
          << i;
      EXPECT_EQ(band.left, test.bands[i].left) << test.style << " " << i;
      EXPECT_EQ(band.top, test.bands[i].top) << test.style << " " << i;
      EXPECT_EQ(band.right, test.bands[i].right) << test.style << " " << i;
      EXPECT_EQ(band.bottom, test.bands[i].bottom) << test.style << " " << i;
      POINT centre = {(band.left + band.right) / 2, (band.top + band.bottom) / 2};
      MapWindowPoints(tabs, parent_, &centre, 1);
      ClickParent(centre.x, centre.y);
      EXPECT_EQ(SendMessageW(tabs, TABM_GETCURSEL, 0, 0), i) << test.style << " " << i;
    }
    RECT none{};
    EXPECT_FALSE(SendMessageW(tabs, TCM_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&none)));
    EXPECT_FALSE(SendMessageW(tabs, TCM_GETITEMRECT, 0, 0));
    DestroyWindow(tabs);
  }
}

TEST_F(TabControlTest, TheTabMessagesAndTheirLimits) {
  HWND tabs = MakeTabs(0, 10, 120, 300, 80);
  EXPECT_EQ(SendMessageW(tabs, TABM_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(SendMessageW(tabs, TABM_ADDTAB, 0, 0), 0);  // a null caption
  EXPECT_EQ(SendMessageW(tabs, TABM_GETCOUNT, 0, 0), 0);
  for (int i = 0; i < kMostTabs; ++i) {
    std::u16string caption = u"Tab ";
    if (i >= 10) caption += char16_t(u'0' + i / 10);
    caption += char16_t(u'0' + i % 10);
    EXPECT_EQ(SendMessageW(tabs, TABM_ADDTAB, 0, reinterpret_cast<LPARAM>(caption.c_str())), i);
  }
  EXPECT_EQ(SendMessageW(tabs, TABM_ADDTAB, 0, reinterpret_cast<LPARAM>(u"Too many")), -1);
  EXPECT_EQ(SendMessageW(tabs, TABM_INSERTTAB, 0, reinterpret_cast<LPARAM>(u"Too many")), -1);
  EXPECT_EQ(SendMessageW(tabs, TABM_GETCOUNT, 0, 0), kMostTabs);
  // The first tab of the empty control became selected, but no one set a selection yet.
  EXPECT_EQ(SendMessageW(tabs, TABM_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(SendMessageW(tabs, TABM_FINDTEXT, 0, reinterpret_cast<LPARAM>(u"tAB 7")), 7);
  EXPECT_EQ(SendMessageW(tabs, TABM_FINDTEXT, 0, reinterpret_cast<LPARAM>(u"Tab 70")), -1);
  EXPECT_EQ(SendMessageW(tabs, TABM_GETTABDATA, 3, 0), -1);
  EXPECT_EQ(SendMessageW(tabs, TABM_SETTABDATA, 3, 42), 1);
  EXPECT_EQ(SendMessageW(tabs, TABM_SETTABDATA, kMostTabs, 42), 0);
  EXPECT_EQ(SendMessageW(tabs, TABM_GETTABDATA, 3, 0), 42);
  EXPECT_EQ(SendMessageW(tabs, TABM_GETTABDATA, kMostTabs, 0), -1);
  EXPECT_EQ(SendMessageW(tabs, TABM_FINDDATA, 0, 42), 3);
  EXPECT_EQ(SendMessageW(tabs, TABM_FINDDATA, 0, 43), -1);
  EXPECT_EQ(SendMessageW(tabs, TABM_GETTEXTLEN, 12, 0), 6);
  EXPECT_EQ(SendMessageW(tabs, TABM_GETTEXTLEN, kMostTabs, 0), 0);
  WCHAR text[8] = {};
  EXPECT_EQ(SendMessageW(tabs, TABM_GETTEXT, 12, reinterpret_cast<LPARAM>(text)), 1);
  EXPECT_EQ(std::u16string(text), u"Tab 12");
  EXPECT_EQ(SendMessageW(tabs, TABM_GETTEXT, kMostTabs, reinterpret_cast<LPARAM>(text)), 0);
  EXPECT_EQ(SendMessageW(tabs, TABM_DELETETAB, kMostTabs, 0), 0);
  EXPECT_EQ(SendMessageW(tabs, TABM_SETCURSEL, kMostTabs, 0), 0);
  EXPECT_EQ(SendMessageW(tabs, TABM_SETTABWIDTH, 33, 0), 0);
  EXPECT_EQ(SendMessageW(tabs, TABM_GETTABWIDTH, 0, 0), 33);
  EXPECT_EQ(SendMessageW(tabs, TABM_SETTABHEIGHT, 17, 0), 0);
  EXPECT_EQ(SendMessageW(tabs, TABM_GETTABHEIGHT, 0, 0), 17);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageW(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(tabs, WM_GETFONT, 0, 0)), font);
}

TEST_F(TabControlTest, DeletingMovesTheSelectionOnlyFromTheLastTab) {
  HWND tabs = MakeTabs(0, 10, 120, 300, 80);
  AddTabs(tabs, {u"0", u"1", u"2", u"3", u"4"});
  SendMessageW(tabs, TABM_SETCURSEL, 2, 0);
  EXPECT_EQ(SendMessageW(tabs, TABM_DELETETAB, 0, 0), 1);
  EXPECT_EQ(SendMessageW(tabs, TABM_GETCURSEL, 0, 0), 2);
  WCHAR text[4] = {};
  SendMessageW(tabs, TABM_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), u"3");
  SendMessageW(tabs, TABM_SETCURSEL, 3, 0);
  SendMessageW(tabs, TABM_DELETETAB, 3, 0);
  EXPECT_EQ(SendMessageW(tabs, TABM_GETCURSEL, 0, 0), 2);
}

TEST_F(TabControlTest, ArrowKeysWrapAndTheParentMayRefuse) {
  HWND tabs = MakeTabs(0, 10, 120, 300, 80);
  AddTabs(tabs, {u"0", u"1", u"2"});
  SendMessageW(tabs, TABM_SETCURSEL, 0, 0);
  EXPECT_EQ(SendMessageW(tabs, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
  SendMessageW(tabs, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(SendMessageW(tabs, TABM_GETCURSEL, 0, 0), 2);
  SendMessageW(tabs, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessageW(tabs, TABM_GETCURSEL, 0, 0), 0);
  SendMessageW(tabs, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageW(tabs, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(SendMessageW(tabs, TABM_GETCURSEL, 0, 0), 0);
  // Asked before and told after, the selection changed between the two.
  EXPECT_EQ(parentLog.codes, (std::vector<WORD>{1, 0, 1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(parentLog.selections, (std::vector<int>{0, 2, 2, 0, 0, 1, 1, 0}));
  parentLog = {};
  parentLog.refuseChange = true;
  SendMessageW(tabs, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(SendMessageW(tabs, TABM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(parentLog.codes, (std::vector<WORD>{TABN_SELCHANGING}));
}

TEST_F(TabControlTest, ClicksSelectTabsAndPassThroughTheBody) {
  HWND button = CreateWindowExW(0, u"button", u"Under", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 40,
                                150, 80, 24, parent_, reinterpret_cast<HMENU>(kButtonId), nullptr,
                                nullptr);
  ASSERT_NE(button, nullptr);
  // Made after the button, the tab control lies above it.
  HWND tabs = MakeTabs(0, 10, 120, 300, 80);
  SendMessageW(tabs, TABM_SETTABWIDTH, 60, 0);
  SendMessageW(tabs, TABM_SETTABHEIGHT, 20, 0);
  AddTabs(tabs, {u"0", u"1", u"2"});
  RECT placed = InParent(tabs);
  ASSERT_EQ(placed.top, 100);
  // The first tab is selected (without a selection set): a click on it only takes the focus.
  ClickParent(placed.left + 20, placed.top + 10);
  EXPECT_EQ(GetFocus(), tabs);
  EXPECT_TRUE(parentLog.codes.empty());
  EXPECT_EQ(SendMessageW(tabs, TABM_GETCURSEL, 0, 0), -1);
  SetFocus(parent_);
  ClickParent(placed.left + 140, placed.top + 10);
  EXPECT_EQ(GetFocus(), tabs);
  EXPECT_EQ(parentLog.codes, (std::vector<WORD>{TABN_SELCHANGING, TABN_SELCHANGE}));
  EXPECT_EQ(parentLog.selections.back(), -1);  // no TABM_SETCURSEL came before
  SendMessageW(tabs, TABM_SETCURSEL, 1, 0);
  EXPECT_EQ(SendMessageW(tabs, TABM_GETCURSEL, 0, 0), 1);
  // Beside the tabs and on the body the mouse reaches what lies under the control.
  ClickParent(placed.left + 250, placed.top + 10);
  EXPECT_EQ(SendMessageW(tabs, TABM_GETCURSEL, 0, 0), 1);
  ClickParent(60, 160);
  EXPECT_EQ(parentLog.buttonClicks, (std::vector<WORD>{BN_CLICKED}));
}

TEST_F(TabControlTest, CaptionsEndAtASemicolonAndWrapAtSpaces) {
  HWND tabs = MakeTabs(0, 10, 120, 300, 80);
  SendMessageW(tabs, TABM_SETTABWIDTH, 70, 0);
  SendMessageW(tabs, TABM_SETTABHEIGHT, 40, 0);
  AddTabs(tabs, {u"Paper;hidden part", u"Finishing and stapling options", u"Layout"});
  SendMessageW(tabs, TABM_SETCURSEL, 1, 0);
  UpdateWindow(parent_);
  std::string mkdir = "mkdir -p " + platform::testing::ShellQuoted(VELMAR_UIENGINE_SCREENSHOTS);
  ASSERT_EQ(system(mkdir.c_str()), 0);
  std::string path = std::string(VELMAR_UIENGINE_SCREENSHOTS) + "/tab-control.png";
  ASSERT_TRUE(platform::user::SavePng(parent_, path));
  platform::testing::PngImage image;
  ASSERT_TRUE(platform::testing::ReadPng(path, &image));
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  RECT placed = InParent(tabs);
  // The first caption is one line (the part after ';' is not drawn): its ink stays within one
  // text line; the second wraps onto more lines.
  auto ink = [&](int index) {
    RECT caption = Tab(tabs, index);
    caption.left += 5 + placed.left;
    caption.right += placed.left - 5;
    caption.top += 5 + placed.top;
    caption.bottom = caption.top + 40 - 10;
    return image.InkBox(caption, face);
  };
  RECT paper = ink(0);
  RECT finishing = ink(1);
  ASSERT_FALSE(IsRectEmpty(&paper));
  ASSERT_FALSE(IsRectEmpty(&finishing));
  EXPECT_LT(paper.bottom - paper.top, 16);
  EXPECT_GT(finishing.bottom - finishing.top, 16);
}

}  // namespace
