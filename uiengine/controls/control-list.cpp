// List and combo boxes whose selected entry number is the value: items from the record's entries
// under their conditions, a bitmap strip's descriptor, a private profile file and the host's
// entries, kept in ascending order of entry number; the selection written back as the value.
#include <windows.h>

#include <string>

#include "uiengine/controls/control-record-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/controls/control-list-private.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/core/text-lookup-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// Fills list and combo boxes and keeps the selected item and the stored value in step. Fill lets
// the host take over or calls OwnFill, which adds items from the profile file or from the record
// and the host, then has SelectStoredValue settle the selection. A user's choice travels back
// through SelectionToValue, or goes to the host as an event when the record has an event id. The
// low 16 bits of the item data tie an item to its entry number, and Find depends on those numbers
// ascending through the list. Bitmap types also share a ListBitmapInfo, kept as a window property
// from the first fill until ListDestroy.
constexpr LONG_PTR kNoValue = -1;
constexpr LONG_PTR kLargestStringId = 0xFFFE;
// The size counts the terminating null, so a longer profile text is cut to 255 characters.
constexpr int kProfileTextChars = 256;
constexpr LONG kListLayoutMultiColumn = 1;

enum ListType : LONG_PTR {
  kComboBoxType = 5,
  kListBoxType = 6,
  kBitmapListType = 26,
  kBitmapComboType = 27,
  kProfileListType = 28,
  kProfileComboType = 29,
};

bool IsCombo(const UIControlRecord* record) {
  return record->iType == kComboBoxType || record->iType == kBitmapComboType ||
         record->iType == kProfileComboType;
}
bool IsBitmapType(const UIControlRecord* record) {
  return record->iType == kBitmapListType || record->iType == kBitmapComboType;
}
bool IsProfileType(const UIControlRecord* record) {
  return record->iType == kProfileListType || record->iType == kProfileComboType;
}
bool HasHostEvents(const UIControlRecord* record) { return record->iEventId > 0; }

// The messages of a list box and of a combo box's list.
struct ListMessages {
  // The two tables below fill these fields by position. All are UINT, so a field moved here but
  // not in both tables would still compile and send the wrong message.
  UINT getCount, getItemData, setItemData, insertString, deleteString, getCurSel, setCurSel,
      getTextLength, getText, setHorizontalExtent;
};
constexpr ListMessages kListBoxMessages = {LB_GETCOUNT,           LB_GETITEMDATA,  LB_SETITEMDATA,
                                           LB_INSERTSTRING,       LB_DELETESTRING, LB_GETCURSEL,
                                           LB_SETCURSEL,          LB_GETTEXTLEN,   LB_GETTEXT,
                                           LB_SETHORIZONTALEXTENT};
constexpr ListMessages kComboBoxMessages = {CB_GETCOUNT,           CB_GETITEMDATA,  CB_SETITEMDATA,
                                            CB_INSERTSTRING,       CB_DELETESTRING, CB_GETCURSEL,
                                            CB_SETCURSEL,          CB_GETLBTEXTLEN, CB_GETLBTEXT,
                                            CB_SETHORIZONTALEXTENT};

// One list or combo box control and its record.
class ListControl {
 public:
  // The message set follows the record's type, not the window's class, so the two must agree.
  ListControl(HWND control, const UIControlRecord* record)
      : control_(control), messages_(IsCombo(record) ? kComboBoxMessages : kListBoxMessages) {}

  HWND window() const { return control_; }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessageW(control_, message, wParam, lParam);
  }
  // An error such as LB_ERR is negative and becomes 0, so loops over the items simply do not run.
  int Count() const {
    LRESULT count = Send(messages_.getCount);
    return count > 0 ? static_cast<int>(count) : 0;
  }
  LONG_PTR Data(int index) const {
    return static_cast<LONG_PTR>(Send(messages_.getItemData, index));
  }
  // While MergeHostEntries runs, the result can still carry the host mark: entry 3 reads as 0x8003
  // until the mark is taken off.
  LONG_PTR EntryOf(int index) const { return Data(index) & kEntryNumberMask; }
  void SetData(int index, LONG_PTR data) const {
    Send(messages_.setItemData, static_cast<WPARAM>(index), data);
  }
  int Selection() const { return static_cast<int>(Send(messages_.getCurSel)); }
  void Select(int index) const { Send(messages_.setCurSel, static_cast<WPARAM>(index)); }
  void Delete(int index) const { Send(messages_.deleteString, static_cast<WPARAM>(index)); }
  // Inserting by index does not sort, even in a control with a sorting style, so the place that
  // Find worked out is kept. Returns the index the control reports, or a negative error, in which
  // case no item data is set.
  int Insert(int index, LPCWSTR text, LONG_PTR data) const {
    if (uiCoreProcess.own3DLook) PumpMessages(control_);
    auto at = static_cast<int>(
        Send(messages_.insertString, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    if (at >= 0) SetData(at, data);
    return at;
  }
  // The item's text; false when it cannot be read into the buffer.
  bool Text(int index, std::u16string* text) const {
    // The length excludes the terminating null, while the control writes one. The buffer is
    // therefore one character longer for the call and trimmed afterwards.
    LRESULT length = Send(messages_.getTextLength, static_cast<WPARAM>(index));
    if (length < 0 || static_cast<size_t>(length) > kLongestText) return false;
    text->assign(static_cast<size_t>(length) + 1, u'\0');
    Send(messages_.getText, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text->data()));
    text->resize(static_cast<size_t>(length));
    return true;
  }
  void SetHorizontalExtent(int width) const {
    Send(messages_.setHorizontalExtent, static_cast<WPARAM>(width));
  }

  // The item of the entry number; when absent, -1 with *insertAt where it belongs.
  int Find(LONG_PTR entry, int* insertAt = nullptr) const {
    // Stops at the first larger number, which is right only while the items ascend. With entries
    // 0, 2 and 5, looking for 3 gives -1 and *insertAt 2, just before entry 5; in an empty list
    // *insertAt is 0. On a hit *insertAt is left untouched.
    int count = Count();
    for (int i = 0; i < count; ++i) {
      LONG_PTR found = EntryOf(i);
      if (found == entry) return i;
      if (found > entry) {
        if (insertAt) *insertAt = i;
        return -1;
      }
    }
    if (insertAt) *insertAt = count;
    return -1;
  }

 private:
  HWND control_;
  ListMessages messages_;
};

const UIListEntry* EntriesOf(const UIControlRecord* record) {
  return static_cast<const UIListEntry*>(record->pEntries);
}

LONG_PTR EntryCount(const UIControlRecord* record) {
  // A missing table or a negative count reads as no entries, so loops over the entries need no
  // check of their own.
  return record->pEntries && record->nEntries > 0 ? record->nEntries : 0;
}

// Bitmap types keep their descriptor in entry 0.
LONG_PTR FirstChoice(const UIControlRecord* record) { return IsBitmapType(record) ? 1 : 0; }

LONG_PTR SendListEvent(HWND control, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR code, LONG_PTR value = 0, void* extra = nullptr) {
  // Without an event id the answer is 0, the same as a host that declines, so callers such as
  // ListApply need not test first.
  if (!HasHostEvents(record)) return 0;
  return SendHostEvent(control, state, record->iCtrlId, value, record->iEventId, code, record,
                       extra);
}

ListBitmapInfo* BitmapInfoOf(HWND control) {
  return static_cast<ListBitmapInfo*>(GetPropW(control, kListBitmapProperty));
}

// A choice's text: the language text of 5 and 6; "image index,text" of the bitmap types.
std::u16string ChoiceText(UISheetState* state, const UIControlRecord* record, LONG_PTR stringId,
                          LONG_PTR* imageIndex) {
  *imageIndex = 0;
  // For a bitmap type "3,Draft" gives image 3 and the text "Draft". Without a comma the whole
  // string is the text and the image stays 0. The index is cut to 16 bits because it has to fit
  // the upper half of the item data.
  LPCWSTR text = LoadUIString(state, state->driverModule, state->languageModule,
                              static_cast<ULONG_PTR>(stringId), kMessageTextSlot);
  if (!text) return std::u16string();
  if (!IsBitmapType(record)) return text;
  LPCWSTR comma = FindChar(text, u',');
  if (!comma) return text;
  LPCWSTR cursor = text;
  *imageIndex = static_cast<ULONG>(ParseNumber(&cursor, u',')) & kEntryNumberMask;
  return comma + 1;
}

// ---- The bitmap descriptor and the item measurements ----

struct BitmapDescriptor {
  // The order of these fields is the order of the numbers in the descriptor string: the first five
  // are read up to a comma, the last up to a semicolon. A string that does not load leaves them
  // all 0, which SetUpBitmapInfo rejects by its bitmap id.
  LONG bitmapId, cellWidth, flags, lines, textWidth, perItemHelp;
};

BitmapDescriptor ReadDescriptor(UISheetState* state, const UIControlRecord* record) {
  LPCWSTR text = LoadSheetString(state, state->driverModule,
                                 static_cast<ULONG_PTR>(EntriesOf(record)[0].stringId), 0);
  BitmapDescriptor descriptor{};
  if (!text) return descriptor;
  LONG* fields[] = {&descriptor.bitmapId, &descriptor.cellWidth, &descriptor.flags,
                    &descriptor.lines, &descriptor.textWidth};
  for (LONG* field : fields) *field = ParseNumber(&text, u',');
  descriptor.perItemHelp = ParseNumber(&text, u';');
  return descriptor;
}

SIZE TextExtent(HDC dc, const std::u16string& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

// Loads the strip, makes the background brush and sets the item heights (and column width) from
// the choices' texts in the page's font; nothing when the bitmap does not load.
void SetUpBitmapInfo(HWND page, const ListControl& list, const UIControlRecord* record,
                     UISheetState* state) {
  BitmapDescriptor descriptor = ReadDescriptor(state, record);
  // A resource id has 16 bits, and MAKEINTRESOURCEW would silently cut a larger number to another
  // id. Returning here sets no window property, so the next OwnFill tries the set-up again.
  if (descriptor.bitmapId <= 0 || descriptor.bitmapId > 0xFFFF) return;
  HBITMAP bitmap = LoadBitmapW(state->driverModule, MAKEINTRESOURCEW(descriptor.bitmapId));
  if (!bitmap) return;
  auto* info = static_cast<ListBitmapInfo*>(LocalAlloc(LPTR, sizeof(ListBitmapInfo)));
  if (!info) {
    // Nothing owns the bitmap yet, so it has to be deleted here if the structure cannot be
    // allocated.
    DeleteObject(bitmap);
    return;
  }
  BITMAP size{};
  GetObjectW(bitmap, sizeof size, &size);
  info->bitmapWidth = size.bmWidth;
  info->bitmapHeight = size.bmHeight;
  info->cellWidth = descriptor.cellWidth;
  // The low four bits are the layout and the next four the background kind, left unshifted: flags
  // 0x11 give layout 1 and kind 16.
  info->layout = descriptor.flags & 0x0F;
  info->backgroundKind = descriptor.flags & 0xF0;
  info->textWidthChars = descriptor.textWidth;
  info->perItemHelp = descriptor.perItemHelp;
  info->bitmap = bitmap;
  info->backgroundBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));

  HDC dc = GetDC(list.window());
  // Measured in the page's font. The old font must go back into the device context before it is
  // released.
  HGDIOBJ oldFont =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(page, WM_GETFONT, 0, 0)));
  LONG lineHeight = 0;
  bool measured = false;
  const UIListEntry* entries = EntriesOf(record);
  // Starts at 1 because entry 0 is the descriptor. Conditions are not looked at, so the height
  // also suits choices that appear later, when the set-up is not repeated.
  for (LONG_PTR e = 1; e < EntryCount(record); ++e) {
    LONG_PTR image;
    std::u16string text = ChoiceText(state, record, entries[e].stringId, &image);
    SIZE extent = TextExtent(dc, text);
    if (extent.cy > lineHeight) lineHeight = extent.cy;
    measured = true;
  }
  SIZE sample = TextExtent(dc, u"My^@");
  if (!measured) lineHeight = sample.cy;
  SelectObject(dc, oldFont);
  ReleaseDC(list.window(), dc);
  info->lineHeight = lineHeight;

  LONG textBlockHeight = lineHeight * descriptor.lines;
  // The four sample characters give an average width, and the division comes first: a sample 42
  // wide counts as 10 per character, so 12 characters take 120.
  LONG textBlockWidth = sample.cx / 4 * descriptor.textWidth;
  LONG firstSpacing = uiCoreProcess.unicodeShell ? 4 : 8;
  LONG secondSpacing = uiCoreProcess.unicodeShell ? 10 : 14;
  LONG bitmapHeight = size.bmHeight;
  // Layouts 0 and 1 stack the image over the text and add the heights; the others put them side by
  // side and take the taller. With a 32 high bitmap, one line of 16 and unicodeShell set, the
  // stacked height is 32 + 16 + 10 = 58, the other 4 + 32 = 36.
  bool imageAbove = info->layout <= kListLayoutMultiColumn;
  LONG besideHeight = firstSpacing +
                      (textBlockHeight + 2 > bitmapHeight ? textBlockHeight + 2 : bitmapHeight);
  LONG aboveHeight = bitmapHeight + textBlockHeight + secondSpacing;
  if (IsCombo(record)) {
    LONG height = imageAbove ? aboveHeight : besideHeight;
    // Index -1 sets the height of the combo box's selection field and index 0 that of the items in
    // its list, so both calls are needed.
    list.Send(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    list.Send(CB_SETITEMHEIGHT, 0, height);
  } else {
    LONG height = imageAbove ? aboveHeight : besideHeight;
    // A multi-column list scrolls sideways, and its scroll bar takes room at the bottom, so the
    // item height is raised by that much.
    if (info->layout == kListLayoutMultiColumn) height += GetSystemMetrics(SM_CYHSCROLL);
    list.Send(LB_SETITEMHEIGHT, 0, height);
    if (imageAbove) {
      LONG width = textBlockWidth + firstSpacing;
      // A column is never narrower than one image cell, however short the text.
      list.Send(LB_SETCOLUMNWIDTH,
                static_cast<WPARAM>(width > descriptor.cellWidth ? width : descriptor.cellWidth));
    }
  }
  // From here the window property owns the structure, its bitmap and its brush. ListDestroy has to
  // release them, and OwnFill takes the property as the sign that the set-up is done.
  SetPropW(list.window(), kListBitmapProperty, info);
}

// ---- The own fill ----

bool FillFromProfile(const ListControl& list, const UIControlRecord* record, UISheetState* state) {
  // Entry 0 names the file and entry 1 the section, which is why OwnFill asks for at least two
  // entries before calling this.
  const UIListEntry* entries = EntriesOf(record);
  std::u16string file =
      LoadSheetString(state, state->driverModule, static_cast<ULONG_PTR>(entries[0].stringId), 0);
  std::u16string section =
      LoadSheetString(state, state->driverModule, static_cast<ULONG_PTR>(entries[1].stringId), 0);
  if (file.empty() || section.empty()) return false;
  UINT count = GetPrivateProfileIntW(section.c_str(), u"NumberOfItems", 0, file.c_str());
  // Entry numbers stay below the host entries' mark.
  if (count > kEntryNumberLimit) count = kEntryNumberLimit;
  bool changed = false;
  for (UINT i = 0; i < count; ++i) {
    std::string digits = std::to_string(i);
    // Keys count from zero: with NumberOfItems at 3, Item0, Item1 and Item2 are read.
    std::u16string key = u"Item" + std::u16string(digits.begin(), digits.end());
    WCHAR text[kProfileTextChars] = {};
    GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", text, kProfileTextChars,
                             file.c_str());
    int insertAt = 0;
    // A missing or empty key leaves a gap, and later items keep their own numbers, so a stored
    // value still means the same key. An item already present is left alone, which lets a refresh
    // run over a filled list without doubling it.
    if (!text[0] || list.Find(i, &insertAt) >= 0) continue;
    list.Insert(insertAt, text, i);
    changed = true;
  }
  return changed;
}

bool FillFromEntries(const ListControl& list, const UIControlRecord* record, UISheetState* state) {
  const UIListEntry* entries = EntriesOf(record);
  bool changed = false;
  for (LONG_PTR e = FirstChoice(record); e < EntryCount(record); ++e) {
    // Numbers start at 0 for the first choice whatever the type: entry 3 of a bitmap list, after
    // its descriptor, is number 2.
    LONG_PTR number = e - FirstChoice(record);
    // Number 0x8000 would set the bit that MergeHostEntries uses as the host mark.
    if (number >= kEntryNumberLimit) break;
    bool holds = EvaluateCondition(entries[e].condition, state);
    int insertAt = 0;
    // The list is compared with the conditions rather than emptied and refilled. Items whose
    // condition has not changed stay where they are, and with them the selection.
    int found = list.Find(number, &insertAt);
    if (holds && found < 0) {
      LONG_PTR image;
      std::u16string text = ChoiceText(state, record, entries[e].stringId, &image);
      // Image 3 with number 2 makes the item data 0x30002.
      list.Insert(insertAt, text.c_str(), (image << 16) | number);
      changed = true;
    } else if (!holds && found >= 0) {
      if (uiCoreProcess.own3DLook) PumpMessages(list.window());
      // Deleting the selected item leaves the control without a selection, which SelectStoredValue
      // then repairs.
      list.Delete(found);
      changed = true;
    }
  }
  return changed;
}

// The host's entries after the record's, merged by text: an item the host lists again keeps its
// place (and its selection); one it no longer lists goes.
bool MergeHostEntries(const ListControl& list, const UIControlRecord* record, UISheetState* state) {
  // Host entries are numbered on from the record's choices: a bitmap list with 5 entries has 4
  // choices, so its first host entry is 4. A bitmap record without entries would give -1, hence
  // the clamp.
  LONG_PTR base = EntryCount(record) - FirstChoice(record);
  if (base < 0) base = 0;
  // The answer counts the record's choices too: 6 offered with a base of 4 means two host entries.
  // An answer at or below the base skips the loop, and the sweep at the end then removes the host
  // items of an earlier fill.
  LONG offered = HostQueryProviderOption(state, WorkingValues(state),
                                         static_cast<LONG>(record->iValueOffset),
                                         static_cast<LONG>(base));
  LONG_PTR hostCount = offered - base;
  int first = 0;
  list.Find(base, &first);
  // Find sets the insert position only on a miss, so a second call is needed to pick up the index
  // when the item exists.
  if (int found = list.Find(base); found >= 0) first = found;
  int position = first;
  bool changed = false;
  for (LONG_PTR k = 0; k < hostCount && base + k < kEntryNumberLimit; ++k) {
    UIListHostEntry entry{};
    if (!SendListEntryEvent(list.window(), record, state, base + k, &entry) || !entry.text)
      continue;
    // With base 4, the second host entry with image 2 gets 0x28005: image 2, the mark, and number
    // 5.
    LONG_PTR data = ((entry.imageIndex & kEntryNumberMask) << 16) | kHostEntryMark | (base + k);
    int reused = -1;
    std::u16string text;
    // The search starts after the last item placed, so reuse cannot break the ascending order. If
    // the host turns A, B into B, A, the old B is reused, a new A is inserted after it, and the
    // old A stays unmarked for the sweep.
    for (int i = position; i < list.Count() && reused < 0; ++i)
      if (list.Text(i, &text) && text == entry.text) reused = i;
    if (reused >= 0) {
      if (list.Data(reused) != data) changed = true;
      list.SetData(reused, data);
      position = reused + 1;
    } else if (list.Insert(position, entry.text, data) >= 0) {
      ++position;
      changed = true;
    }
  }
  // Unmarked items from here on were not listed this time and go. The index moves on only past a
  // kept item, because a deletion shifts the next one into its place. Kept items lose the mark so
  // that Find and the stored value see the plain entry number.
  for (int i = first; i < list.Count();) {
    LONG_PTR data = list.Data(i);
    if (data & kHostEntryMark) {
      list.SetData(i++, data & ~kHostEntryMark);
    } else {
      list.Delete(i);
      changed = true;
    }
  }
  return changed;
}

// The item of the stored value selected; a value without an item moves to the host's value or
// the first item. True when the fill changed something.
bool SelectStoredValue(const ListControl& list, const UIControlRecord* record, UISheetState* state,
                       bool itemsChanged) {
  LONG_PTR stored = record->iValueOffset == kNoValue ? kNoValue : ReadRecordValue(state, record);
  int selection = list.Selection();
  // The selection already matches, so neither the control nor the value is touched.
  if (selection >= 0 && list.EntryOf(selection) == stored) return itemsChanged;
  // The choice falls from the stored value's item to the one for the host's setting, then to the
  // first item, and to -1 in an empty list.
  int chosen = stored >= 0 ? list.Find(stored) : -1;
  if (chosen < 0) {
    LONG provided = 0;
    if (record->iValueOffset != kNoValue &&
        HostQueryProviderSetting(state, WorkingValues(state),
                                 static_cast<LONG>(record->iValueOffset), &provided)) {
      for (int i = list.Count() - 1; i >= 0 && chosen < 0; --i)
        if (list.EntryOf(i) == provided) chosen = i;
    }
    if (chosen < 0 && list.Count() > 0) chosen = 0;
  }
  // An index of -1 clears the selection. Selecting by message sends no LBN_SELCHANGE, so a
  // replacement value has to be stored here; ListCommand will not hear of it.
  list.Select(chosen);
  // A list left without items stores nothing.
  if (chosen >= 0) StoreRecordValue(state, record, static_cast<LONG>(list.EntryOf(chosen)));
  return true;
}

bool OwnFill(HWND page, const ListControl& list, const UIControlRecord* record,
             UISheetState* state) {
  bool changed = false;
  // Two entries are the least that make sense here, the descriptor and one choice. The property
  // test keeps a refresh from loading a second bitmap over the first.
  if (IsBitmapType(record) && EntryCount(record) >= 2 && !BitmapInfoOf(list.window()))
    SetUpBitmapInfo(page, list, record, state);
  if (IsProfileType(record)) {
    if (EntryCount(record) >= 2) changed = FillFromProfile(list, record, state);
  } else {
    changed = FillFromEntries(list, record, state);
    // The merge stands left of the || so that it still runs when the record's own entries have
    // already changed something.
    if (HasHostEvents(record)) changed = MergeHostEntries(list, record, state) || changed;
  }
  return SelectStoredValue(list, record, state, changed);
}

void FitHorizontalExtent(const ListControl& list) {
  HDC dc = GetDC(list.window());
  HGDIOBJ oldFont =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list.window(), WM_GETFONT, 0, 0)));
  LONG widest = 0;
  std::u16string text;
  for (int i = 0; i < list.Count(); ++i) {
    if (!list.Text(i, &text)) continue;
    LONG width = TextExtent(dc, text).cx;
    if (width > widest) widest = width;
  }
  SelectObject(dc, oldFont);
  ReleaseDC(list.window(), dc);
  RECT client;
  GetClientRect(list.window(), &client);
  if (widest > client.right - client.left + 4) list.SetHorizontalExtent(widest + 4);
}

// A bitmap list box shows its selection: a page scroll away from it and back, then the items
// around it and the item itself selected.
void ScrollSelectionIntoView(const ListControl& list) {
  int selection = list.Selection();
  int count = list.Count();
  if (selection < 0) return;
  // For item 7 of 10 the list pages left and back right, then selects 6, 8 and 7. Each selection
  // makes the list box bring that item into view, so the neighbours show as well. No notification
  // is sent, so the stored value stays as it is.
  bool secondHalf = selection >= count / 2;
  list.Send(WM_HSCROLL, secondHalf ? SB_PAGELEFT : SB_PAGERIGHT);
  list.Send(WM_HSCROLL, secondHalf ? SB_PAGERIGHT : SB_PAGELEFT);
  if (selection > 0) list.Select(selection - 1);
  if (selection + 1 < count) list.Select(selection + 1);
  list.Select(selection);
}

void Fill(HWND page, const UIControlRecord* record, UISheetState* state) {
  ApplyControlConditions(page, record, state);
  ListControl list(GetDlgItem(page, static_cast<int>(record->iCtrlId)), record);
  // Redrawing is off while items come and go, and must be turned on again on both paths before the
  // early return, or the control would stop painting.
  list.Send(WM_SETREDRAW, FALSE);
  bool changed;
  // A host that answers the query with nonzero fills the control alone: OwnFill is skipped, and
  // with it the selection of the stored value. What the host did is not known here, so the list
  // counts as changed.
  if (HasHostEvents(record) && SendListEvent(list.window(), record, state, UIEV_QUERYFILL)) {
    SendListEvent(list.window(), record, state, UIEV_FILL);
    changed = true;
  } else {
    changed = OwnFill(page, list, record, state);
  }
  if (!IsBitmapType(record)) FitHorizontalExtent(list);
  list.Send(WM_SETREDRAW, TRUE);
  if (!changed) return;
  InvalidateRect(list.window(), nullptr, TRUE);
  if (record->iType == kBitmapListType) ScrollSelectionIntoView(list);
}

LONG_PTR SelectionToValue(HWND control, const UIControlRecord* record, UISheetState* state,
                          LONG_PTR code, LONG_PTR result) {
  // LBN_SELCHANGE and CBN_SELCHANGE have the same value, so one test serves both kinds of control.
  // Without a selection, or when the store reports no success, the caller's result is returned.
  if (code != LBN_SELCHANGE) return result;
  ListControl list(control, record);
  int selection = list.Selection();
  if (selection < 0) return result;
  return StoreRecordValue(state, record, static_cast<LONG>(list.EntryOf(selection))) ? 1 : result;
}

// Anything outside 1 to 0xFFFE becomes 0. A base id of 0xFFF0 plus entry 20 gives 0x10004 and so
// 0, not a wrapped id.
LONG_PTR ValidHelpId(LONG_PTR id) { return id >= 1 && id <= kLargestStringId ? id : 0; }

}  // namespace

LONG_PTR ListInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first) {
  if (!first) Fill(page, record, state);
  return 0;
}

LONG_PTR ListRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  Fill(page, record, state);
  return 0;
}

LONG_PTR ListCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                     LONG_PTR controlId, LONG_PTR code, LONG_PTR) {
  if (controlId != record->iCtrlId) return 0;
  HWND control = GetDlgItem(page, static_cast<int>(controlId));
  // With host events the value is not stored here. The host receives every notification code of
  // the control, not just selection changes, and its nonzero answer marks the sheet as changed.
  if (!HasHostEvents(record)) return SelectionToValue(control, record, state, code, 0);
  LONG_PTR result = SendListEvent(control, record, state, UIEV_CHANGED, code,
                                  const_cast<LONG_PTR*>(&record->iCtrlId));
  if (result) state->flags |= kSheetChanged;
  return result;
}

LONG_PTR ListApply(HWND page, const UIControlRecord* record, UISheetState* state) {
  // The host's answer is dropped; the result is 1 either way.
  SendListEvent(GetDlgItem(page, static_cast<int>(record->iCtrlId)), record, state, UIEV_APPLY);
  return 1;
}

LONG_PTR ListResetToDefault(HWND page, const UIControlRecord* record, UISheetState* state,
                            LONG_PTR phase, const CompleteDevmode*) {
  ListControl list(GetDlgItem(page, static_cast<int>(record->iCtrlId)), record);
  // Phase 1 just asks the host and returns 0 if it answered nonzero. Other phases show the value
  // as it now stands. A value without an item clears the selection here and nothing is stored,
  // unlike in SelectStoredValue.
  if (phase == 1) {
    if (!HasHostEvents(record)) return 1;
    return SendListEvent(list.window(), record, state, UIEV_DEFAULT) ? 0 : 1;
  }
  LONG_PTR stored = record->iValueOffset == kNoValue ? kNoValue : ReadRecordValue(state, record);
  list.Select(stored >= 0 ? list.Find(stored) : -1);
  return 0;
}

LONG_PTR ListDestroy(HWND page, const UIControlRecord* record, UISheetState* state) {
  HWND control = GetDlgItem(page, static_cast<int>(record->iCtrlId));
  if (IsBitmapType(record)) {
    // The handles live in the structure, so they are deleted before it is freed. The property goes
    // before the host hears UIEV_DESTROY, so no later lookup can reach freed memory.
    if (ListBitmapInfo* info = BitmapInfoOf(control)) {
      if (info->bitmap) DeleteObject(info->bitmap);
      if (info->backgroundBrush) DeleteObject(info->backgroundBrush);
      LocalFree(info);
    }
    RemovePropW(control, kListBitmapProperty);
  }
  if (!HasHostEvents(record)) return 0;
  SendListEvent(control, record, state, UIEV_DESTROY);
  return 1;
}

LONG_PTR ListMeasureItem(HWND page, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR controlId, MEASUREITEMSTRUCT* measure) {
  // Without host events there is nothing to answer: bitmap types get their heights from
  // SetUpBitmapInfo by message.
  if (!HasHostEvents(record)) return 0;
  return SendHostEventNoValues(GetDlgItem(page, static_cast<int>(controlId)), state, controlId, 0,
                               record->iEventId, UIEV_MEASUREITEM, record, measure);
}

LONG_PTR ListDrawItem(HWND page, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR controlId, DRAWITEMSTRUCT* draw) {
  if (HasHostEvents(record)) {
    // The host may draw the item itself; an answer of 0 passes it to the built-in painter.
    LONG_PTR drawn = SendHostEventNoValues(GetDlgItem(page, static_cast<int>(controlId)), state,
                                           controlId, 0, record->iEventId, UIEV_DRAWITEM, record,
                                           draw);
    if (drawn) return drawn;
  }
  return PaintListEntry(page, record, state, draw);
}

LONG_PTR ListCtlColor(HWND page, const UIControlRecord* record, UISheetState*, HDC, UINT message) {
  ListBitmapInfo* info = BitmapInfoOf(GetDlgItem(page, static_cast<int>(record->iCtrlId)));
  if (!info) return 0;
  bool face = false;
  if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX)
    face = info->backgroundKind == 16;
  else if (message == WM_CTLCOLORSTATIC)
    face = info->backgroundKind == 16 ||
           (info->backgroundKind == 32 && record->iType == kBitmapComboType &&
            uiCoreProcess.unicodeShell);
  COLORREF colour = GetSysColor(face ? COLOR_BTNFACE : COLOR_WINDOW);
  LOGBRUSH brush{};
  // The system paints with the returned brush after this call, so the brush is kept in the
  // structure and reused. It is replaced only when its colour differs from the one wanted, which
  // also picks up a change of the system colours.
  if (!info->backgroundBrush || !GetObjectW(info->backgroundBrush, sizeof brush, &brush) ||
      brush.lbColor != colour) {
    if (info->backgroundBrush) DeleteObject(info->backgroundBrush);
    info->backgroundBrush = CreateSolidBrush(colour);
  }
  return reinterpret_cast<LONG_PTR>(info->backgroundBrush);
}

LONG_PTR ListGetHelpText(HWND page, const UIControlRecord* record, UISheetState*,
                         LONG_PTR controlId, POINT* point) {
  HWND control = GetDlgItem(page, static_cast<int>(controlId));
  // No help text is given while the combo box's list is open.
  if (IsCombo(record) && SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0)) return 0;
  if (record->iType == kBitmapListType && point) {
    ListBitmapInfo* info = BitmapInfoOf(control);
    if (info && info->perItemHelp) {
      POINT client = *point;
      ScreenToClient(control, &client);
      // The message wants client coordinates. It returns the nearest item in the low word and a
      // nonzero high word when the point is outside the client area, in which case the control's
      // general help id is used.
      LRESULT hit = SendMessageW(control, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
      if (HIWORD(hit) == 0) {
        ListControl list(control, record);
        // Counts by entry number, not by position, so items hidden by a condition do not shift the
        // help: base id 500 and entry 3 give 503.
        return ValidHelpId(record->iHelpStringId + list.EntryOf(LOWORD(hit)));
      }
    }
  }
  return ValidHelpId(record->iHelpStringId);
}

LONG_PTR ListToControl(HWND control, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR result) {
  // Runs OwnFill directly, so the host is not asked whether it fills the control, and redrawing is
  // not suspended.
  HWND page = GetParent(control);
  ListControl list(GetDlgItem(page, static_cast<int>(record->iCtrlId)), record);
  OwnFill(page, list, record, state);
  return result;
}

LONG_PTR ListFromControl(HWND control, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR value, void*, LONG_PTR result) {
  // The value parameter carries the notification code here.
  return SelectionToValue(control, record, state, value, result);
}
