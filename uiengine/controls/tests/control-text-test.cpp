// The text edit, file-name and paper size range types on the controls page, driven through the
// type table's dispatchers with the host double, and the file dialogs' hook procedure.
#include <gtest/gtest.h>
#include <windows.h>

#include <commdlg.h>

#include <cstring>
#include <string>
#include <vector>

#include "shared/rule-stream.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/controls/tests/control-page-fixture.h"
#include "uiengine/controls/control-text-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// Follows text both ways between the value store and real edit controls. Store writes a text at
// kText and Refresh brings it to the edit; Type fills the edit as a user would and reports
// EN_UPDATE, and Stored reads back what was kept. These helpers work on the first record of the
// page. The size range tests feed numbers through the host's answers instead, and the last test
// calls the file dialog hook on a window it builds itself.
constexpr LONG kText = 0x200;

class TextControlTest : public ControlPageTest {
 protected:
  // What the user typed: the edit's text with its modify flag, then EN_UPDATE.
  LONG_PTR Type(const std::u16string& text, bool updating = false) {
    // The edit is found through records_[0], so the record under test has to be the first one
    // opened.
    HWND edit = Control(static_cast<int>(records_[0].iCtrlId));
    SetWindowTextW(edit, text.c_str());
    // Setting the text from a program leaves the modify flag clear, so it has to be set afterwards
    // for the text to pass as typed.
    SendMessageW(edit, EM_SETMODIFY, TRUE, 0);
    UISheetState* state = Lock();
    if (updating) state->flags |= kSheetUpdating;
    LONG_PTR result =
        ControlCommand(dialog_, &records_[0], state, records_[0].iCtrlId, EN_UPDATE, 0);
    // Cleared before the lock is released, so a simulated update does not leak into later calls.
    state->flags &= ~kSheetUpdating;
    Unlock();
    return result;
  }
  // Stops at the terminator or after the given number of characters, so a value without a
  // terminator is not read past that bound. The text is copied before Unlock because the pointer
  // leads into the sheet's own store.
  std::u16string Stored(size_t characters) {
    UISheetState* state = Lock();
    const WCHAR* text = ValueString(state, kText);
    std::u16string stored;
    for (size_t i = 0; i < characters && text[i]; ++i) stored.push_back(text[i]);
    Unlock();
    return stored;
  }
  // A value word is four bytes, or two characters, so the default 16 words hold 32. The buffer
  // starts as zeros and is copied whole, which wipes the tail of a longer text stored before; a
  // text that is too long is cut.
  void Store(const std::u16string& text, size_t words = 16) {
    UISheetState* state = Lock();
    std::vector<WCHAR> value(words * 2, 0);
    memcpy(value.data(), text.data(), std::min(text.size(), value.size()) * sizeof(WCHAR));
    CopyValueData(state, kText, value.data(), value.size() * sizeof(WCHAR));
    Unlock();
  }
  // The record keeps the pointer to the limit entry, so that entry must live as long as the page.
  // Without one the record has no list entries and the value's length alone bounds the text.
  static UIControlRecord TextRecord(LONG_PTR type, LONG_PTR length, const UIListEntry* limit) {
    UIControlRecord record = MakeRecord(type, type == 10 ? kFileNameEdit : kTextEdit);
    record.iValueOffset = kText;
    record.iLength = length;
    record.fHasValue = 1;
    record.nEntries = limit ? 1 : 0;
    record.pEntries = limit;
    return record;
  }
};

const UIListEntry kEightCharacters[] = {{kEightLimit, 0}};

TEST_F(TextControlTest, LimitEightTakesEightCharacters) {
  Open(TextRecord(8, 16, kEightCharacters));
  Refresh();
  HWND edit = Control(kTextEdit);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 8);
  Changed();
  // An edit's limit holds for typing, not for text set by a program, so all ten characters are in
  // the control. The cut to eight therefore happens when the type stores the text.
  EXPECT_EQ(Type(u"abcdefghij"), 1);
  EXPECT_EQ(Stored(32), u"abcdefgh");
  EXPECT_TRUE(Changed());
  // Storing the text also clears the edit's modify flag.
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), 0);
  // The same text again changes nothing.
  EXPECT_EQ(Type(u"abcdefgh"), 0);
  EXPECT_FALSE(Changed());
}

TEST_F(TextControlTest, StoredTextsReachTheEdit) {
  Open(TextRecord(8, 16, kEightCharacters));
  // A stored string longer than the capacity is read back cut.
  Store(u"0123456789AB");
  Refresh();
  EXPECT_EQ(WindowTextOf(Control(kTextEdit)), u"01234567");
  Store(u"abc");
  Refresh();
  EXPECT_EQ(WindowTextOf(Control(kTextEdit)), u"abc");
  Store(u"xyz");
  Refresh();
  EXPECT_EQ(WindowTextOf(Control(kTextEdit)), u"xyz");
  // A path is selected from its first backslash.
  Store(u"C:\\a\\b");
  Refresh();
  DWORD start = 0, end = 0;
  SendMessageW(Control(kTextEdit), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  // The text has six characters and its first backslash is at index 2, so the selection runs from
  // 2 to 6.
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 6u);
}

TEST_F(TextControlTest, ClearingAndTypingWhileUpdating) {
  Open(TextRecord(8, 16, nullptr));
  Store(u"abc");
  Refresh();
  Changed();
  // Emptying the edit is a change like any other, but emptying it again is not.
  EXPECT_EQ(Type(u""), 1);
  EXPECT_EQ(Stored(32), u"");
  EXPECT_TRUE(Changed());
  EXPECT_EQ(Type(u""), 0);
  EXPECT_FALSE(Changed());
  // While the sheet is updating, EN_UPDATE comes from the program's own writing, so nothing is
  // stored and no change is reported.
  EXPECT_EQ(Type(u"typed", true), 0);
  EXPECT_EQ(Stored(32), u"");
  EXPECT_FALSE(Changed());
}

TEST_F(TextControlTest, ShortValuesNeverWritePastThemselves) {
  // One word holds two characters: the C and its terminator. The number written in the next word,
  // at kText + 4, has to survive the typing of a long path.
  for (LONG_PTR type : {8, 10}) {
    SCOPED_TRACE(type);
    UIListEntry limit[] = {{kFileNameLimit, 0}};
    Open(TextRecord(type, 1, type == 10 ? limit : nullptr));
    UISheetState* state = Lock();
    WriteValue(state, kText + 4, 0x12345678);
    Unlock();
    Type(u"C:\\a long path\\file.sav");
    EXPECT_EQ(Stored(2), u"C");
    state = Lock();
    EXPECT_EQ(ReadValue(state, kText + 4), 0x12345678);
    Unlock();
    // Each type gets a fresh page. The closing SetUp also leaves a page for the rest of the test
    // and for the framework's own TearDown.
    TearDown();
    SetUp();
  }
  // No room for a character: the control shows, nothing is stored.
  Open(TextRecord(8, 0, nullptr));
  Store(u"", 2);
  Type(u"abc");
  EXPECT_EQ(Stored(4), u"");
  EXPECT_TRUE(IsWindowVisible(Control(kTextEdit)));
}

TEST_F(TextControlTest, ChangeTestAndDefaults) {
  Open(TextRecord(8, 16, nullptr));
  UISheetState* state = Lock();
  EXPECT_EQ(ControlIsChanged(&records_[0], state), 0);
  Unlock();
  Type(u"new");
  state = Lock();
  EXPECT_EQ(ControlIsChanged(&records_[0], state), 1);
  // With 1 as the fourth argument the call only tells whether a reset would change something. The
  // value stays, which is why the next call, with 0, still returns 1, and only the one after it
  // finds nothing to do.
  EXPECT_EQ(ControlResetToDefault(dialog_, &records_[0], state, 1, nullptr), 1);
  // The defaults' text (empty) replaces it.
  EXPECT_EQ(ControlResetToDefault(dialog_, &records_[0], state, 0, nullptr), 1);
  EXPECT_EQ(ControlResetToDefault(dialog_, &records_[0], state, 0, nullptr), 0);
  Unlock();
  EXPECT_EQ(Stored(32), u"");
}

TEST_F(TextControlTest, FileNameRefreshSendsItsEventsEveryTime) {
  UIControlRecord record = TextRecord(10, 40, nullptr);
  record.iEventId = 80;
  record.iHideCond = -1;
  Open(record);
  Refresh();
  Refresh();
  // Two refreshes give two events of each kind, although the second finds the control hidden
  // already.
  EXPECT_EQ(host_.EventCount(80, UIEV_HIDDEN), 2);
  EXPECT_EQ(host_.EventCount(80, UIEV_ENABLED), 2);
  EXPECT_FALSE(IsWindowVisible(Control(kFileNameEdit)));
  EXPECT_FALSE(IsWindowVisible(Control(kBrowseButton)));
  UISheetState* state = Lock();
  // The record names only the edit, yet the browse button counts as its own and is hidden and
  // disabled with it.
  EXPECT_EQ(ControlOwnsControl(&records_[0], state, kBrowseButton), 1);
  ControlDisable(dialog_, &records_[0], state);
  Unlock();
  EXPECT_FALSE(IsWindowEnabled(Control(kBrowseButton)));
}

// The expected numbers follow from 300 units to the inch. 1182 / 300 is 3.94 inches, shown as 394,
// or 1000.76 tenths of a millimetre, rounded to 1001; 3900 / 300 is 13 inches, shown as 1300 or
// 3302.
TEST_F(TextControlTest, SizeRangesInTheDisplayUnit) {
  const struct {
    LONG_PTR type;
    LONG_PTR firstId;
    LONG inches;
    UINT minimum;
    UINT maximum;
  } cases[] = {
      {32, kWidthMinimum, 0, 1001, 3302},
      {32, kWidthMinimum, 1, 394, 1300},
      {30, kHeightMinimum, 0, 1001, 3302},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    bool width = c.type == 32;
    host_.answers[width ? 27 : 28] = 1182;
    host_.answers[width ? 29 : 30] = 3900;
    // The other dimension gets 1 and 2, so reading the wrong pair of slots would show at once.
    host_.answers[width ? 28 : 27] = 1;
    host_.answers[width ? 30 : 29] = 2;
    host_.answers[33] = 300;
    host_.answers[23] = c.inches;
    Open(MakeRecord(c.type, c.firstId));
    Refresh();
    BOOL read = FALSE;
    EXPECT_EQ(GetDlgItemInt(dialog_, static_cast<int>(c.firstId), &read, FALSE), c.minimum);
    EXPECT_EQ(GetDlgItemInt(dialog_, static_cast<int>(c.firstId + 1), &read, FALSE), c.maximum);
    TearDown();
    SetUp();
  }
}

TEST_F(TextControlTest, HiddenSizeRangeTakesItsLabelsAlong) {
  UIControlRecord record = MakeRecord(32, kWidthMinimum);
  record.iHideCond = -1;
  Open(record);
  Refresh();
  for (int id : {1170, kWidthMinimum, 1171, kWidthMaximum, 1172})
    EXPECT_FALSE(IsWindowVisible(Control(id))) << id;
  // Control 1173 is not part of the range and keeps its state in both halves of the test.
  EXPECT_TRUE(IsWindowVisible(Control(1173)));
  records_[0].iHideCond = 0;
  records_[0].iDisableCond = -1;
  Refresh();
  for (int id : {1170, kWidthMinimum, 1171, kWidthMaximum, 1172}) {
    EXPECT_TRUE(IsWindowVisible(Control(id))) << id;
    EXPECT_FALSE(IsWindowEnabled(Control(id))) << id;
  }
  EXPECT_TRUE(IsWindowEnabled(Control(1173)));
}

TEST_F(TextControlTest, TheHookFollowsTheChosenFileType) {
  HWND dialog = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
  // The combo box needs this identifier, because the notifications sent to the hook carry it.
  HWND combo = CreateWindowExW(0, u"COMBOBOX", u"", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 80,
                               dialog, reinterpret_cast<HMENU>(kFileTypeComboId), nullptr, nullptr);
  for (LPCWSTR item : {u"Settings", u"Text", u"All", u"Other"})
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  // The filter is a list of name and pattern pairs, in the same order as the combo's items. It is
  // static because the default extension will point into it.
  static const WCHAR filter[] = u"Settings\0*.sav\0Text\0*.txt\0All\0*.*\0Other\0x.doc\0";
  OPENFILENAMEW file{};
  file.lpstrFilter = filter;
  file.lpstrDefExt = u"sav";
  EXPECT_EQ(FileDialogHookProc(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&file)), 1u);
  auto choose = [&](int index) {
    // CB_SETCURSEL sends no notification, so CBN_SELCHANGE is passed to the hook by hand.
    SendMessageW(combo, CB_SETCURSEL, index, 0);
    FileDialogHookProc(dialog, WM_COMMAND, MAKEWPARAM(kFileTypeComboId, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(combo));
  };
  choose(1);
  EXPECT_EQ(std::u16string(file.lpstrDefExt), u"txt");
  // The extension is not copied. The pattern *.txt starts at character 20 of the filter, and the
  // text after its dot at 22.
  EXPECT_EQ(file.lpstrDefExt, filter + 22);
  choose(2);
  EXPECT_EQ(file.lpstrDefExt, nullptr);
  // Set again so that the null after the next choice must come from the hook. The pattern x.doc
  // does not start with a star and gives no extension.
  file.lpstrDefExt = u"sav";
  choose(3);
  EXPECT_EQ(file.lpstrDefExt, nullptr);
  // The hook drops its window property on WM_DESTROY, which is checked while the window still
  // exists.
  FileDialogHookProc(dialog, WM_DESTROY, 0, 0);
  EXPECT_EQ(GetPropW(dialog, kFileDialogProperty), nullptr);
  DestroyWindow(dialog);
}

}  // namespace
