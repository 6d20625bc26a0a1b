// The up-down control, the trackbar and the tree view as a user sees them, read back from a
// screenshot: the arrows, the channel and thumb with its ticks, the tree's lines, buttons,
// images and selection; and the script steps that drive them.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <platform/testing-png.h>
#include <platform/user.h>

#include "comctl/tests/comctl-test-support.h"

namespace {

using platform::comctl::testing::ComctlTest;
using platform::testing::PngImage;
using platform::testing::ReadPng;

// Draws common controls in the fixture's parent window, saves the window as a PNG and compares
// single pixels and colour counts with the system colours. Where a part lies is mostly worked out
// from the rectangles the control reports plus the control's place in the parent, so messages and
// painting have to agree. The script tests work differently: they load a script first, then open a
// modal dialog whose procedure leaves what it saw in static members, and compare those once the
// dialog has closed. The last test only parses scripts and opens no window.
class ControlPicture : public ComctlTest {
 protected:
  // Uses EXPECT, not ASSERT, because a gtest ASSERT can only return from a void function. After a
  // failure the caller still gets an image, so a test that indexes far into it should check the
  // size first.
  PngImage Shot(const char* name) {
    std::string path = ::testing::TempDir() + name;
    PngImage image;
    EXPECT_TRUE(platform::user::SavePng(Parent(), path));
    EXPECT_TRUE(ReadPng(path, &image));
    return image;
  }
  static COLORREF Sys(int index) { return GetSysColor(index); }
};

TEST_F(ControlPicture, UpDownTrackbarAndTreeShowTheirParts) {
  Create(UPDOWN_CLASSW, 0, 30, 10, 10, 16, 24);
  HWND trackbar = Create(TRACKBAR_CLASSW, TBS_AUTOTICKS, 40, 40, 10, 220, 36);
  // The trackbar keeps its default range of 0 to 100, so a tick every 10 gives 0, 10, ... 100: the
  // 11 ticks counted further down.
  SendMessageW(trackbar, TBM_SETTICFREQ, 10, 0);
  // Half of the range, which puts the thumb over the middle of the channel.
  SendMessageW(trackbar, TBM_SETPOS, TRUE, 50);
  HWND tree = Create(WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 50, 10, 60, 200,
                     120, WS_EX_CLIENTEDGE);
  // A red 16x16 image with a magenta (transparent) border of 4 pixels.
  HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR24, 1, 1);
  {
    HDC dc = CreateCompatibleDC(nullptr);
    // Created without bits, so its contents are undefined until the first fill covers all 16x16
    // pixels.
    HBITMAP bitmap = CreateBitmap(16, 16, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 16, 16}, inner = {4, 4, 12, 12};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255)), red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, magenta);
    FillRect(dc, &inner, red);
    // The bitmap has to leave the DC before the DC is deleted and before the image list reads it.
    SelectObject(dc, old);
    DeleteObject(magenta);
    DeleteObject(red);
    DeleteDC(dc);
    // The result is the index of the first image added, 0 for an empty list and -1 on failure.
    // Magenta pixels become the transparent part of the mask.
    EXPECT_EQ(ImageList_AddMasked(images, bitmap, RGB(255, 0, 255)), 0);
    // The image list holds its own copy of the pixels, so the bitmap can go now.
    DeleteObject(bitmap);
  }
  // The items below set no image index, so each of them shows image 0, the red square.
  SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  TVINSERTSTRUCTW insert = {};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<LPWSTR>(u"Paper");
  auto paper = reinterpret_cast<HTREEITEM>(
      SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  insert.hParent = paper;
  insert.item.pszText = const_cast<LPWSTR>(u"Size");
  auto size = reinterpret_cast<HTREEITEM>(
      SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  insert.hParent = TVI_ROOT;
  insert.item.pszText = const_cast<LPWSTR>(u"Finishing");
  SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
  // Selecting a child of a collapsed item expands the parent. This is what makes Size visible and
  // gives Paper the minus box checked at the end.
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(size));
  // Only a focused tree paints its selection in COLOR_HIGHLIGHT; the next test covers the
  // unfocused look.
  SetFocus(tree);
  // Inserting, selecting and expanding may have notified the parent. Clearing here, right before
  // the picture, leaves only what painting itself would send.
  heard_.clear();
  PngImage image = Shot("comctl-controls.png");
  EXPECT_TRUE(heard_.empty());  // painting notifies nobody
  // The parent is a popup without a border, so its 400 pixels are all client area and the x and y
  // given to Create are also places in the picture.
  ASSERT_EQ(image.width, 400);

  // The up-down: two raised buttons, each with a black arrow in its middle.
  EXPECT_EQ(image.At(12, 12), Sys(COLOR_3DFACE));
  // The control is 24 high from y 10, so its halves meet at 22. The two counted areas lie on
  // either side of that row and leave out the outer edges.
  EXPECT_GT(image.Count(RECT{12, 12, 24, 22}, Sys(COLOR_BTNTEXT)), 2);
  EXPECT_GT(image.Count(RECT{12, 23, 24, 33}, Sys(COLOR_BTNTEXT)), 2);
  // The trackbar: the sunken channel, the raised thumb at the middle, ticks below it.
  RECT thumb = {}, channel = {};
  SendMessageW(trackbar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageW(trackbar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  // The trackbar reports rectangles in its own client coordinates. It sits at (40, 10), so 40 is
  // added to each x and 10 to each y from here on.
  int thumbMiddle = 40 + (thumb.left + thumb.right) / 2;
  EXPECT_NEAR(thumbMiddle, 40 + (channel.left + channel.right) / 2, 2);
  EXPECT_EQ(image.At(40 + channel.left + 2, 10 + channel.top), Sys(COLOR_3DSHADOW));
  EXPECT_EQ(image.At(thumbMiddle, 10 + thumb.top + 5), Sys(COLOR_3DFACE));
  EXPECT_EQ(image.At(40 + thumb.left + 1, 10 + thumb.top + 1), Sys(COLOR_3DHILIGHT));
  // A single row of pixels through the ticks, just under the thumb: each tick crosses it once, so
  // 11 ticks give at least 11 dark pixels.
  int tickRow = 10 + thumb.bottom + 3;
  EXPECT_GE(image.Count(RECT{40, tickRow, 260, tickRow + 1}, Sys(COLOR_BTNTEXT)), 11);
  // The tree: its white field, the image drawn transparent, the selected item highlighted.
  RECT sizeText = {};
  // TVM_GETITEMRECT takes the item's handle in the first bytes of the rectangle it then
  // overwrites. Copying the bytes avoids writing a handle through a RECT pointer of another type.
  std::memcpy(&sizeText, &size, sizeof(HTREEITEM));
  // TRUE asks for the text's rectangle only, FALSE for the whole row. The message fails for an
  // item that isn't visible, and the rectangle would then still hold the handle's bytes, so the
  // test stops here.
  ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&sizeText)));
  POINT origin = {0, 0};
  // Finds the tree's client origin in the picture. The tree is at (10, 60) with an edge of 2
  // pixels, so this gives (12, 62), and the empty spot probed next is pixel (202, 162).
  MapWindowPoints(tree, Parent(), &origin, 1);
  EXPECT_EQ(image.At(origin.x + 190, origin.y + 100), Sys(COLOR_WINDOW));
  EXPECT_EQ(image.At(origin.x + sizeText.left + 3, origin.y + sizeText.top + 3),
            Sys(COLOR_HIGHLIGHT));
  EXPECT_GT(image.Count(RECT{origin.x + sizeText.left, origin.y + sizeText.top,
                             origin.x + sizeText.right, origin.y + sizeText.bottom},
                        Sys(COLOR_HIGHLIGHTTEXT)),
            5);
  // The 16-pixel image ends 3 pixels left of the text and is centred on the row, hence half its
  // height, 8, above the middle.
  int imageLeft = sizeText.left - 3 - 16;
  int imageTop = (sizeText.top + sizeText.bottom) / 2 - 8;
  // Offset (8, 8) falls in the red square, which covers 4 to 11 each way. Offset (1, 1) falls in
  // the magenta border, where the window colour must show through.
  EXPECT_EQ(image.At(origin.x + imageLeft + 8, origin.y + imageTop + 8), RGB(255, 0, 0));
  EXPECT_EQ(image.At(origin.x + imageLeft + 1, origin.y + imageTop + 1), Sys(COLOR_WINDOW));
  // Paper is expanded (it shows a minus box); its box has a grey frame.
  RECT paperText = {};
  std::memcpy(&paperText, &paper, sizeof(HTREEITEM));
  ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&paperText)));
  // The search strip runs from 5 rows above the middle of the row to 5 below it, and over the 19
  // pixels at the left where the box of a root item is drawn.
  int rowMiddle = origin.y + (paperText.top + paperText.bottom) / 2;
  EXPECT_GT(image.Count(RECT{origin.x, rowMiddle - 5, origin.x + 19, rowMiddle + 6},
                        Sys(COLOR_GRAYTEXT)),
            12);
  // A tree view does not free the image list it was given, so the test does.
  ImageList_Destroy(images);
}

// Each control has an area of the picture to itself, so a count over one rectangle can't pick up
// the colours of a neighbour.
TEST_F(ControlPicture, ScrolledTreeUnfocusedSelectionVerticalTrackbarAndDisabledArrows) {
  // Without TVS_SHOWSELALWAYS a tree that lacks the focus shows no selection at all. This test
  // never sets the focus, and the check of the face colour relies on both.
  HWND tree = Create(WC_TREEVIEWW, TVS_HASLINES | TVS_SHOWSELALWAYS, 50, 10, 10, 150, 100,
                     WS_EX_CLIENTEDGE);
  TVINSERTSTRUCTW insert = {};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_STATE;
  // Only the bold bit of each item's state is taken from the insert record.
  insert.item.stateMask = TVIS_BOLD;
  HTREEITEM second = nullptr;
  // Thirty rows can't fit in a client area 96 pixels high, so the tree gets its vertical bar. The
  // letters wrap after Z: items 26 to 29 are A to D again.
  for (int i = 0; i < 30; ++i) {
    std::u16string text = u"Option " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
    insert.item.pszText = text.data();
    insert.item.state = i == 1 ? TVIS_BOLD : 0;
    auto item = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    if (i == 1) second = item;
  }
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(second));
  HWND trackbar =
      Create(TRACKBAR_CLASSW, TBS_VERT | TBS_BOTH | TBS_AUTOTICKS, 40, 200, 10, 40, 150);
  // A range of 0 to 4 has five positions and so five ticks, the 5 in the counts below. The redraw
  // is left to TBM_SETPOS on the next line.
  SendMessageW(trackbar, TBM_SETRANGE, FALSE, MAKELONG(0, 4));
  // A vertical trackbar has its minimum at the top, so the maximum puts the thumb at the bottom.
  SendMessageW(trackbar, TBM_SETPOS, TRUE, 4);
  HWND upDown = Create(UPDOWN_CLASSW, 0, 30, 260, 10, 16, 24);
  EnableWindow(upDown, FALSE);
  HWND topTicks =
      Create(TRACKBAR_CLASSW, TBS_TOP | TBS_NOTHUMB | TBS_AUTOTICKS, 42, 10, 200, 200, 32);
  // Over the default range of 0 to 100 this gives ticks at 0, 25, 50, 75 and 100, five in all.
  SendMessageW(topTicks, TBM_SETTICFREQ, 25, 0);
  Create(TRACKBAR_CLASSW, TBS_NOTICKS, 43, 10, 240, 200, 32);
  PngImage image = Shot("comctl-controls-more.png");

  // The tree's bar: its arrow buttons at the right edge, inside the client edge.
  RECT client = {};
  GetClientRect(tree, &client);
  POINT origin = {0, 0};
  MapWindowPoints(tree, Parent(), &origin, 1);
  // The client area ends where the bar begins, so its right edge is the bar's first column.
  int barLeft = origin.x + client.right;
  EXPECT_EQ(image.At(barLeft + 2, origin.y + 2), Sys(COLOR_3DFACE));
  EXPECT_GT(image.Count(RECT{barLeft, origin.y, barLeft + 16, origin.y + 16}, Sys(COLOR_BTNTEXT)),
            2);
  // The selection of the unfocused tree shows in the face colour.
  RECT text = {};
  std::memcpy(&text, &second, sizeof(HTREEITEM));
  ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text)));
  EXPECT_EQ(image.At(origin.x + text.left + 1, origin.y + text.top + 1), Sys(COLOR_3DFACE));
  // The bold item's text is wider than the plain one's of the same length.
  RECT plain = {};
  auto first = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  std::memcpy(&plain, &first, sizeof first);
  ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&plain)));
  EXPECT_GT(text.right - text.left, plain.right - plain.left);
  // The vertical trackbar at its maximum: the thumb at the bottom, ticks on both sides.
  RECT thumb = {};
  SendMessageW(trackbar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  EXPECT_GT(thumb.top, 100);
  EXPECT_EQ(image.At(200 + (thumb.left + thumb.right) / 2, 10 + (thumb.top + thumb.bottom) / 2),
            Sys(COLOR_3DFACE));
  // A strip four columns wide beside the thumb, over the trackbar's whole height from 10 to 160.
  // Five ticks of at least 3 pixels each make 15; the next check does the same on the other side.
  EXPECT_GE(image.Count(RECT{200 + thumb.left - 5, 10, 200 + thumb.left - 1, 160},
                        Sys(COLOR_BTNTEXT)),
            5 * 3);
  EXPECT_GE(image.Count(RECT{200 + thumb.right + 1, 10, 200 + thumb.right + 5, 160},
                        Sys(COLOR_BTNTEXT)),
            5 * 3);
  // Ticks above the channel and no thumb; no ticks at all with TBS_NOTICKS.
  RECT channel = {};
  SendMessageW(topTicks, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  // This count is exact: five ticks, each 3 pixels long and one wide, and nothing else black above
  // the channel.
  EXPECT_EQ(image.Count(RECT{10, 200, 210, 200 + channel.top - 1}, Sys(COLOR_BTNTEXT)), 5 * 3);
  // From under the channel to the control's bottom at 200 + 32. No black means no ticks there, and
  // no highlight in the next check means no raised thumb.
  EXPECT_EQ(image.Count(RECT{10, 200 + channel.bottom, 210, 232}, Sys(COLOR_BTNTEXT)), 0);
  EXPECT_EQ(image.Count(RECT{10, 200 + channel.bottom, 210, 232}, Sys(COLOR_3DHILIGHT)), 0);
  EXPECT_EQ(image.Count(RECT{10, 240, 210, 272}, Sys(COLOR_BTNTEXT)), 0);
  // The disabled arrows are grey and embossed, with no black.
  EXPECT_EQ(image.Count(RECT{260, 10, 276, 34}, Sys(COLOR_BTNTEXT)), 0);
  EXPECT_GT(image.Count(RECT{260, 10, 276, 34}, Sys(COLOR_GRAYTEXT)), 2);
}

// A list and a tree with the client edge and a vertical bar: the sunken edge goes around the bar
// too, its shadow above the bar and its highlight right of it, and the bar lies inside it.
TEST_F(ControlPicture, TheClientEdgeGoesAroundTheScrollBar) {
  // LBS_NOINTEGRALHEIGHT keeps the list at the 100 pixels asked for; otherwise a list box may
  // shrink to a whole number of rows.
  HWND list =
      Create(u"ListBox", WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 60, 10, 10, 150, 100, WS_EX_CLIENTEDGE);
  HWND tree = Create(WC_TREEVIEWW, WS_VSCROLL, 61, 200, 10, 150, 100, WS_EX_CLIENTEDGE);
  TVINSERTSTRUCTW insert = {};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  // Both controls need more rows than they can show, because a bar that isn't needed may be
  // hidden, and the WS_VSCROLL check in the loop would then stop the test.
  for (int i = 0; i < 30; ++i) {
    std::u16string text = u"Item " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    insert.item.pszText = text.data();
    SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
  }
  PngImage image = Shot("comctl-client-edge-bars.png");
  int bar = GetSystemMetrics(SM_CXVSCROLL);
  for (HWND field : {list, tree}) {
    SCOPED_TRACE(field == list ? "list" : "tree");
    ASSERT_TRUE(GetWindowLongPtrW(field, GWL_STYLE) & WS_VSCROLL);
    RECT place = {};
    GetWindowRect(field, &place);
    // A null source window means screen coordinates, and the RECT is mapped as its two corner
    // points.
    MapWindowPoints(nullptr, Parent(), reinterpret_cast<POINT*>(&place), 2);
    RECT client = {};
    GetClientRect(field, &client);
    // The 4 is the client edge, 2 pixels on each side. With a bar 16 wide, a control of 150 keeps
    // a client width of 150 - 4 - 16 = 130.
    EXPECT_EQ(client.right, place.right - place.left - 4 - bar);
    // The bar lies within the 2-pixel edge. For the list, whose right side is at 160, a bar of 16
    // has its middle at 160 - 2 - 8 = 150.
    int barMiddle = place.right - 2 - bar / 2, middleY = (place.top + place.bottom) / 2;
    // Above the bar: shadow, dark shadow; right of it: highlight, light; below it: the same.
    EXPECT_EQ(image.At(barMiddle, place.top), Sys(COLOR_3DSHADOW));
    EXPECT_EQ(image.At(barMiddle, place.top + 1), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(image.At(place.right - 1, middleY), Sys(COLOR_3DHILIGHT));
    EXPECT_EQ(image.At(place.right - 2, middleY), Sys(COLOR_3DLIGHT));
    EXPECT_EQ(image.At(barMiddle, place.bottom - 1), Sys(COLOR_3DHILIGHT));
    EXPECT_EQ(image.At(barMiddle, place.bottom - 2), Sys(COLOR_3DLIGHT));
    // The up arrow's raised button starts just inside the edge.
    EXPECT_EQ(image.At(place.right - 2 - bar, place.top + 2), Sys(COLOR_3DHILIGHT));
    EXPECT_EQ(image.At(place.right - 3, place.top + 2 + bar - 1), Sys(COLOR_3DDKSHADOW));
  }
}

// With its ticks on one side the thumb points to them: its rows narrow to a one-pixel dark tip
// at the middle of that side, whose corners show the background; with ticks on both sides or
// none it is a rectangle.
TEST_F(ControlPicture, TheThumbPointsToItsTicks) {
  // One trackbar and whether its thumb should have a point; the position is kept because the
  // thumb's rectangle is later moved by it into the parent's coordinates.
  struct Case {
    const char* name;
    DWORD style;
    int x, y, width, height;
    bool pointed;
  };
  // TBS_BOTTOM and TBS_RIGHT are zero, so the first and third case get their side simply by naming
  // no other.
  const Case cases[] = {
      {"bottom", TBS_AUTOTICKS, 10, 10, 120, 40, true},
      {"top", TBS_AUTOTICKS | TBS_TOP, 10, 60, 120, 40, true},
      {"right", TBS_AUTOTICKS | TBS_VERT, 150, 10, 40, 120, true},
      {"left", TBS_AUTOTICKS | TBS_VERT | TBS_LEFT, 200, 10, 40, 120, true},
      {"both", TBS_AUTOTICKS | TBS_BOTH, 10, 110, 120, 40, false},
      {"none", TBS_NOTICKS, 10, 160, 120, 40, false},
  };
  std::vector<HWND> trackbars;
  int id = 70;
  for (const Case& c : cases) {
    trackbars.push_back(Create(TRACKBAR_CLASSW, c.style, ++id, c.x, c.y, c.width, c.height));
    // The middle of the default range keeps the thumb well away from both ends of the channel.
    SendMessageW(trackbars.back(), TBM_SETPOS, TRUE, 50);
  }
  PngImage image = Shot("comctl-trackbar-thumbs.png");
  COLORREF background = Sys(COLOR_3DFACE);
  // The windows were created in the order of the table, so one index serves both.
  for (size_t at = 0; at < std::size(cases); ++at) {
    const Case& c = cases[at];
    SCOPED_TRACE(c.name);
    RECT thumb = {};
    SendMessageW(trackbars[at], TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    OffsetRect(&thumb, c.x, c.y);
    // TBS_TOP and TBS_LEFT are the same bit, so this one test also tells a vertical trackbar with
    // ticks on its left.
    bool vertical = (c.style & TBS_VERT) != 0, before = (c.style & TBS_TOP) != 0;
    // The side the point is on, as two corners and the middle of that side.
    POINT corner1, corner2, middle;
    // A RECT's right and bottom lie one past the last pixel, hence the - 1. For a thumb from 60 to
    // 71 the last column is 70 and the middle one 65. The cases without a point take the bottom
    // side.
    if (!vertical) {
      int y = before ? thumb.top : thumb.bottom - 1;
      corner1 = {thumb.left, y};
      corner2 = {thumb.right - 1, y};
      middle = {(thumb.left + thumb.right) / 2, y};
    } else {
      int x = before ? thumb.left : thumb.right - 1;
      corner1 = {x, thumb.top};
      corner2 = {x, thumb.bottom - 1};
      middle = {x, (thumb.top + thumb.bottom) / 2};
    }
    // Holds for every case: it is the tip of a pointed thumb and part of the dark bottom edge of a
    // rectangular one.
    EXPECT_EQ(image.At(middle.x, middle.y), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(image.At(corner2.x, corner2.y), c.pointed ? background : Sys(COLOR_3DDKSHADOW));
    if (c.pointed) {
      EXPECT_EQ(image.At(corner1.x, corner1.y), background);
    }
    // The back stays square: its corner toward the bottom right is shaded.
    POINT back = vertical ? POINT{before ? thumb.right - 1 : thumb.left, thumb.bottom - 1}
                          : POINT{thumb.right - 1, before ? thumb.bottom - 1 : thumb.top};
    EXPECT_EQ(image.At(back.x, back.y), Sys(COLOR_3DDKSHADOW));
    // The face in the middle of the thumb.
    EXPECT_EQ(image.At((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2),
              Sys(COLOR_3DFACE));
  }
}

// A dialog that holds a tree, a trackbar and an up-down control, for the script steps.
struct ScriptDialog {
  // Static because a dialog procedure is a plain callback that gets no test object. The list
  // outlives the dialog, so a test must clear it before opening one.
  static inline std::vector<std::string> events;
  static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_INITDIALOG: {
        // For a child window the menu argument carries the control's id, here 50, by which the
        // script's steps find the tree.
        HWND tree = CreateWindowExW(
            0, WC_TREEVIEWW, u"",
            WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 10, 10, 150,
            120, dialog, reinterpret_cast<HMENU>(50), nullptr, nullptr);
        TVINSERTSTRUCTW insert = {};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<LPWSTR>(u"Paper");
        auto paper = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        insert.hParent = paper;
        insert.item.pszText = const_cast<LPWSTR>(u"Size");
        // Paper stays collapsed, so the script's tree step has to open it before it can reach
        // Size.
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
        HWND trackbar = CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE, 170, 10,
                                        150, 32, dialog, reinterpret_cast<HMENU>(40), nullptr,
                                        nullptr);
        SendMessageW(trackbar, TBM_SETRANGE, FALSE, MAKELONG(0, 10));
        HWND upDown = CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE, 170, 60, 16, 24,
                                      dialog, reinterpret_cast<HMENU>(30), nullptr, nullptr);
        // The lower limit is wParam and the upper lParam. With 0 below 9 the up arrow counts
        // upwards.
        SendMessageW(upDown, UDM_SETRANGE32, 0, 9);
        return TRUE;
      }
      case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == TVN_SELCHANGEDW) {
          const auto* tree = reinterpret_cast<const NMTREEVIEWW*>(lParam);
          char16_t text[32] = {};
          TVITEMW item = {};
          item.mask = TVIF_TEXT | TVIF_HANDLE;
          // The notification names the new item by handle but doesn't fill in its text, so the
          // text is fetched from the tree.
          item.hItem = tree->itemNew.hItem;
          item.pszText = text;
          item.cchTextMax = 32;
          SendMessageW(header->hwndFrom, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
          events.push_back("selected " +
                           std::string(text, text + std::char_traits<char16_t>::length(text)) +
                           (tree->action == TVC_BYMOUSE ? " by mouse" : ""));
        }
        return FALSE;
      }
      case WM_HSCROLL:
        // The position is asked of the trackbar itself, not taken from the message, so the event
        // shows what the control holds at that moment.
        events.push_back(
            "trackbar " + std::to_string(LOWORD(wParam)) + " at " +
            std::to_string(SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0)));
        return TRUE;
      case WM_VSCROLL:
        // Other scroll codes are dropped, so an arrow press doesn't leave extra events. The high
        // word is read as a signed short to keep negative positions negative.
        if (LOWORD(wParam) == SB_THUMBPOSITION)
          events.push_back("up-down at " + std::to_string(static_cast<short>(HIWORD(wParam))));
        return TRUE;
      case WM_COMMAND:
        // The dialog manager turns Escape into this command, so the script's last line is what
        // ends the modal loop.
        if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
  }
};

// A dialog template without items: a frame the procedure fills.
std::vector<WORD> EmptyDialogTemplate() {
  // The header takes 18 bytes, 9 words, and the three zero words after it mean no menu, the
  // default window class and an empty title. The item count stays 0 as well.
  std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);
  auto* header = reinterpret_cast<DLGTEMPLATE*>(words.data());
  header->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  header->cx = 220;
  header->cy = 100;
  return words;
}

TEST(ScriptSteps, TreeDragAndStepActAsAUserWould) {
  std::string error;
  ASSERT_TRUE(
      platform::user::LoadScript("tree 50 \"Paper/Size\"\n"
                                 "drag 40 7\n"
                                 "step 30 up 3\n"
                                 "step 30 down\n"
                                 "tree 50 \"Paper/Weight\"\n"
                                 "drag 40 11\n"
                                 "step 40 up\n"
                                 "key ESCAPE\n",
                                 &error))
      << error;
  ScriptDialog::events.clear();
  std::vector<WORD> dialog = EmptyDialogTemplate();
  INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                           reinterpret_cast<LPCDLGTEMPLATEW>(dialog.data()),
                                           nullptr, ScriptDialog::Procedure, 0);
  EXPECT_EQ(result, IDCANCEL);
  std::vector<std::string>& events = ScriptDialog::events;
  ASSERT_FALSE(events.empty());
  // Being first shows that Paper was opened without being selected on the way.
  EXPECT_EQ(events.front(), "selected Size by mouse");
  // The first number is the scroll code: 5 is TB_THUMBTRACK, sent while dragging, and 4 in the
  // next check is TB_THUMBPOSITION, sent when the thumb is let go.
  EXPECT_NE(std::find(events.begin(), events.end(), "trackbar 5 at 7"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "trackbar 4 at 7"), events.end());
  // Only the up-down's events are compared as a sequence. From 0, three steps up give 1, 2 and 3,
  // and the step without a count goes back once, to 2.
  std::vector<std::string> steps;
  for (const std::string& event : events)
    if (event.rfind("up-down", 0) == 0) steps.push_back(event);
  EXPECT_EQ(steps, (std::vector<std::string>{"up-down at 1", "up-down at 2", "up-down at 3",
                                             "up-down at 2"}));
  EXPECT_EQ(
      platform::user::ScriptProblems(),
      (std::vector<std::string>{"line 5: tree 50 has no item \"Paper/Weight\"",
                                "line 6: trackbar 40 runs from 0 to 10, not to 11",
                                "line 7: control 40 is a msctls_trackbar32, no up-down control"}));
}

// The template's dialog: its tree filled at WM_INITDIALOG; what the controls show at the end is
// kept for the test.
struct TemplateDialog {
  // Filled just before the dialog ends, as its controls are gone when the test gets to look. A
  // trackbarPosition still at -1 means that this never happened.
  static inline std::u16string editText;
  static inline LRESULT trackbarPosition = -1;
  static inline std::u16string selected;
  static inline RECT treePlace = {};  // in the dialog's picture
  static inline LONG_PTR treeStyle = 0, treeExStyle = 0;
  static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      SendDlgItemMessageW(dialog, 102, UDM_SETRANGE32, 0, 20);
      // The starting value for the script: 4 and three steps up make the 7 the test expects in the
      // edit control.
      SendDlgItemMessageW(dialog, 102, UDM_SETPOS32, 0, 4);
      TVINSERTSTRUCTW insert = {};
      insert.hParent = TVI_ROOT;
      insert.hInsertAfter = TVI_LAST;
      insert.item.mask = TVIF_TEXT;
      insert.item.pszText = const_cast<LPWSTR>(u"Fonts");
      HWND tree = GetDlgItem(dialog, 104);
      auto fonts = reinterpret_cast<HTREEITEM>(
          SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
      insert.hParent = fonts;
      for (const char16_t* name : {u"Courier", u"Letter Gothic"}) {
        insert.item.pszText = const_cast<LPWSTR>(name);
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
      }
      return TRUE;
    }
    // OK and Cancel both read the controls first and end the dialog last.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK)) {
      char16_t text[32] = {};
      GetDlgItemTextW(dialog, 101, text, 32);
      editText = text;
      trackbarPosition = SendDlgItemMessageW(dialog, 103, TBM_GETPOS, 0, 0);
      HWND tree = GetDlgItem(dialog, 104);
      RECT frame = {};
      GetWindowRect(dialog, &frame);
      GetWindowRect(tree, &treePlace);
      // Both rectangles are in screen coordinates. Taking off the dialog's top left corner, frame
      // included, gives the tree's place in a picture of the whole dialog window.
      OffsetRect(&treePlace, -frame.left, -frame.top);
      treeStyle = GetWindowLongPtrW(tree, GWL_STYLE);
      treeExStyle = GetWindowLongPtrW(tree, GWL_EXSTYLE);
      TVITEMW item = {};
      char16_t name[32] = {};
      item.mask = TVIF_TEXT | TVIF_HANDLE;
      item.hItem = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
      item.pszText = name;
      item.cchTextMax = 32;
      // With nothing selected the handle is null, and the name stays empty.
      if (item.hItem) SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
      selected = name;
      EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    }
    (void)lParam;
    return FALSE;
  }
};

TEST(ScriptSteps, ATemplatesControlsByClassNameWorkInTheDialogManager) {
  // The dialog template is a resource of this module, so it stays loaded until the dialog has
  // closed.
  HMODULE module = LoadLibraryW(u"ComctlTemplates.DLL");
  ASSERT_NE(module, nullptr);
  std::string picture = ::testing::TempDir() + "comctl-template.png";
  std::string error;
  // The picture has to be taken before the click on control 1, IDOK, because that click closes the
  // dialog.
  ASSERT_TRUE(
      platform::user::LoadScript("step 102 up 3\n"
                                 "drag 103 30\n"
                                 "tree 104 \"Fonts/Letter Gothic\"\n"
                                 "png \"" +
                                     picture +
                                     "\"\n"
                                     "click 1\n",
                                 &error))
      << error;
  INT_PTR result =
      DialogBoxParamW(module, MAKEINTRESOURCEW(300), nullptr, TemplateDialog::Procedure, 0);
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(platform::user::ScriptProblems().empty());
  EXPECT_EQ(TemplateDialog::editText, u"7");
  EXPECT_EQ(TemplateDialog::trackbarPosition, 30);
  EXPECT_EQ(TemplateDialog::selected, u"Letter Gothic");
  PngImage image;
  ASSERT_TRUE(ReadPng(picture, &image));
  EXPECT_GT(image.width, 200);
  // The template's bordered tree has the sunken client edge in place of the flat line: shadow
  // and dark shadow at its top left, highlight and light at its bottom right.
  EXPECT_FALSE(TemplateDialog::treeStyle & WS_BORDER);
  EXPECT_TRUE(TemplateDialog::treeExStyle & WS_EX_CLIENTEDGE);
  const RECT& tree = TemplateDialog::treePlace;
  // Each side is probed at its middle, away from the corners where the light and dark lines meet.
  int middleX = (tree.left + tree.right) / 2, middleY = (tree.top + tree.bottom) / 2;
  EXPECT_EQ(image.At(tree.left, middleY), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(image.At(tree.left + 1, middleY), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(image.At(middleX, tree.top), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(image.At(middleX, tree.top + 1), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(image.At(tree.right - 1, middleY), GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(image.At(tree.right - 2, middleY), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(image.At(middleX, tree.bottom - 1), GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(image.At(middleX, tree.bottom - 2), GetSysColor(COLOR_3DLIGHT));
  FreeLibrary(module);
}

TEST(ScriptSteps, BadStepsAreToldBeforeAnythingRuns) {
  struct Case {
    const char* script;
    const char* problem;
  } cases[] = {
      {"tree 50\n", "line 1: 'tree' takes a control id and an item's path of texts (\"A/B\")"},
      {"drag 40 far\n", "line 1: 'drag' takes a control id and a position"},
      {"step 30 sideways\n",
       "line 1: 'step' takes a control id, 'up' or 'down', and how many times if more than once"},
      {"step 30 up 0\n",
       "line 1: 'step' takes a control id, 'up' or 'down', and how many times if more than once"},
  };
  for (const Case& c : cases) {
    std::vector<platform::user::ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(platform::user::ParseScript(c.script, &steps, &error)) << c.script;
    EXPECT_EQ(error, c.problem);
  }
  std::vector<platform::user::ScriptStep> steps;
  std::string error;
  // A negative drag position parses, since a trackbar's range is known only when the step runs.
  // The index field holds the number of repeats for a step and the position for a drag.
  ASSERT_TRUE(platform::user::ParseScript("step 30 down 4\ndrag 40 -3\n", &steps, &error));
  EXPECT_EQ(steps[0].action, platform::user::ScriptAction::Step);
  EXPECT_EQ(steps[0].text, u"down");
  EXPECT_EQ(steps[0].index, 4);
  EXPECT_EQ(steps[1].index, -3);
}

}  // namespace
