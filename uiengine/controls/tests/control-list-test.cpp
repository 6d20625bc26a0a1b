// The list and combo types on the controls page, driven through the type table's dispatchers with
// the host double: entries under conditions in their sorted places, host entries merged by text,
// the selection kept as the value, the bitmap lists' descriptor and measurements, profile files,
// help, colours and the entry painter's layout.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "shared/rule-stream.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/controls/control-list-private.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"
#include "uiengine/sheet/sheet-frame-internal.h"
#include "uiengine/controls/tests/control-page-fixture.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// Opens list box and combo records on the controls page and checks the items, item data, selection
// and stored value that come out of refreshes, commands and drawing. Most tests open one
// ListRecord, set values, call Refresh and read the window back through the fixture's helpers. The
// stored value is an entry number, not a position, and the item data ties each item to its number.
// The later tests check the layout arithmetic and draw an item into a memory bitmap to see where
// its image lands. Tests with several cases call TearDown and SetUp between them to get a fresh
// page.
constexpr LONG kValue = 0x100;
constexpr LONG kSwitch = 0x120;
// Holds while the switch value is 1.
const ModelRuleStream kSwitchOn[] = {0x8120, 1, kRuleEqual, kRuleEnd};
// The condition field takes 0, -1 or a rule's address, so the address of a rule is passed as an
// integer.
LONG_PTR Rule(const ModelRuleStream* rule) { return reinterpret_cast<LONG_PTR>(rule); }

// The numbers are Letter 0, Legal 1 and A4 2, and they stay fixed. While the switch is off Legal
// has no item, so A4 stands at position 1 but still has the number 2.
const UIListEntry kPapers[] = {
    {kLetterChoice, -1}, {kLegalChoice, Rule(kSwitchOn)}, {kA4Choice, -1}};
// Entry 0 describes the bitmap strip and never becomes an item, so the choices are numbered from
// the entry after it: Frame 0, Disc 1, Triangle 2, Cross 3.
const UIListEntry kShapes[] = {{kStripDescriptor, 0},
                               {kFrameChoice, -1},
                               {kDiscChoice, -1},
                               {kTriangleChoice, -1},
                               {kCrossChoice, -1}};

class ListControlTest : public ControlPageTest {
 protected:
  // Types 5, 27 and 29 are combo boxes; the other types used here, 6, 26 and 28, are list boxes.
  // The helpers below need this because the two window classes use different messages for the same
  // question. It looks only at the first record.
  bool Combo() const {
    return records_[0].iType == 5 || records_[0].iType == 27 || records_[0].iType == 29;
  }
  HWND List() { return Control(static_cast<int>(records_[0].iCtrlId)); }
  std::vector<std::u16string> Items() {
    std::vector<std::u16string> items;
    LRESULT count = SendMessageW(List(), Combo() ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      WCHAR text[256] = {};
      SendMessageW(List(), Combo() ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      items.push_back(text);
    }
    return items;
  }
  LRESULT Selection() { return SendMessageW(List(), Combo() ? CB_GETCURSEL : LB_GETCURSEL, 0, 0); }
  LRESULT DataOf(LRESULT index) {
    return SendMessageW(List(), Combo() ? CB_GETITEMDATA : LB_GETITEMDATA, index, 0);
  }
  // The record stores the address of the entries, so the array passed in must live as long as the
  // page.
  static UIControlRecord ListRecord(LONG_PTR type, LONG_PTR id, const UIListEntry* entries,
                                    LONG_PTR count, LONG_PTR eventId = 0) {
    UIControlRecord record = MakeRecord(type, id, eventId);
    record.iValueOffset = kValue;
    record.nEntries = count;
    record.pEntries = entries;
    return record;
  }
};

TEST_F(ListControlTest, AnEntryWhoseConditionHoldsAgainReturnsToItsSortedPlace) {
  Open(ListRecord(5, kComboBox, kPapers, 3));
  Refresh();
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"Letter", u"A4"}));
  Set(kSwitch, 1);
  Refresh();
  // Sorted means by entry number, not by text: Legal, number 1, goes back between 0 and 2, while
  // by text A4 would come first.
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"Letter", u"Legal", u"A4"}));
  EXPECT_EQ(DataOf(1), 1);
  EXPECT_EQ(DataOf(2), 2);
}

TEST_F(ListControlTest, ALostValueMovesToTheHostsValueOrTheFirstItem) {
  // Legal, number 1, is lost in each case. The host's value is taken only if the host answers and
  // an item has that number: 2 is accepted, but 2 without an answer, the lost 1 itself and the
  // unknown 9 all fall back to the first item, number 0.
  const struct {
    LONG_PTR providerFound;
    LONG providerValue;
    LONG after;
  } cases[] = {{1, 2, 2}, {0, 2, 0}, {1, 1, 0}, {1, 9, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.providerValue);
    Open(ListRecord(6, kListBox, kPapers, 3));
    // Legal is shown and selected first, so that turning the switch off afterwards really takes
    // the selected item away.
    Set(kSwitch, 1);
    Set(kValue, 1);
    Refresh();
    EXPECT_EQ(Selection(), 1);
    Changed();
    host_.answers[9] = c.providerFound;
    host_.providerValue = c.providerValue;
    Set(kSwitch, 0);
    Refresh();
    EXPECT_EQ(Get(kValue), c.after);
    EXPECT_TRUE(Changed());
    EXPECT_EQ(DataOf(Selection()), c.after);
    TearDown();
    SetUp();
  }
}

TEST_F(ListControlTest, SelectingAnItemStoresItsEntryNumber) {
  Open(ListRecord(6, kListBox, kPapers, 3));
  Refresh();
  Changed();
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the test delivers the notification itself.
  SendMessageW(List(), LB_SETCURSEL, 1, 0);
  UISheetState* state = Lock();
  EXPECT_EQ(ControlCommand(dialog_, &records_[0], state, kListBox, LBN_SELCHANGE, 0), 1);
  // The same notification again finds the value already stored and answers 0; only the first one
  // was a change.
  EXPECT_EQ(ControlCommand(dialog_, &records_[0], state, kListBox, LBN_SELCHANGE, 0), 0);
  EXPECT_EQ(ControlCommand(dialog_, &records_[0], state, kListBox, LBN_DBLCLK, 0), 0);
  Unlock();
  // Position 1 holds A4, whose entry number is 2, and that number is what gets stored.
  EXPECT_EQ(Get(kValue), 2);
  EXPECT_TRUE(Changed());
}

TEST_F(ListControlTest, HostEntriesFollowTheRecordsAndKeepTheirItemsByText) {
  std::vector<std::u16string> hostTexts = {u"Tray 1", u"Tray 2"};
  // The host answers with the total, the three entries of the record plus its own two, not with
  // its own count alone.
  host_.answers[10] = 3 + 2;
  // The callback reads hostTexts by reference, so assigning new texts later in the test changes
  // what the host answers at the next refresh.
  host_.onEvent = [&](UIHostEvent* event) -> LONG_PTR {
    if (event->code != UIEV_LISTENTRY) return 0;
    // Host entries are numbered after the record's three, so number 3 is hostTexts[0] and 4 is
    // hostTexts[1]. A number below 3 becomes a huge unsigned index and is turned down by the range
    // check.
    auto index = static_cast<size_t>(event->value - 3);
    if (index >= hostTexts.size()) return 0;
    static_cast<UIListHostEntry*>(event->extra)->text = hostTexts[index].c_str();
    event->result = 1;
    return 1;
  };
  Open(ListRecord(6, kListBox, kPapers, 3, 90));
  // Number 4 is Tray 2. It stands at position 3, since Legal is not shown.
  Set(kValue, 4);
  Refresh();
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"Letter", u"A4", u"Tray 1", u"Tray 2"}));
  EXPECT_EQ(Selection(), 3);
  EXPECT_EQ(DataOf(3), 4);
  Changed();
  // A refresh with nothing new must neither add the host's entries a second time, nor move the
  // selection, nor mark the sheet changed.
  Refresh();
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"Letter", u"A4", u"Tray 1", u"Tray 2"}));
  EXPECT_EQ(Selection(), 3);
  EXPECT_FALSE(Changed());
  // The host drops its first entry: the second keeps its item under its new number.
  hostTexts = {u"Tray 2"};
  host_.answers[10] = 3 + 1;
  Refresh();
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"Letter", u"A4", u"Tray 2"}));
  // Tray 2 was number 4 and is now 3; its item is matched by text and given the new number.
  EXPECT_EQ(DataOf(2), 3);
}

TEST_F(ListControlTest, BitmapEntryNumbersLeaveOutTheImageIndex) {
  Open(ListRecord(26, kBitmapList, kShapes, 5));
  Set(kValue, 2);
  Refresh();
  ASSERT_EQ(Selection(), 2);
  EXPECT_EQ(Items()[2], u"Triangle; never shown");
  // The low word holds the entry number 2 and the high word carries 3, so the item data is
  // 0x30002. The value 2 set above finds its item by the low word alone.
  EXPECT_EQ(DataOf(2), (3 << 16) | 2);
  // The strip's bitmap hangs on the window as a property until ControlDestroy takes it off.
  EXPECT_NE(GetPropW(List(), kListBitmapProperty), nullptr);
  UISheetState* state = Lock();
  ControlDestroy(dialog_, &records_[0], state);
  Unlock();
  EXPECT_EQ(GetPropW(List(), kListBitmapProperty), nullptr);
}

TEST_F(ListControlTest, BitmapItemHeightsByLayoutAndMode) {
  const UIListEntry above[] = {{kStripAboveDescriptor, 0}, {kFrameChoice, -1}, {kDiscChoice, -1}};
  for (bool unicodeShell : {true, false}) {
    for (LONG_PTR type : {26, 27}) {
      for (const UIListEntry* entries : {kShapes, above}) {
        bool imageAbove = entries == above;
        SCOPED_TRACE(std::to_string(unicodeShell) + " " + std::to_string(type) + " " +
                     std::to_string(imageAbove));
        uiCoreProcess.unicodeShell = unicodeShell;
        Open(
            ListRecord(type, type == 26 ? kBitmapList : kBitmapCombo, entries, imageAbove ? 3 : 5));
        Refresh();
        // The largest choice text in the page's font.
        HDC dc = GetDC(List());
        // The text is measured in the dialog's font, because a DC from GetDC starts with a default
        // font whose height could differ.
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog_, WM_GETFONT, 0, 0)));
        LONG line = 0;
        for (LPCWSTR text : {u"Frame", u"Disc", u"Triangle; never shown", u"Cross"}) {
          // The shorter list has no Triangle or Cross, so their texts must not count towards its
          // line height.
          if (imageAbove && (text[0] == u'T' || text[0] == u'C')) continue;
          SIZE size{};
          GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
          if (size.cy > line) line = size.cy;
        }
        SelectObject(dc, old);
        ReleaseDC(List(), dc);
        LONG first = unicodeShell ? 4 : 8, second = unicodeShell ? 10 : 14;
        // With a line of 13 and a Unicode shell, an image above needs 16 + 2 * 13 + 10 = 52, two
        // text lines being reserved, and the other layout needs 4 + max(15, 16) = 20. Without a
        // Unicode shell the spacings grow by 4 each, giving 56 and 24.
        LONG expected = imageAbove ? 16 + 2 * line + second : first + std::max<LONG>(line + 2, 16);
        LRESULT height = type == 26 ? SendMessageW(List(), LB_GETITEMHEIGHT, 0, 0)
                                    : SendMessageW(List(), CB_GETITEMHEIGHT, 0, 0);
        EXPECT_EQ(height, expected);
        TearDown();
        SetUp();
      }
    }
  }
}

TEST_F(ListControlTest, ProfileItemsStayUntilThePageIsCreatedAgain) {
  // A null key name deletes the whole section, so nothing left from an earlier run can show up as
  // an item.
  WritePrivateProfileStringW(u"Finishers", nullptr, nullptr, u"uitest.ini");
  // Item1 is left out on purpose: a missing key among the three is skipped, and Puncher keeps the
  // number 2 of its key. That is why value 2 selects position 1 below.
  WritePrivateProfileStringW(u"Finishers", u"NumberOfItems", u"3", u"uitest.ini");
  WritePrivateProfileStringW(u"Finishers", u"Item0", u"Stapler", u"uitest.ini");
  WritePrivateProfileStringW(u"Finishers", u"Item2", u"Puncher", u"uitest.ini");
  const UIListEntry profile[] = {{kProfileFileName, 0}, {kProfileSection, 0}};
  Open(ListRecord(28, kProfileList, profile, 2));
  Set(kValue, 2);
  Refresh();
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"Stapler", u"Puncher"}));
  EXPECT_EQ(Selection(), 1);
  // A null value deletes the key. The refresh still keeps Stapler, which is already in the list,
  // and adds Folder at its sorted place between the two.
  WritePrivateProfileStringW(u"Finishers", u"Item0", nullptr, u"uitest.ini");
  WritePrivateProfileStringW(u"Finishers", u"Item1", u"Folder", u"uitest.ini");
  Refresh();
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"Stapler", u"Folder", u"Puncher"}));
  TearDown();
  SetUp();
  // The new page starts with an empty list and reads the file afresh, so Stapler is gone.
  Open(ListRecord(29, kProfileCombo, profile, 2));
  Refresh();
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"Folder", u"Puncher"}));
  // The profile outlives the test, so the section is removed at the end.
  WritePrivateProfileStringW(u"Finishers", nullptr, nullptr, u"uitest.ini");
}

TEST_F(ListControlTest, HelpPerItemAndNoneWhileDroppedDown) {
  UIControlRecord record = ListRecord(5, kComboBox, kPapers, 3);
  record.iHelpStringId = 600;
  Open(record);
  Refresh();
  UISheetState* state = Lock();
  EXPECT_EQ(ControlGetHelpText(dialog_, &records_[0], state, kComboBox, nullptr), 600);
  // While the list is dropped down the help id is 0, although the record has one.
  SendMessageW(List(), CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_EQ(ControlGetHelpText(dialog_, &records_[0], state, kComboBox, nullptr), 0);
  SendMessageW(List(), CB_SHOWDROPDOWN, FALSE, 0);
  Unlock();
  TearDown();
  SetUp();
  const UIListEntry perItem[] = {{kStripAboveDescriptor, 0}, {kFrameChoice, -1}, {kDiscChoice, -1}};
  record = ListRecord(26, kBitmapList, perItem, 3);
  record.iHelpStringId = 600;
  Open(record);
  Refresh();
  RECT second;
  SendMessageW(List(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  // The point is taken two pixels inside the second item and turned into screen coordinates, the
  // form in which the help query expects it. Item 1 then gives 600 + 1 = 601.
  POINT inside = {second.left + 2, second.top + 2};
  ClientToScreen(List(), &inside);
  state = Lock();
  EXPECT_EQ(ControlGetHelpText(dialog_, &records_[0], state, kBitmapList, &inside), 601);
  Unlock();
}

TEST_F(ListControlTest, BitmapListColoursByBackgroundKind) {
  const UIListEntry faced[] = {{kStripAboveDescriptor, 0}, {kFrameChoice, -1}};
  Open(ListRecord(26, kBitmapList, faced, 2));
  Refresh();
  UISheetState* state = Lock();
  HDC dc = GetDC(List());
  auto colourOf = [&](UINT message) {
    // The handler returns a brush handle; its colour is read back through the brush's LOGBRUSH.
    LOGBRUSH brush{};
    auto handle =
        reinterpret_cast<HBRUSH>(ControlCtlColor(dialog_, &records_[0], state, dc, message));
    GetObjectW(handle, sizeof brush, &brush);
    return brush.lbColor;
  };
  // With this descriptor the list box and static messages get the button face colour, while
  // another message, here WM_CTLCOLORBTN, gets the window colour.
  EXPECT_EQ(colourOf(WM_CTLCOLORLISTBOX), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(colourOf(WM_CTLCOLORSTATIC), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(colourOf(WM_CTLCOLORBTN), GetSysColor(COLOR_WINDOW));
  ReleaseDC(List(), dc);
  // A plain list box has no brush of its own and answers 0. The record is only passed in, not
  // opened, and no device context is needed for that answer.
  UIControlRecord plain = ListRecord(6, kListBox, kPapers, 3);
  EXPECT_EQ(ControlCtlColor(dialog_, &plain, state, nullptr, WM_CTLCOLORLISTBOX), 0);
  Unlock();
}

TEST_F(ListControlTest, EntryLayoutsInBothReadingOrders) {
  // The strip is 64 wide with cells of 16, so it holds four images.
  ListBitmapInfo info{};
  info.bitmapWidth = 64;
  info.bitmapHeight = 16;
  info.cellWidth = 16;
  info.lineHeight = 13;
  RECT item = {0, 0, 100, 30};
  // All cases lay out image 2 in an item 100 x 30. Centred, it starts at (100 - 16) / 2 = 42; at
  // the left at 2, with text from 2 + 16 + 4 = 22; at the right at 100 - 16 - 2 = 82, with text
  // ending at 78. Its source is 2 * 16 = 32, but 64 - 3 * 16 = 16 in the mirrored strip. Left and
  // right alignment swap only without native mirroring, since the system already mirrors the list
  // otherwise.
  const struct {
    LONG_PTR layout;
    EntryMirroring mirroring;
    LONG imageX, imageY, sourceX, textLeft, textRight;
    UINT align;
  } cases[] = {
      {0, {false, false}, 42, 2, 32, 4, 96, DT_CENTER},
      {2, {false, false}, 2, 7, 32, 22, 96, DT_CENTER},
      {3, {false, false}, 2, 7, 32, 22, 96, DT_LEFT},
      {4, {false, false}, 2, 7, 32, 22, 96, DT_RIGHT},
      {3, {true, false}, 82, 7, 32, 4, 78, DT_RIGHT},
      {4, {true, false}, 82, 7, 32, 4, 78, DT_LEFT},
      {3, {true, true}, 2, 7, 16, 22, 96, DT_LEFT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    info.layout = c.layout;
    EntryLayout layout = LayOutEntry(info, item, 2, false, false, c.mirroring);
    EXPECT_EQ(layout.image.x, c.imageX);
    EXPECT_EQ(layout.image.y, c.imageY);
    EXPECT_EQ(layout.sourceX, c.sourceX);
    EXPECT_EQ(layout.text.left, c.textLeft);
    EXPECT_EQ(layout.text.right, c.textRight);
    EXPECT_EQ(layout.align, c.align);
  }
  // A multi-column list box keeps room for its scroll bar.
  info.layout = 1;
  EntryLayout layout = LayOutEntry(info, item, 0, false, true, {false, false});
  EXPECT_EQ(layout.item.bottom, 30 - GetSystemMetrics(SM_CYHSCROLL) - 1);
}

}  // namespace

// The painter takes the reading order from the sheet's right-to-left object: without native
// mirroring the image of a side layout moves to the right edge; with it (the system mirrors the
// list) it stays at the left, taken mirrored from the strip.
TEST_F(ListControlTest, ThePainterFollowsTheSheetsReadingOrder) {
  Open(ListRecord(26, kBitmapList, kShapes, 5));
  Refresh();
  RightToLeftHelper helper{};
  // The dialog property holds the handle of a movable block rather than a pointer, so the block is
  // locked only while it is filled in.
  HGLOBAL frameMemory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(SheetFrameData));
  ASSERT_NE(frameMemory, nullptr);
  auto* frameData = static_cast<SheetFrameData*>(GlobalLock(frameMemory));
  frameData->magic = kSheetFrameMagic;
  frameData->size = sizeof(SheetFrameData);
  // The frame data points at the local helper, so changing nativeMirroring between two drawings is
  // enough to switch the mode.
  frameData->rightToLeft = &helper;
  GlobalUnlock(frameMemory);
  // A band of 20 covers an image cell of 16 with its margin of 2 and ends before the text, which
  // starts at 22 in the side layouts tested above.
  constexpr int kWidth = 100, kHeight = 24, kBand = 20;
  // How many pixels of the item's left and right bands differ from its background.
  auto inkAtTheSides = [&](bool sheetRightToLeft) {
    if (sheetRightToLeft)
      SetPropW(dialog_, kSheetFrameProperty, frameMemory);
    else
      RemovePropW(dialog_, kSheetFrameProperty);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, target);
    // The draw request is filled in by hand instead of waiting for WM_DRAWITEM, so the target is a
    // bitmap of known size. The zeroed item state means neither selected nor focused, which keeps
    // the background plain.
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_LISTBOX;
    draw.CtlID = kBitmapList;
    draw.itemID = 1;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.hwndItem = List();
    draw.hDC = dc;
    draw.rcItem = {0, 0, kWidth, kHeight};
    draw.itemData = static_cast<ULONG_PTR>(DataOf(1));
    UISheetState* state = Lock();
    EXPECT_EQ(ControlDrawItem(dialog_, &records_[0], state, kBitmapList, &draw), 1);
    Unlock();
    // The top row's middle pixel stands for the background, since neither the image nor the text
    // reaches it.
    COLORREF background = GetPixel(dc, kWidth / 2, 0);
    std::pair<int, int> ink{0, 0};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kBand; ++x) {
        ink.first += GetPixel(dc, x, y) != background;
        // The right band is counted inwards from the edge: x = 0 reads column 99 and x = 19 reads
        // column 80.
        ink.second += GetPixel(dc, kWidth - 1 - x, y) != background;
      }
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    return ink;
  };
  std::pair<int, int> plain = inkAtTheSides(false);
  EXPECT_GT(plain.first, 0);
  EXPECT_EQ(plain.second, 0);
  helper.nativeMirroring = false;
  std::pair<int, int> flipped = inkAtTheSides(true);
  EXPECT_EQ(flipped.first, 0);
  EXPECT_GT(flipped.second, 0);
  helper.nativeMirroring = true;
  std::pair<int, int> native = inkAtTheSides(true);
  EXPECT_GT(native.first, 0);
  EXPECT_EQ(native.second, 0);
  // The property goes before the block is freed and before the helper leaves scope; otherwise the
  // dialog would still refer to both.
  RemovePropW(dialog_, kSheetFrameProperty);
  GlobalFree(frameMemory);
}

// A multi-column bitmap list with its images above the texts gets columns as wide as the
// descriptor's text width in average characters plus the first spacing of the mode, never
// narrower than an image cell.
TEST_F(ListControlTest, BitmapColumnWidthsByMode) {
  const UIListEntry above[] = {{kStripAboveDescriptor, 0}, {kFrameChoice, -1}, {kDiscChoice, -1}};
  for (bool unicodeShell : {true, false}) {
    SCOPED_TRACE(unicodeShell);
    uiCoreProcess.unicodeShell = unicodeShell;
    OpenSheet({ListRecord(26, kBitmapList, above, 3)}, kControlsPage);
    // A multi-column list in the bitmap list's place.
    RECT place{};
    GetWindowRect(List(), &place);
    // The rectangle is in screen coordinates, but a child window is placed in its parent's client
    // coordinates, so both corners are mapped.
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&place), 2);
    // The old list is destroyed first because the new one takes over its control id, by which the
    // record and List() find the window.
    DestroyWindow(List());
    HWND list = CreateWindowExW(
        0, u"ListBox", u"",
        WS_CHILD | WS_VISIBLE | LBS_MULTICOLUMN | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY,
        place.left, place.top, place.right - place.left, place.bottom - place.top, dialog_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kBitmapList)), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    auto font = reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0));
    // A new list box starts with the system font; it needs the page's font for the column width to
    // agree with the sample measured below.
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    UISheetState* state = Lock();
    // The setup is run by hand once the new window exists, so that it works on the multi-column
    // list and not on the one just destroyed.
    ControlInit(dialog_, &records_[0], state, 1);
    Unlock();
    Refresh();
    // The average character of the page's font: a quarter of "My^@".
    HDC dc = GetDC(list);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE sample{};
    GetTextExtentPoint32W(dc, u"My^@", 4, &sample);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    // For example, a sample 28 wide gives an average of 7, so ten characters plus the spacing make
    // 74 with a Unicode shell and 78 without. The division comes first and drops any remainder.
    LONG expected = std::max<LONG>(sample.cx / 4 * 10 + (unicodeShell ? 4 : 8), 16);
    RECT item{};
    ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)), LB_ERR);
    EXPECT_EQ(item.right - item.left, expected);
    TearDown();
    SetUp();
  }
}
