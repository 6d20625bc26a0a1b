// The tab control: its items and messages, the notifications of a click and of the arrow keys
// (and none for TCM_SETCURSEL), its display area, and its look.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include <platform/testing-png.h>
#include <platform/user.h>

#include "comctl/tests/comctl-test-support.h"

namespace {

using platform::comctl::testing::ComctlTest;
using platform::testing::PngImage;

// Sends messages and simulated input to a tab control and compares its answers, the notifications
// its parent heard and the pixels it painted. The helpers wrap the item messages: MakeTabs gives a
// test its control, and ClickTab turns an item index into a click by way of ItemRect. heard_
// collects what the parent was told and answer_ decides what the parent replies, so a test clears
// heard_ between steps it checks separately. The look is checked by saving the parent window as a
// PNG and reading pixels at the item rectangles, shifted by the control's place in the parent.
class TabControl : public ComctlTest {
 protected:
  // Each tab gets 100 plus its index as its parameter, so the third tab carries 102. The control
  // sits at (10, 10) in its parent, an offset the pixel tests below have to add to their
  // coordinates.
  HWND MakeTabs(std::vector<std::u16string> texts, DWORD style = 0, int width = 300) {
    HWND tabs = Create(WC_TABCONTROLW, style, 50, 10, 10, width, 150);
    SendMessageW(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    for (size_t i = 0; i < texts.size(); ++i)
      Insert(tabs, static_cast<int>(i), texts[i], 100 + int(i));
    return tabs;
  }
  // Returns the index the item got, or -1 when it was refused. The cast is needed because the same
  // structure also serves for reading text back; inserting does not write through the pointer.
  static LRESULT Insert(HWND tabs, int at, const std::u16string& text, LPARAM parameter) {
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    item.lParam = parameter;
    return SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(at),
                        reinterpret_cast<LPARAM>(&item));
  }
  // Gives "(none)" for an index without an item and then leaves *parameter as it was. The buffer
  // holds 63 characters and the terminator, so test texts must stay shorter than that.
  static std::u16string TextOf(HWND tabs, int index, LPARAM* parameter = nullptr) {
    WCHAR text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.cchTextMax = 64;
    if (!SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(&item)))
      return u"(none)";
    if (parameter) *parameter = item.lParam;
    return text;
  }
  // A refusal is not reported, because the message's answer is dropped; callers pass indexes they
  // know to exist.
  static RECT ItemRect(HWND tabs, int index) {
    RECT rect{};
    SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&rect));
    return rect;
  }
  void ClickTab(HWND tabs, int index) {
    RECT rect = ItemRect(tabs, index);
    ClickAt(tabs, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
  }
};

TEST_F(TabControl, ItemsAreInsertedReadChangedAndDeleted) {
  HWND tabs = MakeTabs({u"One", u"Three"});
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);  // the first tab is selected
  // Inserting at 1 pushes Three to index 2, so the append below lands on 3. The valid indexes are
  // then 0 to 3, and 4 is the first without an item.
  EXPECT_EQ(Insert(tabs, 1, u"Two", 7), 1);
  EXPECT_EQ(Insert(tabs, 99, u"Four", 8), 3);  // past the end: appended
  EXPECT_EQ(Insert(tabs, -1, u"Bad", 9), -1);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 4);
  LPARAM parameter = 0;
  EXPECT_EQ(TextOf(tabs, 1, &parameter), u"Two");
  EXPECT_EQ(parameter, 7);
  EXPECT_EQ(TextOf(tabs, 4), u"(none)");

  // A short buffer gets the text cut; the pointer-sized lParam survives whole.
  TCITEMW item{};
  WCHAR shortBuffer[3] = {};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = shortBuffer;
  item.cchTextMax = 3;
  // The value needs more than 32 bits, so a control that kept only the low half would fail the
  // comparison.
  LPARAM wide = static_cast<LPARAM>(0x123456789ABCLL);
  TCITEMW change{};
  // The mask names the parameter alone, so item 3 keeps its text Four, which the read below cuts
  // to two characters and a terminator.
  change.mask = TCIF_PARAM;
  change.lParam = wide;
  EXPECT_TRUE(SendMessageW(tabs, TCM_SETITEMW, 3, reinterpret_cast<LPARAM>(&change)));
  EXPECT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 3, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(shortBuffer), u"Fo");
  EXPECT_EQ(item.lParam, wide);

  // The selection follows the items it stands on.
  EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 2, 0), 0);  // answers the previous selection
  // The refused index leaves the selection on 2, as the next deletion shows: with item 0 gone, the
  // selected tab is found at 1.
  EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 9, 0), -1);
  EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEITEM, 0, 0));
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
  // Item 1 is now the selected one. Deleting it leaves no selection instead of handing it to a
  // neighbour.
  EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEITEM, 1, 0));
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), -1);
  EXPECT_FALSE(SendMessageW(tabs, TCM_DELETEITEM, 5, 0));
  EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_TRUE(NotifyCodes().empty());  // none of this is the user's
}

TEST_F(TabControl, AClickNotifiesChangingChangeAndClickAndCanBeRefused) {
  HWND tabs = MakeTabs({u"One", u"Two", u"Three"});
  ClickTab(tabs, 2);
  EXPECT_EQ(NotifyCodes(),
            (std::vector<int>{int(TCN_SELCHANGING), int(TCN_SELCHANGE), int(NM_CLICK)}));
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(GetFocus(), tabs);

  heard_.clear();
  // A non-zero answer to TCN_SELCHANGING refuses the change. The refused click is still a click,
  // so NM_CLICK arrives without TCN_SELCHANGE and the selection stays on 2.
  answer_ = [](const NMHDR& header) -> LRESULT { return header.code == TCN_SELCHANGING; };
  ClickTab(tabs, 0);
  EXPECT_EQ(NotifyCodes(), (std::vector<int>{int(TCN_SELCHANGING), int(NM_CLICK)}));
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 2);

  // The selected tab clicked again changes nothing.
  heard_.clear();
  answer_ = nullptr;
  ClickTab(tabs, 2);
  EXPECT_EQ(NotifyCodes(), std::vector<int>{int(NM_CLICK)});

  // TCM_SETCURSEL is silent.
  heard_.clear();
  SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
  EXPECT_TRUE(NotifyCodes().empty());
}

TEST_F(TabControl, ArrowKeysSendKeyDownThenMoveTheSelection) {
  HWND tabs = MakeTabs({u"One", u"Two"});
  // Keyboard input goes to the window with the focus, and Pump lets the queued keys reach it. The
  // exact list below also shows that taking the focus added no notification.
  SetFocus(tabs);
  platform::user::KeyDown(VK_RIGHT);
  platform::user::KeyUp(VK_RIGHT);
  Pump();
  EXPECT_EQ(NotifyCodes(),
            (std::vector<int>{int(TCN_KEYDOWN), int(TCN_SELCHANGING), int(TCN_SELCHANGE)}));
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
  heard_.clear();
  platform::user::KeyDown(VK_RIGHT);  // at the last tab: only the key is told
  Pump();
  EXPECT_EQ(NotifyCodes(), std::vector<int>{int(TCN_KEYDOWN)});
}

TEST_F(TabControl, HitTestRowsAndTheDisplayArea) {
  HWND tabs = MakeTabs({u"One", u"Two"});
  RECT first = ItemRect(tabs, 0), second = ItemRect(tabs, 1);
  EXPECT_EQ(first.left, 2);
  EXPECT_EQ(first.top, 2);
  EXPECT_EQ(second.left, first.right);
  TCHITTESTINFO test{{second.left + 2, second.top + 3}, 0};
  EXPECT_EQ(SendMessageW(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&test)), 1);
  EXPECT_EQ(test.flags, UINT(TCHT_ONITEMLABEL));
  // This point is inside the 300 by 150 control but on no tab.
  test.pt = {250, 100};
  EXPECT_EQ(SendMessageW(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&test)), -1);
  EXPECT_EQ(test.flags, UINT(TCHT_NOWHERE));

  // The display area lies 4 pixels inside the body below the strip, and back again.
  RECT area{0, 0, 300, 150};
  // FALSE turns a window rectangle into the display area and TRUE goes the other way. The right
  // edge becomes 300 - 4 = 296 and the bottom 150 - 4 = 146, while the top also makes room for the
  // strip of tabs.
  SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  EXPECT_EQ(area.left, 4);
  EXPECT_EQ(area.top, first.bottom + 4);
  EXPECT_EQ(area.right, 296);
  EXPECT_EQ(area.bottom, 146);
  SendMessageW(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
  EXPECT_EQ(area.left, 0);
  EXPECT_EQ(area.top, 0);
  EXPECT_EQ(area.right, 300);
  EXPECT_EQ(area.bottom, 150);

  // Many tabs on a narrow multi-line control take several rows.
  EXPECT_EQ(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0), 1);
  HWND rows =
      MakeTabs({u"Paper", u"Layout", u"Finishing", u"Watermarks", u"Fonts"}, TCS_MULTILINE, 120);
  // Only a lower bound is asked for, since the number of rows depends on the widths of the texts.
  EXPECT_GE(SendMessageW(rows, TCM_GETROWCOUNT, 0, 0), 3);
  RECT last = ItemRect(rows, 4);
  EXPECT_GT(last.top, ItemRect(rows, 0).top);
}

TEST_F(TabControl, TheSelectedTabStandsOutAndRunsIntoTheBody) {
  HWND tabs = MakeTabs({u"One", u"Two"});
  std::string path = ::testing::TempDir() + "tabs.png";
  ASSERT_TRUE(platform::user::SavePng(Parent(), path));
  EXPECT_TRUE(NotifyCodes().empty());  // painting tells the parent nothing
  PngImage image;
  ASSERT_TRUE(platform::testing::ReadPng(path, &image));
  RECT first = ItemRect(tabs, 0), second = ItemRect(tabs, 1);
  int x0 = 10, y0 = 10;  // the control in its parent
  COLORREF white = GetSysColor(COLOR_BTNHIGHLIGHT), face = GetSysColor(COLOR_BTNFACE);
  // The selected tab's top line is 2 pixels above the other's.
  int middle1 = x0 + (first.left + first.right) / 2,
      middle2 = x0 + (second.left + second.right) / 2;
  // The item rectangle leaves out the raised part of the selected tab. With a top of 2, its
  // highlight lies at 0 in the control and at 10 in the picture, where the other tab still shows
  // the face colour.
  EXPECT_EQ(image.At(middle1, y0 + first.top - 2), white);
  EXPECT_EQ(image.At(middle2, y0 + second.top - 2), face);
  EXPECT_EQ(image.At(middle2, y0 + second.top), white);
  // The body's top line runs under the unselected tab, not under the selected one.
  EXPECT_EQ(image.At(middle2, y0 + second.bottom), white);
  EXPECT_EQ(image.At(middle1, y0 + first.bottom), face);
  // The texts are drawn inside their tabs.
  RECT text1{x0 + first.left + 3, y0 + first.top, x0 + first.right - 3, y0 + first.bottom};
  EXPECT_GT(image.Count(text1, GetSysColor(COLOR_BTNTEXT)), 5);
}

}  // namespace

namespace {

TEST_F(TabControl, ATabsImageComesBeforeItsText) {
  HWND tabs = MakeTabs({u"One", u"Two"});
  // Measured before the image is set, as the width the wider tab is compared with.
  RECT plain = ItemRect(tabs, 0);
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  ASSERT_EQ(ImageList_AddIcon(images, LoadIconW(nullptr, IDI_APPLICATION)), 0);
  EXPECT_EQ(SendMessageW(tabs, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)), 0);
  TCITEMW item{};
  item.mask = TCIF_IMAGE;
  item.iImage = 0;
  ASSERT_TRUE(SendMessageW(tabs, TCM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  RECT withImage = ItemRect(tabs, 0);
  // The image adds its own 16 pixels and a gap of 3 to the width the tab had with its text alone.
  EXPECT_EQ(withImage.right - withImage.left, plain.right - plain.left + 16 + 3);
  std::string path = ::testing::TempDir() + "tab-image.png";
  ASSERT_TRUE(platform::user::SavePng(Parent(), path));
  PngImage image;
  ASSERT_TRUE(platform::testing::ReadPng(path, &image));
  // The icon's pixels are in the 16 pixels after the tab's left padding.
  RECT icon{10 + withImage.left + 6, 10 + withImage.top - 1, 10 + withImage.left + 22,
            10 + withImage.bottom - 1};
  // The searched rectangle is 22 - 6 = 16 pixels wide. Ink more than 8 pixels wide shows a picture
  // and not a stray edge.
  RECT ink = image.InkBox(icon, GetSysColor(COLOR_BTNFACE));
  EXPECT_GT(ink.right - ink.left, 8);
  // A tab control does not own its image list, so the test frees it, and does so after the window
  // that uses it is gone.
  DestroyWindow(tabs);
  ImageList_Destroy(images);
}

}  // namespace
