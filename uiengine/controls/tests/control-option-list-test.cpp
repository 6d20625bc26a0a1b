// The option list type on the options dialog of the test language module: the tree built from
// the options whose conditions hold, the value texts of the labels' forms, value strings and the
// host's entries, items removed with their children, the selected id as the value, the
// selection step, the change test over the options' offset lists and the value parts' colours.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "shared/rule-stream.h"
#include "uiengine/controls/control-option-list-private.h"
#include "uiengine/controls/tests/control-page-fixture.h"
#include "uiengine/sheet/sheet-state-internal.h"

namespace {

constexpr LONG kChosen = 0x8120;
// Serves both as an operand of the two rules below and as the offset the tests write, so
// Set(kSwitch, n) is what makes the options' conditions hold or fail.
constexpr LONG kSwitch = 0x8100;
constexpr LONG kDarkness = 0x8130;
constexpr LONG kCopies = 0x8134;
constexpr LONG kTray = 0x8138;
constexpr LONG kOther = 0x813C;
const ModelRuleStream kSwitchOff[] = {kSwitch, 0, kRuleEqual, kRuleEnd};
// Read in postfix order: the value is compared with 2, and that 0 or 1 is compared with 0, which
// negates it. Value 2 gives 1 and then 0, so the rule fails; value 1 gives 0 and then 1, so it
// holds.
const ModelRuleStream kSwitchNotTwo[] = {kSwitch, 2, kRuleEqual, 0, kRuleEqual, kRuleEnd};
LONG_PTR Rule(const ModelRuleStream* rule) { return reinterpret_cast<LONG_PTR>(rule); }

// The string pairs: the item, the label and the value strings; second words are no conditions.
const UIListEntry kFinishing[] = {{kItemFinishing, 77}, {kLabelFinishing, 77}};
const UIListEntry kDarknessStrings[] = {{kItemDarkness, 0}, {kLabelDarkness, 0}};
const UIListEntry kCopiesStrings[] = {{kItemCopies, 0}, {kLabelCopies, 0}};
// Value strings follow the item and label entries, so value v is shown by entry 2 + v: value 1
// picks entry 3, "Lower", and value 2 is already past the count of four.
const UIListEntry kTrayStrings[] = {
    {kItemTray, 0}, {kLabelTray, 0}, {kValueUpper, 0}, {kValueLower, 0}};
const UIListEntry kBadIdStrings[] = {{kItemBadId, 0}, {kLabelPlain, 0}};
const UIListEntry kOrphanStrings[] = {{kItemOrphan, 0}, {kLabelPlain, 0}};
// The -1 ends the list.
const LONG_PTR kOtherOffsets[] = {kOther, -1};

OptionEntry Option(const UIListEntry* strings, LONG_PTR count, LONG_PTR valueOffset,
                   LONG_PTR condition = -1) {
  // Zeroing leaves both offset lists null, so an option has nothing for the change test to compare
  // until a test assigns a list.
  OptionEntry option{};
  option.stringCount = count;
  option.strings = strings;
  option.valueOffset = valueOffset;
  option.condition = condition;
  return option;
}

// The record points straight into options_, so a test settles the number of options before
// OpenOptions. Later edits to an element reach the control without opening again.
class OptionListTest : public ControlPageTest {
 protected:
  void SetUp() override {
    ControlPageTest::SetUp();
    // Index and id differ by one: options_[0] is item 1, Finishing, and options_[3] is item 4,
    // Tray. Tests that edit options_ by index rely on this order.
    options_ = {Option(kFinishing, 2, kSwitch),     Option(kDarknessStrings, 2, kDarkness),
                Option(kCopiesStrings, 2, kCopies), Option(kTrayStrings, 4, kTray),
                Option(kBadIdStrings, 2, kOther),   Option(kOrphanStrings, 2, kOther)};
  }
  UIControlRecord Record(LONG_PTR eventId = 0) {
    UIControlRecord record = MakeRecord(35, kOptionTree, eventId);
    record.nEntries = static_cast<LONG_PTR>(options_.size());
    record.pEntries = options_.data();
    record.iValueOffset = kChosen;
    record.fHasValue = 1;
    record.iLength = 1;
    return record;
  }
  // Runs only the first Init, which leaves the tree unbuilt; the items appear at the first
  // Refresh.
  void OpenOptions(LONG_PTR eventId = 0) { Open({Record(eventId)}, kOptionsDialog); }
  HWND Tree() { return Control(kOptionTree); }
  // A null item with TVGN_CHILD yields the first root item, which lets Shape and Find start from
  // nullptr.
  HTREEITEM Next(HTREEITEM item, UINT how) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(Tree(), TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
  }
  std::u16string TextOf(HTREEITEM item, LPARAM* data = nullptr) {
    WCHAR text[512] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT | TVIF_PARAM;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = 512;
    SendMessageW(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    // The item data packs the id together with the value part's positions and the changed mark, so
    // callers unpack it with the Option... helpers instead of comparing it whole.
    if (data) *data = tv.lParam;
    return text;
  }
  // The tree as "text[child, child]" lines of the root's items.
  std::u16string Shape(HTREEITEM parent = nullptr) {
    // Siblings are joined by " | " and children follow their parent in " [...]", so the string
    // fixes order and nesting in one comparison. An empty tree gives an empty string.
    std::u16string shape;
    for (HTREEITEM item = Next(parent, TVGN_CHILD); item; item = Next(item, TVGN_NEXT)) {
      if (!shape.empty()) shape += u" | ";
      shape += TextOf(item);
      if (Next(item, TVGN_CHILD)) shape += u" [" + Shape(item) + u"]";
    }
    return shape;
  }
  // Searches depth first, testing an item before its children, and returns null when the tree does
  // not show the id.
  HTREEITEM Find(LONG id, HTREEITEM parent = nullptr) {
    for (HTREEITEM item = Next(parent, TVGN_CHILD); item; item = Next(item, TVGN_NEXT)) {
      LPARAM data = 0;
      TextOf(item, &data);
      if (OptionItemId(data) == id) return item;
      if (HTREEITEM found = Find(id, item)) return found;
    }
    return nullptr;
  }
  LPARAM DataOf(LONG id) {
    LPARAM data = 0;
    TextOf(Find(id), &data);
    return data;
  }
  LONG SelectedId() {
    HTREEITEM item = Next(nullptr, TVGN_CARET);
    // No caret item is reported as -1, which no shown option has as its id.
    if (!item) return -1;
    LPARAM data = 0;
    TextOf(item, &data);
    return OptionItemId(data);
  }
  // Hands the type a notification made by hand, so its return value can be checked while the
  // tree's own selection stays where it was. The item data is filled in because a real tree view
  // sends it in itemNew too.
  LONG_PTR Notify(HTREEITEM to, UINT code = TVN_SELCHANGINGW) {
    NMTREEVIEWW change{};
    change.hdr.hwndFrom = Tree();
    change.hdr.idFrom = kOptionTree;
    change.hdr.code = code;
    change.itemNew.hItem = to;
    TextOf(to, &change.itemNew.lParam);
    UISheetState* state = Lock();
    LONG_PTR result = ControlNotify(dialog_, &records_[0], state, &change.hdr);
    Unlock();
    return result;
  }

  std::vector<OptionEntry> options_;
};

TEST_F(OptionListTest, TheBuildPutsOptionsUnderTheirParentsAndChoosesTheFirst) {
  OpenOptions();
  // The label shows one decimal, so 125 reads as 12.5.
  Set(kDarkness, 125);
  Set(kCopies, 7);
  Set(kTray, 1);
  EXPECT_EQ(GetPropW(Tree(), kOptionListProperty), nullptr);  // made at the first build
  Refresh();
  auto* list = static_cast<OptionListState*>(GetPropW(Tree(), kOptionListProperty));
  ASSERT_NE(list, nullptr);
  // Id 9000 is out of range and option 5's parent 9 does not exist: neither is shown.
  EXPECT_EQ(Shape(),
            u"Finishing [Darkness< 12.5 >suffix | Copies < 7 > sheets] | "
            u"Tray, upper or lower < Lower >");
  // Four of the six options are counted; the two that cannot be placed take no row.
  EXPECT_EQ(list->rowCount, 4);
  EXPECT_EQ(GetWindowLongW(Tree(), GWL_STYLE) & (TVS_HASBUTTONS | TVS_HASLINES),
            TVS_HASBUTTONS | TVS_HASLINES);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Tree(), GWLP_WNDPROC)), &OptionListWndProc);
  // Nothing chosen yet: the first option is, and stored.
  EXPECT_EQ(Get(kChosen), 1);
  EXPECT_EQ(SelectedId(), 1);
  // Storing the default choice counts as a change to the sheet, even though the user chose
  // nothing.
  EXPECT_TRUE(Changed());
  // The item data: "<" and ">" of the value part, the changed mark against the session's 0.
  LPARAM darkness = DataOf(2);
  // "Darkness" fills positions 0 to 7, so "<" is at 8; the seven characters up to and including
  // ">" put that at 15.
  EXPECT_EQ(OptionOpenPosition(darkness), 8);
  EXPECT_EQ(OptionClosePosition(darkness), 15);
  EXPECT_EQ(darkness & kOptionChangedMark, kOptionChangedMark);
  EXPECT_EQ(OptionClosePosition(DataOf(1)), 0);  // no value part
  // Back at the session's value, the item must lose its mark at the next build.
  Set(kCopies, 0);
  Refresh();
  EXPECT_EQ(DataOf(3) & kOptionChangedMark, 0);
  // The icons: 5 (the language module's 32005) and 7 (the driver module's 32007) loaded once;
  // 0 is in no module.
  EXPECT_EQ(ImageList_GetImageCount(list->images), 2);
  EXPECT_EQ(list->iconMap[0], -1);
  EXPECT_GT(list->iconMap[5], 0);
  EXPECT_GT(list->iconMap[7], 0);
}

TEST_F(OptionListTest, ValueTextsOfTheLabelsForms) {
  // The number forms scale by their decimals: -5 with one decimal is -0.5, and 12345 with three is
  // 12.345. A %s is never filled in, since it would take the number 7 for a string's address.
  const struct {
    const char* name;
    ULONG_PTR label;
    LONG value;
    std::u16string shown;
  } cases[] = {
      {"one decimal", kLabelDarkness, 125, u"Darkness< 12.5 >suffix"},
      {"one decimal, negative", kLabelDarkness, -5, u"Darkness< -0.5 >suffix"},
      {"the plain integer", kLabelCopies, -7, u"Copies < -7 > sheets"},
      {"hexadecimal", kLabelHexForm, 255, u"Hex < FF >"},
      {"a precision above 3 read as 3", kLabelDeepForm, 12345, u"Deep < 12.345 >"},
      {"%s shows the label", kLabelStringForm, 7, u"Bad <%s> form"},
      {"a cut %5 shows the label", kLabelCutForm, 7, u"Cut <%5d> form"},
      {"a value string, the text given as an id", kLabelTray, 0, u"Tray, upper or lower < Upper >"},
      {"past the value strings without a host", kLabelTray, 2, u"Tray, upper or lower <>"},
      {"a negative value", kLabelTray, -1, u"Tray, upper or lower <>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same two value strings go with each label, so the label's form alone decides whether the
    // number or a string is shown. The array must outlive the sheet opened on it in this round.
    const UIListEntry strings[] = {{kItemTray, 0},
                                   {static_cast<LONG_PTR>(c.label), 0},
                                   {kValueUpper, 0},
                                   {kValueLower, 0}};
    options_ = {Option(strings, 4, kTray)};
    OpenOptions();
    Set(kTray, c.value);
    Refresh();
    EXPECT_EQ(Shape(), c.shown);
    // Closes this round's sheet while its strings still exist, then opens the way for the next.
    // The last SetUp also pairs with the TearDown that gtest runs after the body.
    TearDown();
    SetUp();
  }
}

TEST_F(OptionListTest, AValuePastTheValueStringsComesFromTheHost) {
  // Answer 10 is the host's number of values: 4 lies past the two value strings but below 5, so
  // the host is asked, while 5 is not.
  host_.answers[10] = 5;
  std::vector<LONG_PTR> asked;
  bool answer = true;
  host_.onEvent = [&](UIHostEvent* event) -> LONG_PTR {
    if (event->code != UIEV_LISTENTRY) return 0;
    asked.push_back(event->value);
    // Returning without setting a result leaves the value part empty, shown as "<>".
    if (!answer) return 0;
    auto* entry = static_cast<UIOptionValueEntry*>(event->extra);
    entry->text = u"Tray 3";
    entry->icon = 7;
    entry->selectedIcon = 7;
    event->result = 1;
    return 1;
  };
  options_ = {Option(kTrayStrings, 4, kTray)};
  // A nonzero event id is needed here, as a record without one sends the host no events.
  OpenOptions(90);
  Set(kTray, 4);
  Refresh();
  EXPECT_EQ(Shape(), u"Tray, upper or lower < Tray 3 >");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), kTray);  // the option's value offset, not an entry number
  answer = false;
  Refresh();
  EXPECT_EQ(Shape(), u"Tray, upper or lower <>");
  // At or past the host's count nothing is asked.
  asked.clear();
  Set(kTray, 5);
  Refresh();
  EXPECT_TRUE(asked.empty());
}

TEST_F(OptionListTest, AFailingOptionGoesWithItsChildrenAndTheValueMovesToTheFirstRemaining) {
  // With the switch at 0 both rules hold, at 1 only Tray's does, and at 2 neither, which takes the
  // tree from full to one item to empty.
  options_[0].condition = Rule(kSwitchOff);     // Finishing, the parent of 2 and 3
  options_[3].condition = Rule(kSwitchNotTwo);  // Tray
  OpenOptions();
  Set(kChosen, 3);
  Refresh();
  EXPECT_EQ(SelectedId(), 3);
  EXPECT_EQ(Get(kChosen), 3);
  Set(kSwitch, 1);
  Refresh();
  EXPECT_EQ(Shape(), u"Tray, upper or lower < Upper >");
  EXPECT_EQ(static_cast<OptionListState*>(GetPropW(Tree(), kOptionListProperty))->rowCount, 1);
  // Item 3 went with its parent although its own condition still holds, so the stored choice moves
  // to item 4.
  EXPECT_EQ(Get(kChosen), 4);
  EXPECT_EQ(SelectedId(), 4);
  Set(kSwitch, 2);
  Refresh();
  EXPECT_EQ(Shape(), u"");
  // With no item left the stored choice becomes -1, not the id of a removed option.
  EXPECT_EQ(Get(kChosen), -1);
  Set(kSwitch, 0);
  Refresh();
  EXPECT_EQ(Shape(),
            u"Finishing [Darkness< 0.0 >suffix | Copies < 0 > sheets] | "
            u"Tray, upper or lower < Upper >");
  // The earlier choice of 3 is not remembered: from -1 the build falls back to the first option.
  EXPECT_EQ(Get(kChosen), 1);
}

TEST_F(OptionListTest, TheSelectionStepStoresTheNewItemsId) {
  OpenOptions();
  Refresh();
  // Discards the flag raised when the first build stored its default choice, so the next check
  // sees only the selection step.
  Changed();
  EXPECT_EQ(Notify(Find(3)), 1);
  EXPECT_EQ(Get(kChosen), 3);
  EXPECT_TRUE(Changed());
  EXPECT_EQ(Notify(Find(3)), 0);  // the same id again
  EXPECT_FALSE(Changed());
  EXPECT_EQ(Notify(Find(4), TVN_SELCHANGEDW), 0);  // only the changing notification
  EXPECT_EQ(Get(kChosen), 3);
  // While the sheet writes its controls (the build's own selection) nothing is stored.
  UISheetState* state = Lock();
  // Setting the flag by hand stands in for a build, during which selecting an item also sends the
  // changing notification.
  state->flags |= kSheetUpdating;
  Unlock();
  EXPECT_EQ(Notify(Find(4)), 0);
  EXPECT_EQ(Get(kChosen), 3);
  state = Lock();
  state->flags &= ~kSheetUpdating;
  Unlock();
  // A build keeps the stored id selected.
  Refresh();
  EXPECT_EQ(SelectedId(), 3);
  EXPECT_FALSE(Changed());
}

TEST_F(OptionListTest, TheChangeTestReadsTheOptionsOffsetLists) {
  // The same offset is listed in two options through different fields, so each field can be tested
  // alone by clearing the other.
  options_[1].dependentOffsets = kOtherOffsets;
  options_[2].furtherOffsets = kOtherOffsets;
  OpenOptions();
  UISheetState* state = Lock();
  EXPECT_EQ(ControlIsChanged(&records_[0], state), 0);
  Unlock();
  Set(kOther, 3);
  state = Lock();
  EXPECT_EQ(ControlIsChanged(&records_[0], state), 1);
  options_[1].dependentOffsets = nullptr;
  EXPECT_EQ(ControlIsChanged(&records_[0], state), 1);
  options_[2].furtherOffsets = nullptr;
  // Options 4 and 5 still have kOther as their value offset, so the 0 shows that the lists are
  // compared and the value offsets are not.
  EXPECT_EQ(ControlIsChanged(&records_[0], state), 0);
  Unlock();
}

TEST_F(OptionListTest, DestroyPutsTheTreesProcedureBackAndFreesItsRecord) {
  OpenOptions();
  // Taken before the first Refresh, because the build replaces the tree's procedure.
  LONG_PTR original = GetWindowLongPtrW(Tree(), GWLP_WNDPROC);
  Refresh();
  UISheetState* state = Lock();
  EXPECT_EQ(ControlResetToDefault(dialog_, &records_[0], state, 0, nullptr), 0);
  EXPECT_EQ(ControlResetToDefault(dialog_, &records_[0], state, 1, nullptr), 1);
  // Called while the window still exists, so that the restored procedure and the removed property
  // can be read back.
  ControlDestroy(dialog_, &records_[0], state);
  Unlock();
  EXPECT_EQ(GetWindowLongPtrW(Tree(), GWLP_WNDPROC), original);
  EXPECT_EQ(GetPropW(Tree(), kOptionListProperty), nullptr);
}

// ---- The value parts' colours ----

class OptionListColourTest : public OptionListTest {
 protected:
  // How many pixels of `colour` the item's row shows.
  int CountIn(LONG id, COLORREF colour) {
    // Pending painting must be done first, or the pixels read below would be from the state
    // before.
    UpdateWindow(Tree());
    // TVM_GETITEMRECT takes the item handle in the first bytes of the rectangle and then
    // overwrites them with the result.
    RECT rect{};
    *reinterpret_cast<HTREEITEM*>(&rect) = Find(id);
    // TRUE asks for the rectangle of the item's text alone, not the whole line.
    SendMessageW(Tree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    HDC dc = GetDC(Tree());
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) count += GetPixel(dc, x, y) == colour;
    ReleaseDC(Tree(), dc);
    return count;
  }
  void Repaint() {
    InvalidateRect(Tree(), nullptr, TRUE);
    UpdateWindow(Tree());
  }
};

// CountIn compares pixels exactly, so these must equal the painted colours bit for bit.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr COLORREF kNavy = RGB(0, 0, 127);
constexpr COLORREF kPurple = RGB(192, 0, 192);

// On a white window a changed value is red and an unchanged one blue; selected in the focused
// tree, they turn magenta and cyan.
TEST_F(OptionListColourTest, ValuePartsByChangeSelectionFocusAndReadOnly) {
  OpenOptions();
  Set(kDarkness, 125);  // changed against the session's 0
  Set(kChosen, 3);
  Refresh();
  SetFocus(Tree());
  Repaint();
  EXPECT_GT(CountIn(2, kRed), 0);
  EXPECT_EQ(CountIn(2, kBlue), 0);
  EXPECT_GT(CountIn(3, kCyan), 0);  // unchanged, selected in the focused tree
  // Moves the selection from item 3 to item 2, so both rows must change colour.
  SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Find(2)));
  Repaint();
  EXPECT_GT(CountIn(2, kMagenta), 0);
  EXPECT_EQ(CountIn(2, kRed), 0);
  EXPECT_GT(CountIn(3, kBlue), 0);
  // The blue count cancels out, so this holds exactly when row 4 shows no red.
  EXPECT_EQ(CountIn(4, kRed) + CountIn(4, kBlue), CountIn(4, kBlue));

  // A black window: blue, cyan, red, magenta in the same order.
  const INT element = COLOR_WINDOW;
  // SetSysColors changes the whole desktop, so the old colour is kept and put back at the end. The
  // checks between are EXPECTs, which let the test run on to that point.
  COLORREF window = GetSysColor(COLOR_WINDOW);
  const COLORREF black = RGB(0, 0, 0);
  SetSysColors(1, &element, &black);
  Repaint();
  EXPECT_GT(CountIn(2, kBlue), 0);  // changed, selected in the focused tree
  // Item 3 is unchanged and no longer selected: blue on white, magenta on black.
  EXPECT_GT(CountIn(3, kMagenta), 0);
  SetSysColors(1, &element, &window);
}

TEST_F(OptionListColourTest, AReadOnlySheetPaintsItsValuePartsNavy) {
  OpenOptions();
  Set(kDarkness, 125);
  UISheetState* state = Lock();
  state->flags |= kSheetReadOnly;
  Unlock();
  // Selects item 1, which keeps the selection colours out of row 2.
  Set(kChosen, 1);
  Refresh();
  Repaint();
  // Item 2 is changed and would be red otherwise, so read-only outranks the changed mark.
  EXPECT_GT(CountIn(2, kNavy), 0);
  EXPECT_EQ(CountIn(2, kRed), 0);
  const INT element = COLOR_WINDOW;
  COLORREF window = GetSysColor(COLOR_WINDOW);
  const COLORREF black = RGB(0, 0, 0);
  SetSysColors(1, &element, &black);
  Repaint();
  EXPECT_GT(CountIn(2, kPurple), 0);
  SetSysColors(1, &element, &window);
}

}  // namespace
