// The standard controls as windows: the notifications a parent relies on (EN_CHANGE on
// WM_SETTEXT, selection changes only from the user), owner drawing, buttons' states and the
// clipboard commands, and a plain window's own scroll bars.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <platform/testing-png.h>
#include <platform/user.h>

#include "user/control-private.h"
#include "user/tests/control-test-support.h"

namespace {

using platform::user::testing::ControlTest;
using platform::user::testing::Notification;

using EditTest = ControlTest;

// Drives the standard controls by messages and simulated input, then compares what the parent
// heard with the text, selection and state the controls report. Most suites are aliases of
// ControlTest, which only give the tests a suite name of their own. They send messages directly
// and read the fixture's records, usually after a Clear that drops what set-up caused. The last
// suite has its own fixture and a window procedure that records into the global scrolls vector.
// Its input goes through the simulated mouse and clock, so messages must be pumped before a result
// is read.
TEST_F(EditTest, SingleLineReportsWmSetTextAsAChangeMultiLineDoesNot) {
  HWND single = Create(u"Edit", u"old", ES_AUTOHSCROLL, 10);
  HWND multi = Create(u"Edit", u"", ES_MULTILINE | ES_READONLY, 11);
  Clear();
  SetWindowTextW(single, u"new");
  SetWindowTextW(multi, u"notes\r\nmore");
  // Comparing the whole list checks three things at once: the order, update before change; that
  // each comes once; and that control 11, the multi-line edit, adds nothing.
  EXPECT_EQ(Commands(), (std::vector<Notification>{{10, EN_UPDATE}, {10, EN_CHANGE}}));
  EXPECT_EQ(Text(single), u"new");
  EXPECT_EQ(Text(multi), u"notes\r\nmore");
  // The pair \r\n is one line break, so "notes\r\nmore" is two lines.
  EXPECT_EQ(SendMessageW(multi, EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(EditTest, TypingMarksModifiedAndWmSetTextClearsIt) {
  HWND edit = Create(u"Edit", u"", ES_AUTOHSCROLL, 10);
  Clear();
  Type(edit, u"ab");
  EXPECT_EQ(Text(edit), u"ab");
  Type(edit, u"'\"");  // punctuation is text like any other
  EXPECT_EQ(Text(edit), u"ab'\"");
  EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
  // Four characters typed, two notifications each: 4 * 2 = 8.
  EXPECT_EQ(Commands().size(), 8u);  // EN_UPDATE and EN_CHANGE for each character
  EXPECT_EQ(Commands()[0], (Notification{10, EN_UPDATE}));
  EXPECT_EQ(Commands()[1], (Notification{10, EN_CHANGE}));
  SetWindowTextW(edit, u"set");
  // The flag was seen set just above, so this shows that the program's text resets it and not that
  // it was never set.
  EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, LimitNumbersAndMaxText) {
  HWND edit = Create(u"Edit", u"", ES_AUTOHSCROLL | ES_NUMBER, 10);
  SendMessageW(edit, EM_LIMITTEXT, 3, 0);
  Clear();
  // With a limit of 3: "1" goes in, "a" is no digit, "2" and "3" fill the edit, and "4" and "5"
  // each meet the limit. That leaves "123" and two EN_MAXTEXT.
  Type(edit, u"1a2345");
  EXPECT_EQ(Text(edit), u"123");
  // One EN_MAXTEXT for each digit that no longer fitted; the letter is refused silently.
  std::vector<Notification> maxText;
  // The accepted digits report updates and changes as well, so the limit notifications are picked
  // out before counting.
  for (const Notification& n : Commands()) {
    if (n.code == EN_MAXTEXT) maxText.push_back(n);
  }
  EXPECT_EQ(maxText.size(), 2u);
  // A program's text is not limited.
  SetWindowTextW(edit, u"123456");
  // Six characters stand although the limit of 3 is still in force; it holds for what the user
  // enters.
  EXPECT_EQ(Text(edit), u"123456");
}

TEST_F(EditTest, CutCopyPasteThroughTheClipboardButNeverOutOfAPassword) {
  HWND source = Create(u"Edit", u"hello world", ES_AUTOHSCROLL, 10);
  HWND target = Create(u"Edit", u"", ES_AUTOHSCROLL, 11);
  HWND password = Create(u"Edit", u"secret", ES_AUTOHSCROLL | ES_PASSWORD, 12);
  // The range 0 to 5 is "hello"; cutting it leaves " world" with its leading space.
  SendMessageW(source, EM_SETSEL, 0, 5);
  SendMessageW(source, WM_CUT, 0, 0);
  EXPECT_EQ(Text(source), u" world");
  SendMessageW(target, WM_PASTE, 0, 0);
  // The second paste shows that pasting leaves the clipboard filled and the insertion point behind
  // the pasted text.
  SendMessageW(target, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(target), u"hellohello");
  // From 0 to -1 selects the whole text, so neither copy nor cut can fail merely for want of a
  // selection.
  SendMessageW(password, EM_SETSEL, 0, -1);
  SendMessageW(password, WM_COPY, 0, 0);
  SendMessageW(password, WM_CUT, 0, 0);
  EXPECT_EQ(Text(password), u"secret");
  SendMessageW(target, EM_SETSEL, 0, -1);
  // This paste also checks the password's WM_COPY: it replaces the selected "hellohello" with what
  // the clipboard holds, which is still "hello" and not "secret".
  SendMessageW(target, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(target), u"hello");
  // A read-only edit takes nothing in.
  HWND readOnly = Create(u"Edit", u"fixed", ES_AUTOHSCROLL | ES_READONLY, 13);
  SendMessageW(readOnly, WM_PASTE, 0, 0);
  Type(readOnly, u"x");
  EXPECT_EQ(Text(readOnly), u"fixed");
}

TEST_F(EditTest, ReadOnlyNotesScrollByTheirOwnBar) {
  HWND notes = Create(u"Edit", u"", ES_MULTILINE | ES_READONLY | WS_VSCROLL, 14, 10, 10, 200, 50);
  std::u16string text;
  // Twenty lines that end in a break and one that does not make 21 lines, numbered 0 to 20; hence
  // the nMax of 20 expected below.
  for (int line = 0; line < 20; ++line) text += u"line\r\n";
  text += u"last";
  SetWindowTextW(notes, text.c_str());
  SCROLLINFO info = {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(notes, SB_VERT, &info));
  EXPECT_EQ(info.nMax, 20);
  EXPECT_GT(info.nPage, 0u);
  EXPECT_TRUE(GetWindowLongPtrW(notes, GWL_STYLE) & WS_VSCROLL);
  SendMessageW(notes, WM_VSCROLL, SB_PAGEDOWN, 0);
  int first = static_cast<int>(SendMessageW(notes, EM_GETFIRSTVISIBLELINE, 0, 0));
  EXPECT_EQ(first, static_cast<int>(info.nPage));
  EXPECT_EQ(GetScrollPos(notes, SB_VERT), first);
  // Typing changes nothing in a read-only edit.
  Type(notes, u"x");
  EXPECT_EQ(Text(notes), text);
}

using ListBoxTest = ControlTest;

TEST_F(ListBoxTest, SelectionChangesOnlyFromTheUser) {
  HWND list = Create(u"ListBox", u"", LBS_NOTIFY | WS_VSCROLL, 20, 10, 10, 120, 80);
  for (const char16_t* text : {u"Letter", u"Legal", u"A4"}) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  Clear();
  // Without LBS_SORT the items keep the order they were added in: Letter 0, Legal 1, A4 2.
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 1, 0), 1);
  // A start index of -1 searches from the top of the list; the answer is the index of the item
  // found.
  EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(u"A4")),
            2);
  // Letter goes, so Legal becomes item 0 and A4 item 1. The clicks below count on these new
  // places.
  SendMessageW(list, LB_DELETESTRING, 0, 0);
  EXPECT_TRUE(Commands().empty());
  // The user's click on the first item and a key down to the second.
  ClickClient(list, 5, 3);
  SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  // One change from the click on item 0 and one from the key that moves to item 1.
  EXPECT_EQ(Count(20, LBN_SELCHANGE), 2);
  // Clicking the selected item again changes nothing.
  ClickClient(list, 5, ItemHeight(list) + 3);
  EXPECT_EQ(Count(20, LBN_SELCHANGE), 2);
}

TEST_F(ListBoxTest, WithoutLbsNotifyTheUserChangesNothingTheParentHears) {
  HWND list = Create(u"ListBox", u"", 0, 21, 10, 10, 120, 80);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"one"));
  Clear();
  ClickClient(list, 5, 3);
  // The selection itself still moves to item 0; only the notification is missing.
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Count(21, LBN_SELCHANGE), 0);
}

TEST_F(ListBoxTest, ExtendedSelectionWithShiftAndCtrlClicks) {
  HWND list = Create(u"ListBox", u"", LBS_NOTIFY | LBS_EXTENDEDSEL, 22, 10, 10, 120, 200);
  for (int index = 0; index < 6; ++index) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"item"));
  }
  int height = ItemHeight(list);
  // One pixel into item 1. This click selects it alone and makes it the anchor from which the
  // Shift click extends.
  ClickClient(list, 5, 1 * height + 1);
  ClickClient(list, 5, 3 * height + 1, MK_SHIFT);
  ClickClient(list, 5, 5 * height + 1, MK_CONTROL);
  int selected[8] = {};
  // Shift selects 1 to 3 and Ctrl adds 5 without dropping them, so four indexes come back in
  // ascending order. The 8 is the room in the array, not the number expected.
  ASSERT_EQ(SendMessageW(list, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(selected)), 4);
  EXPECT_EQ(std::vector<int>(selected, selected + 4), (std::vector<int>{1, 2, 3, 5}));
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 5);  // the caret item
  // LB_SETCURSEL is for single-selection lists and is refused here.
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 0, 0), LB_ERR);
}

// Two quick clicks on one item of a multiple-selection list toggle it twice: the second press
// arrives as a double click, selects like any press and then tells of the double click.
TEST_F(ListBoxTest, TheSecondPressOfADoubleClickTogglesAgain) {
  HWND list = Create(u"ListBox", u"", LBS_NOTIFY | LBS_MULTIPLESEL, 23, 10, 10, 120, 200);
  for (const char16_t* text : {u"Stapler", u"Puncher"}) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  Clear();
  // One pixel into the second item, Puncher, whose index is 1.
  int y = ItemHeight(list) + 1;
  ClickClient(list, 5, y);
  EXPECT_GT(SendMessageW(list, LB_GETSEL, 1, 0), 0);
  // Sent by hand in place of the second WM_LBUTTONDOWN, as messages sent directly are not turned
  // into double clicks.
  SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, y));
  SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(5, y));
  EXPECT_EQ(SendMessageW(list, LB_GETSEL, 1, 0), 0);
  // The focus is reported once, since the list already has it at the second press. That press
  // reports its selection change before the double click, so a parent acting on LBN_DBLCLK sees
  // the new selection.
  EXPECT_EQ(Commands(), (std::vector<Notification>{{23, LBN_SETFOCUS},
                                                   {23, LBN_SELCHANGE},
                                                   {23, LBN_SELCHANGE},
                                                   {23, LBN_DBLCLK}}));
}

TEST_F(ListBoxTest, SortedItemsKeepTheirData) {
  HWND list = Create(u"ListBox", u"", LBS_SORT, 23, 10, 10, 120, 80);
  const struct {
    const char16_t* text;
    LPARAM data;
  } items[] = {{u"cherry", 3}, {u"apple", 1}, {u"Banana", 2}};
  for (const auto& item : items) {
    // The index is where sorting put the item at that moment, and later items can move it. Cherry
    // goes in at 0, apple pushes it to 1, and Banana, between them, pushes it to 2.
    LRESULT index = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text));
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index), item.data);
  }
  for (int index = 0; index < 3; ++index) {
    // The data was numbered in the expected order, so item 0 holds 1 and item 2 holds 3. Banana
    // comes after apple, which shows that the sort ignores case: by character codes a capital B
    // would come first.
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, index, 0), index + 1);
  }
  char16_t text[16] = {};
  // The answer is the text's length without the null: 6 for Banana.
  EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), 6);
  EXPECT_EQ(std::u16string(text), u"Banana");
  EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 7, reinterpret_cast<LPARAM>(text)), LB_ERR);
}

using ComboBoxTest = ControlTest;

TEST_F(ComboBoxTest, SelectionChangesOnlyFromTheUser) {
  HWND combo = Create(u"ComboBox", u"", CBS_DROPDOWNLIST, 30, 10, 10, 120, 100);
  for (const char16_t* text : {u"Letter", u"Legal", u"A4"}) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  Clear();
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(Text(combo), u"Legal");
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_TRUE(Commands().empty());
  // The user presses Down on the closed list.
  SetFocus(combo);
  // Cleared again after SetFocus, so that a notification of the focus does not stand before the
  // one the key causes.
  Clear();
  SendMessageW(combo, WM_KEYDOWN, VK_DOWN, 0);
  // Down moves from Legal, item 1, to A4, item 2, and the field shows the new text without the
  // list ever opening.
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Text(combo), u"A4");
  EXPECT_EQ(Commands(), (std::vector<Notification>{{30, CBN_SELCHANGE}}));
}

TEST_F(ComboBoxTest, DroppingAndChoosingByTheUser) {
  HWND combo = Create(u"ComboBox", u"", CBS_DROPDOWNLIST, 31, 10, 10, 120, 100);
  for (const char16_t* text : {u"one", u"two", u"three"}) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  SetFocus(combo);
  Clear();
  // F4 opens the list as a user would, and here the parent is told with CBN_DROPDOWN.
  SendMessageW(combo, WM_KEYDOWN, VK_F4, 0);
  ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // Nothing is selected yet, so the first Down chooses item 0, as the last line of the test
  // confirms.
  SendMessageW(combo, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(combo, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The selection change comes while the list is open; Enter then accepts it, and the closing is
  // reported last.
  EXPECT_EQ(Commands(), (std::vector<Notification>{{31, CBN_DROPDOWN},
                                                   {31, CBN_SELCHANGE},
                                                   {31, CBN_SELENDOK},
                                                   {31, CBN_CLOSEUP}}));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
}

TEST_F(ComboBoxTest, DropDownKeepsTheFieldHeightAndTheEditTypes) {
  HWND combo = Create(u"ComboBox", u"", CBS_DROPDOWN | CBS_AUTOHSCROLL, 32, 10, 10, 120, 100);
  RECT rect = {};
  GetWindowRect(combo, &rect);
  int field = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  // The 100 given at creation is the height with the list dropped. The window itself covers only
  // the field and its edge, so it lies between the field's height and 100.
  EXPECT_LT(rect.bottom - rect.top, 100);
  EXPECT_GT(rect.bottom - rect.top, field);
  RECT dropped = {};
  SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 100);
  // The selection field's height, -1, changes the window's.
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field + 10), CB_OKAY);
  RECT taller = {};
  GetWindowRect(combo, &taller);
  EXPECT_EQ(taller.bottom - taller.top, rect.bottom - rect.top + 10);
  // The program's text is no edit change; the user's typing is.
  Clear();
  SetWindowTextW(combo, u"set");
  EXPECT_EQ(Text(combo), u"set");
  EXPECT_EQ(Count(32, CBN_EDITCHANGE), 0);
  // The edit is a child window of the combo box, and it is the edit that gets the keyboard, so the
  // typing is sent there.
  HWND edit = GetWindow(combo, GW_CHILD);
  ASSERT_NE(edit, nullptr);
  // Puts the insertion point behind the three letters of "set", so that the "!" lands at the end.
  SendMessageW(edit, EM_SETSEL, 3, 3);
  Type(edit, u"!");
  EXPECT_EQ(Text(combo), u"set!");
  // The edit notifies its own parent, the combo box, which passes the news on under its own id and
  // CBN codes.
  EXPECT_EQ(Count(32, CBN_EDITUPDATE), 1);
  EXPECT_EQ(Count(32, CBN_EDITCHANGE), 1);
}

using ControlFontTest = ControlTest;

// Every control keeps the font WM_SETFONT gives it and draws itself whole (nothing to erase); a
// scroll bar has no font. A combo box's edit takes its font, a list box's items its height.
TEST_F(ControlFontTest, ControlsKeepTheirFontAndEraseNothing) {
  LOGFONTW large = {};
  // A negative height asks for characters of 24 pixels, without the internal leading a positive
  // one would include.
  large.lfHeight = -24;
  HFONT font = CreateFontIndirectW(&large);
  ASSERT_NE(font, nullptr);
  struct Case {
    const char16_t* className;
    DWORD style;
    bool keepsFont;
  };
  const Case cases[] = {
      {u"Button", BS_PUSHBUTTON, true},  {u"Static", SS_LEFT, true},
      {u"Edit", ES_AUTOHSCROLL, true},   {u"ListBox", LBS_NOTIFY, true},
      {u"ComboBox", CBS_DROPDOWN, true}, {u"ScrollBar", SBS_HORZ, false},
  };
  int id = 40;
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.className, test.className + 1));
    HWND control = Create(test.className, u"", test.style, ++id, 10, 10, 120, 80);
    ASSERT_NE(control, nullptr);
    HDC dc = GetDC(control);
    // The answer 1 tells the system that the background is dealt with.
    EXPECT_EQ(SendMessageW(control, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    ReleaseDC(control, dc);
    // Zero stands for the system font: no control has been given one yet. This also makes the next
    // check meaningful, since the handle can only come from WM_SETFONT.
    EXPECT_EQ(SendMessageW(control, WM_GETFONT, 0, 0), 0);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    LRESULT kept = SendMessageW(control, WM_GETFONT, 0, 0);
    EXPECT_EQ(kept, test.keepsFont ? reinterpret_cast<LRESULT>(font) : 0);
    DestroyWindow(control);
  }
  HWND combo = Create(u"ComboBox", u"", CBS_DROPDOWN, 50, 10, 10, 120, 80);
  HWND list = Create(u"ListBox", u"", 0, 51, 10, 100, 120, 80);
  // Taken before the font changes, to compare with the height under the larger font.
  int smallHeight = ItemHeight(list);
  SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  EXPECT_EQ(SendMessageW(GetWindow(combo, GW_CHILD), WM_GETFONT, 0, 0),
            reinterpret_cast<LRESULT>(font));
  EXPECT_GT(ItemHeight(list), smallHeight);
  DestroyWindow(combo);
  DestroyWindow(list);
  // The controls hold only the handle and do not own the font, so it is deleted after the windows
  // that use it are gone.
  DeleteObject(font);
}

using ButtonTest = ControlTest;

TEST_F(ButtonTest, ClicksChangeTheAutomaticKindsAndNotify) {
  HWND check = Create(u"Button", u"Check", BS_AUTOCHECKBOX, 40);
  HWND three = Create(u"Button", u"Three", BS_AUTO3STATE, 41);
  HWND plain = Create(u"Button", u"Plain", BS_CHECKBOX, 42);
  Clear();
  for (HWND button : {check, three, plain}) SendMessageW(button, BM_CLICK, 0, 0);
  // The second click on the three-state button takes it from checked to indeterminate, while the
  // check box, clicked once, is checked. The BS_CHECKBOX one stays unchecked because that style
  // leaves the mark to the program. Every click notifies, so 3 + 1 = 4.
  SendMessageW(three, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(three, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  EXPECT_EQ(SendMessageW(plain, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(Count(40, BN_CLICKED) + Count(41, BN_CLICKED) + Count(42, BN_CLICKED), 4);
  // A disabled button is not clicked.
  EnableWindow(check, FALSE);
  SendMessageW(check, BM_CLICK, 0, 0);
  // A click let through would have toggled the box back to unchecked.
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(ButtonTest, AutomaticRadioButtonsUncheckTheirGroup) {
  // WS_GROUP opens a group that runs, in creation order, up to the next control with that style: A
  // and B form one group, C starts another.
  HWND first = Create(u"Button", u"A", BS_AUTORADIOBUTTON | WS_GROUP, 50);
  HWND second = Create(u"Button", u"B", BS_AUTORADIOBUTTON, 51);
  HWND other = Create(u"Button", u"C", BS_AUTORADIOBUTTON | WS_GROUP, 52);
  SendMessageW(first, BM_CLICK, 0, 0);
  SendMessageW(other, BM_CLICK, 0, 0);
  // Clicked last, so that both other buttons are checked by then: A has to lose its mark and C has
  // to keep it.
  SendMessageW(second, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(first, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(second, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(other, BM_GETCHECK, 0, 0), BST_CHECKED);  // another group
  // The checked one is its group's tab stop.
  EXPECT_TRUE(GetWindowLongPtrW(second, GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(GetWindowLongPtrW(first, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(ButtonTest, StatesStylesAndDialogCodes) {
  HWND push = Create(u"Button", u"OK", BS_PUSHBUTTON, 60);
  SendMessageW(push, BM_SETSTATE, TRUE, 0);
  SetFocus(push);
  // An exact comparison: the pushed and focus bits are set together and no check bits are mixed
  // in.
  EXPECT_EQ(SendMessageW(push, BM_GETSTATE, 0, 0), BST_PUSHED | BST_FOCUS);
  SendMessageW(push, BM_SETSTATE, FALSE, 0);
  SendMessageW(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  // The kind of button shares the style word with flags such as WS_CHILD, so it is masked out
  // before comparing.
  EXPECT_EQ(GetWindowLongPtrW(push, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  const struct {
    DWORD style;
    LRESULT code;
  } cases[] = {
      {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_AUTOCHECKBOX, DLGC_BUTTON},
      {BS_GROUPBOX, DLGC_STATIC},
  };
  for (const auto& c : cases) {
    // Each round leaves its button standing with the same id. That does no harm, as the button is
    // asked through its handle, and destroying the parent destroys its children.
    HWND button = Create(u"Button", u"x", c.style, 61);
    EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), c.code) << c.style;
  }
  // An edit wants characters and arrow keys for itself, so a dialog does not use them to move
  // between controls; DLGC_HASSETSEL tells it that the text can be selected with EM_SETSEL.
  EXPECT_EQ(SendMessageW(Create(u"Edit", u"", 0, 62), WM_GETDLGCODE, 0, 0),
            DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
  EXPECT_EQ(SendMessageW(Create(u"Static", u"", 0, 63), WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  EXPECT_EQ(SendMessageW(Create(u"ListBox", u"", 0, 64), WM_GETDLGCODE, 0, 0),
            DLGC_WANTARROWS | DLGC_WANTCHARS);
}

using OwnerDrawTest = ControlTest;

TEST_F(OwnerDrawTest, VariableListMeasuresEachItemAndDrawsTheVisibleOnes) {
  // The parent answers each item's height from its data: 10, 20, 30 ...
  SetMeasuredHeight([](const MEASUREITEMSTRUCT& item) { return static_cast<UINT>(item.itemData); });
  HWND list = Create(u"ListBox", u"", LBS_OWNERDRAWVARIABLE | LBS_NOTIFY, 70, 10, 10, 100, 45);
  // An owner-drawn list without LBS_HASSTRINGS keeps the parameter itself as the item's data, so
  // these numbers are never read as text pointers.
  for (LPARAM data : {10, 20, 30, 40}) SendMessageW(list, LB_ADDSTRING, 0, data);
  // Each item is measured once, as it is added, and in order, so itemID matches the place in the
  // record.
  EXPECT_EQ(Measured().size(), 4u);
  for (size_t index = 0; index < Measured().size(); ++index) {
    EXPECT_EQ(Measured()[index].CtlType, UINT(ODT_LISTBOX));
    EXPECT_EQ(Measured()[index].itemID, index);
  }
  SendMessageW(list, LB_SETCURSEL, 1, 0);
  // Cleared after the selection, which may itself draw items, so that the record holds a single
  // full painting.
  ClearDrawn();
  InvalidateRect(list, nullptr, TRUE);
  // UpdateWindow sends WM_PAINT at once, so the drawing is recorded before the next line, without
  // a message loop.
  UpdateWindow(list);
  // Items 0 and 1 fit whole (10 + 20), item 2 is cut by the bottom; item 3 is not drawn.
  ASSERT_EQ(Drawn().size(), 3u);
  EXPECT_EQ(Drawn()[0].rcItem.top, 0);
  EXPECT_EQ(Drawn()[0].rcItem.bottom, 10);
  EXPECT_EQ(Drawn()[1].rcItem.top, 10);
  EXPECT_EQ(Drawn()[1].rcItem.bottom, 30);
  EXPECT_EQ(Drawn()[1].itemState & ODS_SELECTED, UINT(ODS_SELECTED));
  EXPECT_EQ(Drawn()[0].itemState & ODS_SELECTED, 0u);
  EXPECT_EQ(Drawn()[2].itemData, 30u);
  EXPECT_EQ(Drawn()[2].itemAction, UINT(ODA_DRAWENTIRE));
}

TEST_F(OwnerDrawTest, FixedComboMeasuresTheFieldAndTheItems) {
  SetMeasuredHeight(
      [](const MEASUREITEMSTRUCT& item) { return item.itemID == UINT(-1) ? 30u : 18u; });
  HWND combo =
      Create(u"ComboBox", u"", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 71, 10, 10, 100, 120);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 30);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 18);
  // There is no CBS_HASSTRINGS, so 77 is stored as the item's data and comes back in itemData
  // below.
  SendMessageW(combo, CB_ADDSTRING, 0, 77);
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  ClearDrawn();
  InvalidateRect(combo, nullptr, TRUE);
  UpdateWindow(combo);
  ASSERT_FALSE(Drawn().empty());
  // The last record is the most recent drawing. ODS_COMBOBOXEDIT marks it as the selection field
  // and not a line of the list.
  EXPECT_EQ(Drawn().back().CtlType, UINT(ODT_COMBOBOX));
  EXPECT_EQ(Drawn().back().itemID, 0u);
  EXPECT_EQ(Drawn().back().itemData, 77u);
  EXPECT_TRUE(Drawn().back().itemState & ODS_COMBOBOXEDIT);
}

TEST_F(OwnerDrawTest, ButtonDrawsPressedAndFocused) {
  HWND button = Create(u"Button", u"", BS_OWNERDRAW, 72);
  SetFocus(button);
  // Focus and pressed state are set before the record is cleared, so what is checked is a painting
  // that shows both together.
  SendMessageW(button, BM_SETSTATE, TRUE, 0);
  ClearDrawn();
  InvalidateRect(button, nullptr, TRUE);
  UpdateWindow(button);
  ASSERT_FALSE(Drawn().empty());
  EXPECT_EQ(Drawn().back().CtlType, UINT(ODT_BUTTON));
  EXPECT_EQ(Drawn().back().itemState & (ODS_SELECTED | ODS_FOCUS), UINT(ODS_SELECTED | ODS_FOCUS));
}

using ScrollBarTest = ControlTest;

TEST_F(ScrollBarTest, RangePositionAndTheUsersClicks) {
  HWND bar = Create(u"ScrollBar", u"", SBS_VERT, 80, 10, 10, 16, 100);
  SendMessageW(bar, SBM_SETRANGE, 0, 10);
  // The answer is the previous position, 0. The new one is held within the range, so 20 becomes
  // 10.
  EXPECT_EQ(SendMessageW(bar, SBM_SETPOS, 20, TRUE), 0);
  EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 10);
  SCROLLINFO info = {sizeof info, SIF_PAGE, 0, 0, 5, 0, 0};
  // With a page, the last position is the one that shows the end of the range: 10 - 5 + 1 = 6. The
  // position of 10 is pulled back to it although SIF_POS is not given.
  EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &info, TRUE), 6);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 6);
  // A click on the down arrow: the parent hears SB_LINEDOWN, then SB_ENDSCROLL when let go;
  // the position is the parent's to change.
  Clear();
  // The bar is 100 pixels high, so 95 is within the down arrow at its lower end.
  ClickClient(bar, 8, 95);
  EXPECT_EQ(Scrolls(), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 6);
}

TEST_F(ScrollBarTest, WindowsOwnBarsKeepTheirState) {
  HWND list = Create(u"ListBox", u"", WS_VSCROLL, 81, 10, 10, 100, 40);
  for (int index = 0; index < 20; ++index) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"line"));
  }
  SCROLLINFO info = {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
  // Twenty items are numbered 0 to 19, and the list set this range itself as they were added.
  EXPECT_EQ(info.nMax, 19);
  EXPECT_GT(info.nPage, 0u);
  // Sent to the list itself, as its own bar would do. Its top item and the thumb then have to
  // agree.
  SendMessageW(list, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
  EXPECT_EQ(GetScrollPos(list, SB_VERT), SendMessageW(list, LB_GETTOPINDEX, 0, 0));
}

using StaticTest = ControlTest;

TEST_F(StaticTest, ImagesAreSetAndGiven) {
  HWND icon = Create(u"Static", u"", SS_ICON, 90);
  HICON question = LoadIconW(nullptr, IDI_QUESTION);
  ASSERT_NE(question, nullptr);
  // Setting an image answers with the one it replaces, so the first time gives 0 and the later
  // STM_SETIMAGE, which clears it, gives the question mark back.
  EXPECT_EQ(SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(question), 0), 0);
  EXPECT_EQ(SendMessageW(icon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(question));
  EXPECT_EQ(SendMessageW(icon, STM_SETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(question));
  // Statics let clicks through unless they notify.
  EXPECT_EQ(SendMessageW(icon, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

// ---- A plain window's own scroll bars ----

struct Scroll {
  // Tells the bars apart: WM_VSCROLL or WM_HSCROLL.
  UINT message;
  WORD code;
  // The high word of wParam, which carries a position for the thumb codes; the tests expect 0 with
  // the others.
  WORD position;
  bool operator==(const Scroll& other) const {
    return message == other.message && code == other.code && position == other.position;
  }
};
std::ostream& operator<<(std::ostream& out, const Scroll& scroll) {
  // A vertical thumb track to position 37 prints as V5@37.
  return out << (scroll.message == WM_VSCROLL ? "V" : "H") << scroll.code << "@" << scroll.position;
}
// Global because the window procedure has no fixture to record into. SetUp empties it, and tests
// do so between their parts.
std::vector<Scroll> scrolls;

// Records the scroll messages and moves the thumb where SB_THUMBTRACK says, as a program does.
LRESULT CALLBACK ScrolledProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VSCROLL || message == WM_HSCROLL) {
    scrolls.push_back({message, LOWORD(wParam), HIWORD(wParam)});
    // Only dragging moves the thumb. Line and page codes are recorded and nothing more, so the
    // thumb stays where it was however often an arrow repeats.
    if (LOWORD(wParam) == SB_THUMBTRACK)
      SetScrollPos(window, message == WM_VSCROLL ? SB_VERT : SB_HORZ, HIWORD(wParam), TRUE);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Dispatches until the queue is empty. Timer messages come out of the queue too, so it has to run
// after each step of the clock before the repeats can be counted.
void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

class WindowScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scrolls.clear();
    WNDCLASSW scrolledClass = {};
    scrolledClass.lpfnWndProc = ScrolledProcedure;
    scrolledClass.lpszClassName = u"ScrolledWindow";
    scrolledClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    ASSERT_NE(RegisterClassW(&scrolledClass), 0);
    window_ = CreateWindowExW(0, u"ScrolledWindow", u"Scrolled",
                              WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 100, 100, 200, 150,
                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    // The last vertical position is 99 - 25 + 1 = 75, a figure the drag test relies on.
    SCROLLINFO vertical = {sizeof vertical, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 25, 0, 0};
    SetScrollInfo(window_, SB_VERT, &vertical, TRUE);
    // Here the last position is 99 - 50 + 1 = 50, and the thumb starts at 10.
    SCROLLINFO horizontal = {sizeof horizontal, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 50, 10, 0};
    SetScrollInfo(window_, SB_HORZ, &horizontal, TRUE);
    PumpMessages();
    RECT client = {};
    // Read after the bars are in place: the client area is the window less the bars, and the bar
    // coordinates below are counted from its edges.
    GetClientRect(window_, &client);
    clientWidth_ = client.right;
    clientHeight_ = client.bottom;
  }
  void TearDown() override {
    if (IsWindow(window_)) DestroyWindow(window_);
    UnregisterClassW(u"ScrolledWindow", nullptr);
  }
  // A point of the vertical bar, `y` from its top (negative: from its bottom).
  POINT OnVerticalBar(int y) const {
    // The bar lies just right of the client area, so half its width further is its middle. The 100
    // added below is the window's place on the screen, as the mouse works in screen coordinates.
    int x = clientWidth_ + GetSystemMetrics(SM_CXVSCROLL) / 2;
    return POINT{100 + x, 100 + (y >= 0 ? y : clientHeight_ + y)};
  }
  static void Press(POINT at) {
    // The move comes first, since the button goes down wherever the mouse then is.
    platform::user::MoveMouse(at);
    platform::user::MouseButtonDown(VK_LBUTTON);
    PumpMessages();
  }
  static void Release() {
    platform::user::MouseButtonUp(VK_LBUTTON);
    PumpMessages();
  }

  HWND window_ = nullptr;
  int clientWidth_ = 0, clientHeight_ = 0;
};

TEST_F(WindowScrollBarTest, ArrowsAndTheChannelScrollAndRepeatOnTheClock) {
  EXPECT_EQ(clientWidth_, 200 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(clientHeight_, 150 - GetSystemMetrics(SM_CYHSCROLL));
  int arrow = GetSystemMetrics(SM_CYVSCROLL);
  // The down arrow, held: a line at once, then again after the first delay and each repeat.
  Press(OnVerticalBar(-arrow / 2));
  EXPECT_EQ(scrolls, (std::vector<Scroll>{{WM_VSCROLL, SB_LINEDOWN, 0}}));
  // The first repeat is due after 400 milliseconds: at 399 there is still one message, one more
  // brings the second, and 50 later comes the third.
  platform::user::AdvanceClock(399);
  PumpMessages();
  EXPECT_EQ(scrolls.size(), 1u);
  platform::user::AdvanceClock(1);
  PumpMessages();
  platform::user::AdvanceClock(50);
  PumpMessages();
  EXPECT_EQ(scrolls.size(), 3u);
  // Moved off the arrow it stops repeating, and the button going up ends the scroll.
  platform::user::MoveMouse(OnVerticalBar(arrow + 2));
  PumpMessages();
  platform::user::AdvanceClock(200);
  PumpMessages();
  EXPECT_EQ(scrolls.size(), 3u);
  Release();
  ASSERT_EQ(scrolls.size(), 4u);
  EXPECT_EQ(scrolls[3], (Scroll{WM_VSCROLL, SB_ENDSCROLL, 0}));
  EXPECT_EQ(GetCapture(), nullptr);
  platform::user::AdvanceClock(1000);
  PumpMessages();
  EXPECT_EQ(scrolls.size(), 4u);  // no timer left

  // The channel below the thumb pages down; the horizontal bar's left arrow is a line left.
  scrolls.clear();
  // Three pixels above the down arrow. The thumb is still at the top, as the window procedure
  // ignores line codes, so this point is in the channel below it.
  Press(OnVerticalBar(-arrow - 3));
  Release();
  POINT left = {100 + GetSystemMetrics(SM_CXHSCROLL) / 2,
                100 + clientHeight_ + GetSystemMetrics(SM_CYHSCROLL) / 2};
  Press(left);
  Release();
  // SB_LINEUP has the same value as SB_LINELEFT, so on the horizontal bar it means a line to the
  // left.
  EXPECT_EQ(scrolls, (std::vector<Scroll>{{WM_VSCROLL, SB_PAGEDOWN, 0},
                                          {WM_VSCROLL, SB_ENDSCROLL, 0},
                                          {WM_HSCROLL, SB_LINEUP, 0},
                                          {WM_HSCROLL, SB_ENDSCROLL, 0}}));
  // A disabled arrow takes no clicks.
  scrolls.clear();
  ASSERT_TRUE(EnableScrollBar(window_, SB_VERT, ESB_DISABLE_DOWN));
  Press(OnVerticalBar(-arrow / 2));
  Release();
  // Not even SB_ENDSCROLL may come: a press that started nothing has nothing to end.
  EXPECT_TRUE(scrolls.empty());
  ASSERT_TRUE(EnableScrollBar(window_, SB_VERT, ESB_ENABLE_BOTH));
  Press(OnVerticalBar(-arrow / 2));
  Release();
  // SB_LINEDOWN and SB_ENDSCROLL: the enabled arrow works again.
  EXPECT_EQ(scrolls.size(), 2u);
  // No bar, no scrolling: the client area takes its place.
  ShowScrollBar(window_, SB_HORZ, FALSE);
  RECT client = {};
  GetClientRect(window_, &client);
  // The full height of the window, since the horizontal bar no longer takes a strip of it.
  EXPECT_EQ(client.bottom, 150);
}

TEST_F(WindowScrollBarTest, TheThumbIsDrawnToScaleAndDragged) {
  int arrow = GetSystemMetrics(SM_CYVSCROLL);
  int track = clientHeight_ - 2 * arrow;
  // The page of 25 is a quarter of the 100 values from 0 to 99. The thumb never gets shorter than
  // 8 pixels.
  int thumb = std::max(8, track * 25 / 100);  // a quarter of the range is a page
  // The picture: the raised thumb at the top of the track, the channel below it.
  std::string png = ::testing::TempDir() + "window-scroll-bars.png";
  ASSERT_TRUE(platform::user::SavePng(window_, png));
  platform::testing::PngImage image;
  ASSERT_TRUE(platform::testing::ReadPng(png, &image));
  int x = clientWidth_ + GetSystemMetrics(SM_CXVSCROLL) / 2;
  EXPECT_EQ(image.At(x, arrow + thumb / 2), GetSysColor(COLOR_3DFACE));
  // The last row of the thumb is its dark lower edge, so this also pins down its length.
  EXPECT_EQ(image.At(x, arrow + thumb - 1), GetSysColor(COLOR_3DDKSHADOW));
  // The channel is the dither of the scroll-bar colour and the highlight.
  auto dithered = [&](int atX, int atY) {
    // Neighbouring pixels must be one of each colour, in either order, because which of the two
    // comes first depends on the place.
    COLORREF here = image.At(atX, atY), next = image.At(atX + 1, atY);
    COLORREF track = GetSysColor(COLOR_SCROLLBAR), light = GetSysColor(COLOR_3DHILIGHT);
    return (here == track && next == light) || (here == light && next == track);
  };
  EXPECT_TRUE(dithered(x, arrow + thumb + 4));
  // The horizontal thumb: half the track, a tenth of the way along.
  int hArrow = GetSystemMetrics(SM_CXHSCROLL);
  int hTrack = clientWidth_ - 2 * hArrow;
  int hThumb = hTrack * 50 / 100;
  // The thumb's free travel times 10 / 50, its position over the last one. That is a fifth of the
  // travel, and since the travel is half the track, a tenth of the track.
  int hOffset = (hTrack - hThumb) * 10 / 50;
  int y = clientHeight_ + GetSystemMetrics(SM_CYHSCROLL) / 2;
  EXPECT_EQ(image.At(hArrow + hOffset + hThumb / 2, y), GetSysColor(COLOR_3DFACE));
  EXPECT_TRUE(dithered(hArrow + hOffset - 3, y));

  // Dragged down by half the travel: SB_THUMBTRACK as it moves, SB_THUMBPOSITION where it ends.
  Press(OnVerticalBar(arrow + thumb / 2));
  // Taking hold of the thumb reports nothing until it moves, but the window already has the
  // capture, so it goes on getting the mouse outside the bar.
  EXPECT_TRUE(scrolls.empty());
  EXPECT_EQ(GetCapture(), window_);
  platform::user::MoveMouse(OnVerticalBar(arrow + thumb / 2 + (track - thumb) / 2));
  PumpMessages();
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_EQ(scrolls[0].code, SB_THUMBTRACK);
  WORD position = scrolls[0].position;
  // Half of the last position, 75 / 2 = 37 in whole numbers; the tolerance of 1 allows for
  // rounding between pixels and positions.
  EXPECT_NEAR(position, 75 / 2, 1);
  SCROLLINFO info = {sizeof info, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(window_, SB_VERT, &info);
  EXPECT_EQ(info.nTrackPos, position);
  // The position follows only because ScrolledProcedure calls SetScrollPos for SB_THUMBTRACK;
  // nTrackPos is the bar's own record of the drag.
  EXPECT_EQ(info.nPos, position);  // the program moved it
  Release();
  EXPECT_EQ(scrolls, (std::vector<Scroll>{{WM_VSCROLL, SB_THUMBTRACK, position},
                                          {WM_VSCROLL, SB_THUMBPOSITION, position},
                                          {WM_VSCROLL, SB_ENDSCROLL, 0}}));
  // The capture taken away ends a drag too.
  scrolls.clear();
  // The thumb was left half way down, so it has to be taken hold of there; at its old place the
  // press would hit the channel.
  Press(OnVerticalBar(arrow + thumb / 2 + (track - thumb) / 2));
  ASSERT_EQ(GetCapture(), window_);
  // The window hears of the loss at once by a sent message, so the two records are there without
  // pumping.
  ReleaseCapture();
  ASSERT_EQ(scrolls.size(), 2u);
  EXPECT_EQ(scrolls[0].code, SB_THUMBPOSITION);
  EXPECT_EQ(scrolls[1].code, SB_ENDSCROLL);
  // The simulated button is still down. Letting it go must not end the drag a second time.
  platform::user::MouseButtonUp(VK_LBUTTON);
  PumpMessages();
  EXPECT_EQ(scrolls.size(), 2u);
}

}  // namespace
