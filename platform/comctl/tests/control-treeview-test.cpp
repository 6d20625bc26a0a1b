// The tree view as its callers use it: insertion places, the item fields, navigation, selection
// with its notifications and vetoes, expanding and collapsing, rectangles and hit tests, and
// handles that are never reused.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <set>
#include <cstring>
#include <string>
#include <vector>

#include <platform/user.h>

#include "comctl/tests/comctl-test-support.h"

namespace {

using platform::comctl::testing::ComctlTest;
using platform::comctl::testing::Heard;

// Drives one tree view per test through its window messages and through simulated clicks, then
// checks the answers, the item states and what the parent heard. SetUp makes the tree, Insert
// hands out the item handles, and the other helpers take those handles to read texts, states,
// neighbours and rectangles. Clicks start from ItemRect or ButtonPoint, so the tests do not fix
// pixel positions in advance. heard_ keeps growing until it is cleared, and a function in answer_
// plays a parent that vetoes; the order of clearing, focusing and clicking therefore decides which
// notifications a test sees.
class TreeView : public ComctlTest {
 protected:
  // The base set-up has to run first, because Create is a helper of the base fixture. The button
  // and line styles are what give ButtonPoint an expand button to find, also on top-level items.
  void SetUp() override {
    ComctlTest::SetUp();
    tree_ =
        Create(WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 50, 10, 10, 200, 200);
  }
  // Returns null when the tree refuses the place. The defaults append to the top level, so a test
  // names a parent or a position only where it matters.
  HTREEITEM Insert(const char16_t* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST,
                   LPARAM data = 0) {
    TVINSERTSTRUCTW insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<LPWSTR>(text);
    insert.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  }
  // The item is the starting point for relative flags such as TVGN_CHILD, TVGN_PARENT or
  // TVGN_NEXT. Flags that ask about the tree as a whole, such as TVGN_ROOT or TVGN_CARET, do
  // without it, hence the null default.
  HTREEITEM Next(UINT flag, HTREEITEM item = nullptr) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree_, TVM_GETNEXTITEM, flag, reinterpret_cast<LPARAM>(item)));
  }
  // A handle the tree rejects records a test failure but does not stop the test; an empty text
  // then comes back for the caller to compare.
  std::u16string Text(HTREEITEM item) {
    char16_t text[64] = {};
    TVITEMW fields = {};
    fields.mask = TVIF_TEXT | TVIF_HANDLE;
    fields.hItem = item;
    fields.pszText = text;
    fields.cchTextMax = 64;
    EXPECT_TRUE(SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&fields)));
    return text;
  }
  // The texts of the item's children (the top level for null), in order.
  std::vector<std::u16string> Children(HTREEITEM parent = nullptr) {
    std::vector<std::u16string> texts;
    // The walk takes the first child, or the first root item, and follows the siblings until the
    // tree answers null. It does not go down into grandchildren.
    for (HTREEITEM item = parent ? Next(TVGN_CHILD, parent) : Next(TVGN_ROOT); item;
         item = Next(TVGN_NEXT, item))
      texts.push_back(Text(item));
    return texts;
  }
  UINT State(HTREEITEM item) {
    TVITEMW fields = {};
    fields.mask = TVIF_STATE | TVIF_HANDLE;
    fields.hItem = item;
    // The state mask chooses the bits that are wanted; this asks for the low 16, where the TVIS
    // flags tested here lie. The message's answer is dropped, so a bad handle is not reported.
    fields.stateMask = 0xFFFF;
    SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&fields));
    return fields.state;
  }
  // TVM_GETITEMRECT reads the item handle from the start of the very rectangle it then fills.
  // memcpy puts it there without treating the RECT as another type. When the result is false, as
  // for a child of a collapsed parent, the rectangle may still hold handle bytes and must not be
  // used as coordinates.
  bool ItemRect(HTREEITEM item, bool textOnly, RECT* rect) {
    std::memcpy(rect, &item, sizeof item);
    return SendMessageW(tree_, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect)) != 0;
  }
  // Selects as a program would, by message, so the notifications carry TVC_UNKNOWN. False means
  // that the change was refused.
  bool SelectItem(HTREEITEM item) {
    return SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)) != 0;
  }
  void ClickClient(POINT point) { ClickAt(tree_, point); }
  // A point on the item's expand button, found by the hit test left of its text.
  POINT ButtonPoint(HTREEITEM item) {
    RECT text = {};
    EXPECT_TRUE(ItemRect(item, true, &text));
    int middle = (text.top + text.bottom) / 2;
    for (int x = 0; x < text.left; ++x) {
      TVHITTESTINFO hit = {{x, middle}, 0, nullptr};
      SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (hit.hItem == item && (hit.flags & TVHT_ONITEMBUTTON)) return POINT{x + 2, middle};
    }
    ADD_FAILURE() << "no button";
    return POINT{-1, -1};
  }
  HWND tree_ = nullptr;
};

TEST_F(TreeView, ItemsGoFirstLastSortedOrAfterASibling) {
  // The order grows as b, then a b, then a b d. C goes before d, the first text after it when case
  // is ignored, and b2 then slips in right behind b. A case-sensitive comparison would have put C
  // in front of a.
  HTREEITEM b = Insert(u"b");
  Insert(u"a", TVI_ROOT, TVI_FIRST);
  Insert(u"d");
  Insert(u"C", TVI_ROOT, TVI_SORT);  // before the first that sorts after it, ignoring case
  Insert(u"b2", TVI_ROOT, b);
  EXPECT_EQ(Children(), (std::vector<std::u16string>{u"a", u"b", u"b2", u"C", u"d"}));
  HTREEITEM child = Insert(u"child", b);
  EXPECT_EQ(Children(b), std::vector<std::u16string>{u"child"});
  EXPECT_EQ(Next(TVGN_PARENT, child), b);
  EXPECT_EQ(Next(TVGN_PARENT, b), nullptr);
  EXPECT_EQ(Text(Next(TVGN_PREVIOUS, b)), u"a");
  // Five items at the top level and one child: the count takes in items that are hidden under a
  // collapsed parent.
  EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 6);
  // An "after" that is no sibling, or a parent that is no item, is refused.
  EXPECT_EQ(Insert(u"x", b, Next(TVGN_ROOT)), nullptr);
  EXPECT_EQ(Insert(u"x", reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(9999))), nullptr);
  EXPECT_TRUE(heard_.empty());
}

TEST_F(TreeView, FieldsAreReadAndWrittenByTheirMask) {
  HTREEITEM item = Insert(u"item", TVI_ROOT, TVI_LAST, static_cast<LPARAM>(0x123456789ABLL));
  TVITEMW fields = {};
  // TVIF_PARAM is left out here, so the value given at insertion must survive the write; it is
  // read back further down and is too wide for 32 bits.
  fields.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE |
                TVIF_CHILDREN;
  fields.hItem = item;
  fields.pszText = const_cast<LPWSTR>(u"renamed");
  fields.iImage = 3;
  fields.iSelectedImage = 4;
  fields.state = TVIS_BOLD | TVIS_SELECTED;
  fields.stateMask = TVIS_BOLD | TVIS_SELECTED;
  // The item has no real child. The count is a field the caller may set, and it is read back as
  // written.
  fields.cChildren = 1;
  EXPECT_TRUE(SendMessageW(tree_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&fields)));
  char16_t text[4] = {};
  TVITEMW read = {};
  read.mask = fields.mask | TVIF_PARAM;
  read.hItem = item;
  read.pszText = text;
  // Four characters leave room for three letters and the terminator, so "renamed" comes back as
  // "ren".
  read.cchTextMax = 4;  // cut to fit, with its end
  read.stateMask = 0xFFFF;
  EXPECT_TRUE(SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(std::u16string(text), u"ren");
  EXPECT_EQ(read.iImage, 3);
  EXPECT_EQ(read.iSelectedImage, 4);
  EXPECT_EQ(read.state, static_cast<UINT>(TVIS_BOLD | TVIS_SELECTED));
  EXPECT_EQ(Next(TVGN_CARET), nullptr);  // drawn selected, but the caret stays where it was
  EXPECT_EQ(read.cChildren, 1);
  EXPECT_EQ(read.lParam, static_cast<LPARAM>(0x123456789ABLL));
  // The other fields are still valid, so the refusal can only come from the missing handle.
  read.hItem = nullptr;
  EXPECT_FALSE(SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)));
}

TEST_F(TreeView, SelectItemNotifiesExpandsParentsAndCanBeVetoed) {
  HTREEITEM top = Insert(u"top");
  HTREEITEM middle = Insert(u"middle", top);
  HTREEITEM leaf = Insert(u"leaf", middle);
  EXPECT_TRUE(SelectItem(leaf));
  // The leaf lies under two collapsed parents. The tree asks about the selection first, then opens
  // top and middle with a pair of notifications for each, and reports the finished change last.
  std::vector<int> expected = {
      static_cast<int>(TVN_SELCHANGINGW),  static_cast<int>(TVN_ITEMEXPANDINGW),
      static_cast<int>(TVN_ITEMEXPANDEDW), static_cast<int>(TVN_ITEMEXPANDINGW),
      static_cast<int>(TVN_ITEMEXPANDEDW), static_cast<int>(TVN_SELCHANGEDW)};
  EXPECT_EQ(NotifyCodes(), expected);
  EXPECT_EQ(heard_.front().action, static_cast<UINT>(TVC_UNKNOWN));
  EXPECT_EQ(heard_.front().newItem, leaf);
  EXPECT_EQ(heard_[1].newItem, top);  // from the top down
  // Nothing was selected before, so the old item of the final notification is null.
  EXPECT_EQ(heard_.back().oldItem, nullptr);
  EXPECT_EQ(Next(TVGN_CARET), leaf);
  EXPECT_TRUE(State(leaf) & TVIS_SELECTED);
  EXPECT_TRUE(State(top) & TVIS_EXPANDED);
  // Selecting it again says nothing; a veto keeps the old selection.
  heard_.clear();
  EXPECT_TRUE(SelectItem(leaf));
  EXPECT_TRUE(heard_.empty());
  // A non-zero answer to TVN_SELCHANGINGW is the veto. SelectItem then returns false, and no
  // TVN_SELCHANGEDW follows.
  answer_ = [](const NMHDR& header) -> LRESULT { return header.code == TVN_SELCHANGINGW; };
  EXPECT_FALSE(SelectItem(top));
  EXPECT_EQ(NotifyCodes(), std::vector<int>{static_cast<int>(TVN_SELCHANGINGW)});
  EXPECT_EQ(Next(TVGN_CARET), leaf);
  EXPECT_FALSE(State(top) & TVIS_SELECTED);
}

TEST_F(TreeView, ExpandByMessageIsSilentAndAUsersClickOnTheButtonNotifies) {
  HTREEITEM top = Insert(u"top");
  Insert(u"child", top);
  HTREEITEM leaf = Insert(u"leaf");
  EXPECT_TRUE(SendMessageW(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(top)));
  EXPECT_TRUE(State(top) & TVIS_EXPANDED);
  // An item without children has nothing to expand, so the message fails.
  EXPECT_FALSE(SendMessageW(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(leaf)));
  EXPECT_TRUE(SendMessageW(tree_, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(top)));
  EXPECT_TRUE(heard_.empty());
  // The button lies left of the item's text, where the hit test finds it.
  POINT button = ButtonPoint(top);
  ASSERT_GE(button.x, 0);
  ClickClient(button);
  EXPECT_TRUE(State(top) & TVIS_EXPANDED);
  std::vector<int> codes = NotifyCodes();
  // This click also gives the tree the focus, so the test looks for single codes instead of
  // comparing the whole list. The second click can be compared exactly, because the focus is
  // already there.
  EXPECT_NE(std::find(codes.begin(), codes.end(), static_cast<int>(TVN_ITEMEXPANDINGW)),
            codes.end());
  EXPECT_EQ(std::find(codes.begin(), codes.end(), static_cast<int>(TVN_SELCHANGINGW)),
            codes.end());  // the button does not select
  // A refused collapse leaves it open.
  heard_.clear();
  // TVN_ITEMEXPANDINGW is sent before a collapse as well as before an expansion, so the same veto
  // works for both. The click itself is still reported.
  answer_ = [](const NMHDR& header) -> LRESULT { return header.code == TVN_ITEMEXPANDINGW; };
  Wait(1000);  // not a double click
  ClickClient(button);
  EXPECT_TRUE(State(top) & TVIS_EXPANDED);
  EXPECT_EQ(NotifyCodes(),
            (std::vector<int>{static_cast<int>(TVN_ITEMEXPANDINGW), static_cast<int>(NM_CLICK)}));
}

TEST_F(TreeView, ACollapseAroundTheCaretMovesItUp) {
  HTREEITEM top = Insert(u"top");
  HTREEITEM child = Insert(u"child", top);
  // Selecting the child also expands top, which is what gives the collapse below something to
  // close. The second half of the test relies on the same effect.
  SelectItem(child);
  // By message: silently.
  heard_.clear();
  EXPECT_TRUE(SendMessageW(tree_, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(top)));
  EXPECT_EQ(Next(TVGN_CARET), top);
  EXPECT_TRUE(heard_.empty());
  // By the user's click on the button: the collapse, then the selection change.
  SelectItem(child);
  // Taking the focus now and clearing heard_ afterwards keeps NM_SETFOCUS out of the exact list
  // below. ButtonPoint only asks questions, so it adds nothing to that list.
  SetFocus(tree_);
  heard_.clear();
  ClickClient(ButtonPoint(top));
  EXPECT_EQ(Next(TVGN_CARET), top);
  EXPECT_EQ(NotifyCodes(),
            (std::vector<int>{static_cast<int>(TVN_ITEMEXPANDINGW),
                              static_cast<int>(TVN_ITEMEXPANDEDW),
                              static_cast<int>(TVN_SELCHANGINGW), static_cast<int>(TVN_SELCHANGEDW),
                              static_cast<int>(NM_CLICK)}));
}

TEST_F(TreeView, AClickSendsNmClickThenSelectsByMouse) {
  HTREEITEM a = Insert(u"alpha");
  HTREEITEM b = Insert(u"beta");
  // With alpha selected, the click on beta is a real change and Up has an item to go back to.
  SelectItem(a);
  heard_.clear();
  RECT text = {};
  ASSERT_TRUE(ItemRect(b, true, &text));
  ClickClient(POINT{(text.left + text.right) / 2, (text.top + text.bottom) / 2});
  std::vector<int> codes = NotifyCodes();
  // The focus came first (NM_SETFOCUS), then the click, then the selection.
  std::vector<int> expected = {static_cast<int>(NM_SETFOCUS), static_cast<int>(NM_CLICK),
                               static_cast<int>(TVN_SELCHANGINGW),
                               static_cast<int>(TVN_SELCHANGEDW)};
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(heard_.back().action, static_cast<UINT>(TVC_BYMOUSE));
  EXPECT_EQ(Next(TVGN_CARET), b);
  // Keys move it by keyboard.
  heard_.clear();
  // The key is sent straight to the tree, so it needs neither the input queue nor a pump.
  SendMessageW(tree_, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(Next(TVGN_CARET), a);
  EXPECT_EQ(heard_.back().action, static_cast<UINT>(TVC_BYKEYBOARD));
}

TEST_F(TreeView, DoubleAndRightClicksAndTheFocusAreToldToTheParent) {
  HTREEITEM top = Insert(u"top");
  Insert(u"child", top);
  HWND other = Create(u"Button", WS_TABSTOP, 60, 250, 10, 60, 20);
  RECT text = {};
  ASSERT_TRUE(ItemRect(top, true, &text));
  POINT centre = {(text.left + text.right) / 2, (text.top + text.bottom) / 2};
  ClickClient(centre);
  ClickClient(centre);  // at once again: a double click, which opens the item
  std::vector<int> codes = NotifyCodes();
  // The first click brings the focus, a click and a selection of its own, so only the last three
  // codes are compared. The size is asserted first because end() - 3 needs at least three
  // elements.
  ASSERT_GE(codes.size(), 3u);
  std::vector<int> tail(codes.end() - 3, codes.end());
  EXPECT_EQ(tail,
            (std::vector<int>{static_cast<int>(NM_DBLCLK), static_cast<int>(TVN_ITEMEXPANDINGW),
                              static_cast<int>(TVN_ITEMEXPANDEDW)}));
  EXPECT_TRUE(State(top) & TVIS_EXPANDED);
  heard_.clear();
  Wait(1000);
  // MoveMouse takes screen coordinates, while the rectangle gave client ones. The earlier wait
  // keeps this press apart from the double click.
  POINT screen = centre;
  ClientToScreen(tree_, &screen);
  platform::user::MoveMouse(screen);
  Pump();
  platform::user::MouseButtonDown(VK_RBUTTON);
  Pump();
  platform::user::MouseButtonUp(VK_RBUTTON);
  Pump();
  EXPECT_EQ(NotifyCodes(), std::vector<int>{static_cast<int>(NM_RCLICK)});
  heard_.clear();
  SetFocus(other);
  EXPECT_EQ(NotifyCodes(), std::vector<int>{static_cast<int>(NM_KILLFOCUS)});
}

TEST_F(TreeView, TextRectanglesHitTestsAndVisibility) {
  HTREEITEM top = Insert(u"top");
  HTREEITEM child = Insert(u"a longer child", top);
  RECT row = {}, text = {}, childText = {};
  ASSERT_TRUE(ItemRect(top, false, &row));
  ASSERT_TRUE(ItemRect(top, true, &text));
  EXPECT_EQ(row.left, 0);
  EXPECT_EQ(row.right, 200);
  EXPECT_EQ(row.bottom - row.top, SendMessageW(tree_, TVM_GETITEMHEIGHT, 0, 0));
  EXPECT_GT(text.left, 0);
  EXPECT_LT(text.right, 200);
  EXPECT_EQ(text.top, row.top);
  // A collapsed parent hides its child; the rectangle is there once it is shown.
  EXPECT_FALSE(ItemRect(child, true, &childText));
  // Making the child visible opens its parent, after which its rectangle can be asked for.
  EXPECT_TRUE(SendMessageW(tree_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(child)));
  ASSERT_TRUE(ItemRect(child, true, &childText));
  EXPECT_EQ(childText.left - text.left, SendMessageW(tree_, TVM_GETINDENT, 0, 0));
  // With top expanded, the child takes the very next row.
  EXPECT_EQ(childText.top, row.bottom);
  EXPECT_GT(childText.right - childText.left, text.right - text.left);
  TVHITTESTINFO hit = {{(childText.left + childText.right) / 2, childText.top + 2}, 0, nullptr};
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(
                SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))),
            child);
  EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMLABEL));
  hit.pt = POINT{childText.right + 5, childText.top + 2};
  SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMRIGHT));
  // The tree has two rows at this point, and the point lies below them, so neither an item nor a
  // flag of one is reported.
  hit.pt = POINT{5, 150};
  EXPECT_EQ(SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
  EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_NOWHERE));
  // The indent moves the child.
  SendMessageW(tree_, TVM_SETINDENT, 30, 0);
  RECT indented = {};
  ASSERT_TRUE(ItemRect(child, true, &indented));
  // The child's text stands two indents in, one for the lines at the root and one for its own
  // level. Going from the default 19 to 30 therefore moves it by 2 * 11 = 22 pixels.
  EXPECT_EQ(indented.left - childText.left, 2 * (30 - 19));
  EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), top);
  EXPECT_EQ(Next(TVGN_NEXTVISIBLE, top), child);
  EXPECT_EQ(Next(TVGN_PREVIOUSVISIBLE, child), top);
  EXPECT_EQ(Next(TVGN_PREVIOUSVISIBLE, top), nullptr);
  EXPECT_EQ(Next(TVGN_LASTVISIBLE), child);
  // The drop target is a mark of its own, set without a word to the parent.
  heard_.clear();
  EXPECT_TRUE(
      SendMessageW(tree_, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(child)));
  EXPECT_EQ(Next(TVGN_DROPHILITE), child);
  EXPECT_TRUE(State(child) & TVIS_DROPHILITED);
  // Marking a drop target does not make the item the selected one; no item has been selected in
  // this test.
  EXPECT_EQ(Next(TVGN_CARET), nullptr);
  EXPECT_TRUE(heard_.empty());
}

TEST_F(TreeView, DeletingNotifiesEachItemClearsTheSelectionSilentlyAndHandlesAreNotReused) {
  HTREEITEM top = Insert(u"top");
  HTREEITEM child = Insert(u"child", top);
  HTREEITEM other = Insert(u"other");
  SelectItem(child);
  heard_.clear();
  EXPECT_TRUE(SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(top)));
  // Two entries and no more: the selected child is deleted without a selection notification. The
  // assertion also guards the indexing below.
  ASSERT_EQ(heard_.size(), 2u);
  EXPECT_EQ(heard_[0].code, static_cast<int>(TVN_DELETEITEMW));
  EXPECT_EQ(heard_[0].oldItem, child);  // the children first
  EXPECT_EQ(heard_[1].oldItem, top);
  EXPECT_EQ(Next(TVGN_CARET), nullptr);
  EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 1);
  std::set<HTREEITEM> seen = {top, child, other};
  for (int i = 0; i < 20; ++i) {
    HTREEITEM item = Insert(u"again");
    // Each item is deleted before the next is inserted, which would invite a tree to hand the same
    // handle out again. The set's insert reports false for a handle already seen, including those
    // of top and child.
    EXPECT_TRUE(seen.insert(item).second);
    SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
  }
  EXPECT_FALSE(SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(top)));
  // The loop above sent its own delete notifications; they are cleared so that the one for the
  // item left over, other, stands alone.
  heard_.clear();
  EXPECT_TRUE(SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(NotifyCodes(), std::vector<int>{static_cast<int>(TVN_DELETEITEMW)});
  EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(TreeView, RowsThatDoNotFitBringAVerticalBarThatScrollsThem) {
  EXPECT_FALSE(GetWindowLongPtrW(tree_, GWL_STYLE) & WS_VSCROLL);
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 40; ++i) items.push_back(Insert(u"row"));
  EXPECT_TRUE(GetWindowLongPtrW(tree_, GWL_STYLE) & WS_VSCROLL);
  int shown = static_cast<int>(SendMessageW(tree_, TVM_GETVISIBLECOUNT, 0, 0));
  // cbSize must be filled in before the call, and SIF_ALL asks for the range, page and position
  // together.
  SCROLLINFO info = {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(tree_, SB_VERT, &info));
  // The range counts rows from 0, so 40 rows end at 39, and the page is the number of rows that
  // fit.
  EXPECT_EQ(info.nMax, 39);
  EXPECT_EQ(info.nPage, static_cast<UINT>(shown));
  // Showing the last row scrolls it to the bottom; the bar follows.
  SendMessageW(tree_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(items.back()));
  // When the last row is at the bottom, the first visible one is 40 minus the rows shown; with 12
  // shown that would be item 28. One line up then gives 39 minus the rows shown, or 27.
  EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), items[40 - shown]);
  EXPECT_EQ(GetScrollPos(tree_, SB_VERT), 40 - shown);
  SendMessageW(tree_, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), items[39 - shown]);
  SendMessageW(tree_, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), items.front());
  RECT text = {};
  // The row just past those that fit still has a rectangle. Being outside the full rows is not the
  // same as being hidden under a collapsed parent, for which ItemRect fails.
  ASSERT_TRUE(ItemRect(items[shown], true, &text));
  EXPECT_EQ(text.top, shown * SendMessageW(tree_, TVM_GETITEMHEIGHT, 0, 0));
  // Emptied, the tree needs no bar.
  SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  EXPECT_FALSE(GetWindowLongPtrW(tree_, GWL_STYLE) & WS_VSCROLL);
}

}  // namespace
