// The tab type (36): one setting shown as a row of tabs, on the UI core's own tab control or on a
// subclassed system tab control, each tab present while its condition holds and able to name an
// embedded control group that shows while it is selected.
#include "uiengine/controls/control-tab-private.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "uiengine/classes/class-tab-internal.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/core/text-lookup-internal.h"
#include "uiengine/sheet/page-groups-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/sheet/theme-api-internal.h"

namespace {

// Keeps one numeric setting in step with a row of tabs: a tab's data is the value it stands for,
// which is its entry's zero-based place after the first entry. TabInit prepares the control in one
// pass and fills it in another, and TabRefresh evaluates the conditions again and refills. A click
// travels through TabCommand or TabNotify, depending on the kind of control, into Changed, which
// gives it to the host if the record has an event id and otherwise to Commit, which shows the
// tab's group and stores the value. TabDestroy undoes the subclassing done in SetUp.
constexpr WCHAR kOldTabProcProperty[] = u"KrelOLDTABPROC";
constexpr UINT kRepaintRegionsMessage = WM_USER + 1;
constexpr size_t kCaptionChars = 256;
// ShowTabGroup sizes its stack arrays with this; entries past the 64th take no part in switching
// groups.
constexpr size_t kMostTabEntries = 64;

const UIListEntry* EntriesOf(const UIControlRecord* record) {
  return static_cast<const UIListEntry*>(record->pEntries);
}
// Entry 0 holds the tab size, so a record with 5 entries has 4 tabs, numbered 0 to 3. A null list
// or a lone size entry gives 0, which keeps the loops from reading entries[k + 1].
LONG_PTR TabEntryCount(const UIControlRecord* record) {
  return record->pEntries && record->nEntries > 1 ? record->nEntries - 1 : 0;
}

// The UI core's own tab control, by its class name's suffix: templates name it with the prefix
// of the module they were made for.
bool IsOwnTabControl(HWND control) {
  WCHAR name[300] = {};
  int length = control ? GetClassNameW(control, name, 300) : 0;
  int suffix = lstrlenW(kTabControlClassSuffix);
  // The length test comes first so that name + length - suffix cannot point before the buffer.
  return length >= suffix && !lstrcmpiW(name + length - suffix, kTabControlClassSuffix);
}

// A tab entry's text: the group named by its prefix of one to three digits and a comma (-1 for
// none) and the caption after it, copied into `caption`.
LONG_PTR ReadTabEntry(UISheetState* state, const UIListEntry& entry, WCHAR* caption) {
  // Set before loading, so a string that cannot be loaded still leaves the caller an empty
  // caption.
  caption[0] = 0;
  LPCWSTR text = LoadUIString(state, state->driverModule, state->languageModule,
                              static_cast<ULONG_PTR>(entry.stringId), kHelpTextSlot);
  if (!text) return -1;
  // Counting as far as four digits tells a longer number from a prefix. "12,Paper" names group 11
  // and leaves the caption "Paper", while "1234,Paper" keeps its whole text and names no group.
  int digits = 0;
  while (digits < 4 && text[digits] >= u'0' && text[digits] <= u'9') ++digits;
  LONG_PTR group = -1;
  if (digits >= 1 && digits <= 3 && text[digits] == u',') {
    LONG_PTR number = 0;
    for (int i = 0; i < digits; ++i) number = number * 10 + (text[i] - u'0');
    // The text counts groups from 1, the code from 0. "0,Paper" loses its prefix but names no
    // group.
    if (number >= 1) group = number - 1;
    text += digits + 1;
  }
  // Cuts the caption at 255 characters and a terminator, so every caller's buffer needs room for
  // kCaptionChars.
  lstrcpynW(caption, text, static_cast<int>(kCaptionChars));
  return group;
}

LONG_PTR EntryGroup(UISheetState* state, const UIListEntry& entry) {
  WCHAR caption[kCaptionChars];
  return ReadTabEntry(state, entry, caption);
}

// The tabs as the two kinds of control answer them.
int TabCount(HWND control, bool own) {
  return static_cast<int>(
      SendMessageW(control, own ? UINT(TABM_GETCOUNT) : UINT(TCM_GETITEMCOUNT), 0, 0));
}
int CurrentTab(HWND control, bool own) {
  return static_cast<int>(
      SendMessageW(control, own ? UINT(TABM_GETCURSEL) : UINT(TCM_GETCURSEL), 0, 0));
}
void SelectTab(HWND control, bool own, int index) {
  SendMessageW(control, own ? UINT(TABM_SETCURSEL) : UINT(TCM_SETCURSEL),
               static_cast<WPARAM>(index), 0);
}
// A tab's data; `unreadable` when it cannot be read.
LONG_PTR TabData(HWND control, bool own, int index, LONG_PTR unreadable) {
  if (own) {
    // -1 is the failure answer here, so it cannot serve as a tab's data; the tabs Fill inserts
    // carry 0 and up.
    LRESULT data = SendMessageW(control, TABM_GETTABDATA, static_cast<WPARAM>(index), 0);
    return data == -1 ? unreadable : data;
  }
  TCITEMW item{};
  item.mask = TCIF_PARAM;
  if (!SendMessageW(control, TCM_GETITEMW, static_cast<WPARAM>(index),
                    reinterpret_cast<LPARAM>(&item)))
    return unreadable;
  return item.lParam;
}

// The groups of the tab entries: those of the entries whose value is `selected` wanted, the other
// named ones not, then applied.
void ShowTabGroup(HWND page, const UIControlRecord* record, UISheetState* state,
                  LONG_PTR selected) {
  // An entry without a group takes its place as -1. Entries whose condition fails are listed too,
  // so the group of a tab that has gone is among those not chosen.
  LONG_PTR named[kMostTabEntries];
  bool chosen[kMostTabEntries];
  size_t count = 0;
  const UIListEntry* entries = EntriesOf(record);
  for (LONG_PTR k = 0; k < TabEntryCount(record) && count < kMostTabEntries; ++k, ++count) {
    named[count] = EntryGroup(state, entries[k + 1]);
    chosen[count] = k == selected;
  }
  SelectGroups(page, state, named, chosen, count);
}

// Posting queues the request behind the paint in progress, so the page acts on it after the tab
// control has drawn. Without the stored procedure the control would fall back to DefWindowProcW
// and stop behaving as a tab control.
LRESULT CALLBACK SystemTabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto old = reinterpret_cast<WNDPROC>(GetPropW(window, kOldTabProcProperty));
  if (message == WM_PAINT) PostMessageW(GetParent(window), kRepaintRegionsMessage, 0, 0);
  return old ? CallWindowProcW(old, window, message, wParam, lParam)
             : DefWindowProcW(window, message, wParam, lParam);
}

void SetUp(HWND page, const UIControlRecord* record, UISheetState* state, HWND control, bool own) {
  const UIListEntry* entries = EntriesOf(record);
  if (own && entries && record->nEntries > 0) {
    LPCWSTR size =
        LoadSheetString(state, state->driverModule, static_cast<ULONG_PTR>(entries[0].stringId), 0);
    if (size && *size) {
      LPCWSTR cursor = size;
      // The text is "width,height" in dialog units, a quarter of the base width and an eighth of
      // the base height. With base units of 8 by 16, "40,12" makes tabs 80 pixels wide and 24
      // high.
      LONG width = ParseNumber(&cursor, u',');
      LONG height = ParseNumber(&cursor, u';');
      LONG units = GetDialogBaseUnits();
      SendMessageW(control, TABM_SETTABWIDTH, static_cast<WPARAM>(MulDiv(width, LOWORD(units), 4)),
                   0);
      SendMessageW(control, TABM_SETTABHEIGHT,
                   static_cast<WPARAM>(MulDiv(height, HIWORD(units), 8)), 0);
    }
  }
  // A control with the property is subclassed already. A second round would store SystemTabProc as
  // its own predecessor, and it would call itself without end.
  if (!own && !GetPropW(control, kOldTabProcProperty)) {
    LONG_PTR old = GetWindowLongPtrW(control, GWLP_WNDPROC);
    // The procedure is replaced after the property is stored, because SystemTabProc looks there
    // for the one to call.
    if (SetPropW(control, kOldTabProcProperty, reinterpret_cast<HANDLE>(old)))
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SystemTabProc));
  }
  // Activates the named groups whatever their entries' conditions say; ShowTabGroup later settles
  // which of them is selected.
  for (LONG_PTR k = 0; k < TabEntryCount(record); ++k) {
    LONG_PTR group = EntryGroup(state, entries[k + 1]);
    if (group >= 0) SetGroupActive(page, state, group, TRUE);
  }
  if (!(GetWindowLongW(page, GWL_STYLE) & WS_CHILD)) SetPageWindowTheme(control, u"", u"");
}

// Brings the tabs into line with the conditions, recognising a tab by its data and not by its
// position. The entries are walked in ascending order, so each insertion or deletion falls behind
// the tabs already dealt with, and a selection index found earlier stays right.
LONG_PTR Fill(HWND page, const UIControlRecord* record, UISheetState* state) {
  HWND control = GetDlgItem(page, static_cast<int>(record->iCtrlId));
  if (!control) return 0;
  bool own = IsOwnTabControl(control);
  LONG value = ReadRecordValue(state, record);
  const UIListEntry* entries = EntriesOf(record);
  bool hadTabs = TabCount(control, own) > 0;
  bool changedTabs = false;
  int handled = 0;
  int selection = -1;
  for (LONG_PTR k = 0; k < TabEntryCount(record); ++k) {
    const UIListEntry& entry = entries[k + 1];
    int count = TabCount(control, own);
    int found = -1;
    int insertAt = -1;
    for (int i = 0; i < count; ++i) {
      // An unreadable tab gives -1, which neither matches an entry nor exceeds one, so it is
      // passed over.
      LONG_PTR data = TabData(control, own, i, -1);
      if (data == k) {
        found = i;
        break;
      }
      // The first tab with a higher number marks the place: with tabs 0 and 3 present, entry 1
      // goes in at index 1.
      if (data > k && insertAt < 0) insertAt = i;
    }
    bool holds = EvaluateCondition(entry.condition, state);
    if (holds && found < 0) {
      WCHAR caption[kCaptionChars];
      ReadTabEntry(state, entry, caption);
      if (own) {
        LRESULT at = SendMessageW(control, TABM_INSERTTAB,
                                  static_cast<WPARAM>(insertAt < 0 ? count : insertAt),
                                  reinterpret_cast<LPARAM>(caption));
        if (at >= 0) {
          SendMessageW(control, TABM_SETTABDATA, static_cast<WPARAM>(at), k);
          found = static_cast<int>(at);
        }
      } else {
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = caption;
        item.lParam = k;
        // Tabs of earlier entries that no longer hold are deleted by now, so the count of those
        // that do is also the index. If entry 0 fails and entry 1 holds, entry 2 goes in at 1.
        LRESULT at = SendMessageW(control, TCM_INSERTITEMW, static_cast<WPARAM>(handled),
                                  reinterpret_cast<LPARAM>(&item));
        if (at >= 0) found = static_cast<int>(at);
        changedTabs = true;
      }
      ++handled;
      if (k == value) selection = found;
    } else if (holds) {
      ++handled;
      if (k == value) selection = found;
    } else if (found >= 0) {
      SendMessageW(control, own ? UINT(TABM_DELETETAB) : UINT(TCM_DELETEITEM),
                   static_cast<WPARAM>(found), 0);
      if (!own) changedTabs = true;
    }
  }
  if (!own && !hadTabs) InvalidateRect(control, nullptr, TRUE);
  int current = CurrentTab(control, own);
  LONG_PTR shown = value;
  if (current == -1 || current != selection) {
    // A value whose tab is missing falls back to the first tab, and that tab's data replaces it:
    // value 2 with tabs 0, 1 and 3 selects index 0 and stores 0.
    int chosen = selection >= 0 ? selection : 0;
    SelectTab(control, own, chosen);
    LONG_PTR data = TabData(control, own, chosen, 0) & 0xFFFF;
    StoreRecordValue(state, record, static_cast<LONG>(data));
    shown = data;
  }
  // The selected tab's groups show even when the selection stood already (a system tab control
  // selects its first tab by itself).
  ShowTabGroup(page, record, state, shown);
  if (changedTabs) ReshowGroupControls(page, state, false);
  return 1;
}

// Answers 1 just when the stored value changed. The group is switched before that comparison, so
// choosing the current value again still shows its group.
LONG_PTR Commit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR code) {
  HWND control = GetDlgItem(page, static_cast<int>(record->iCtrlId));
  if (!control) return 0;
  bool own = IsOwnTabControl(control);
  int current = CurrentTab(control, own);
  if (own && (code == TABN_SELCHANGING || current == -1)) return 0;
  // Notification codes are negative numbers carried in an unsigned field.
  if (!own && (static_cast<int>(code) != static_cast<int>(TCN_SELCHANGE) || current == -1)) {
    ReshowGroupControls(page, state, true);
    return 0;
  }
  LONG_PTR data = TabData(control, own, current, -1);
  // The failure mark must escape the mask: as 65535 it would pass for a value.
  if (own && data != -1) data &= 0xFFFF;
  if (data != -1) {
    ShowTabGroup(page, record, state, data);
    if (data != ReadRecordValue(state, record)) {
      StoreRecordValue(state, record, static_cast<LONG>(data));
      state->flags |= kSheetChanged;
      return 1;
    }
  }
  if (!own) ReshowGroupControls(page, state, true);
  return 0;
}

// With an event id nothing is stored here; the host's nonzero answer marks the sheet changed.
// Otherwise Commit stores the value and sets the mark itself.
LONG_PTR Changed(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR code) {
  if (record->iEventId) {
    LONG_PTR answer = SendHostEvent(page, state, record->iCtrlId, code, record->iEventId,
                                    UIEV_CHANGED, record, nullptr);
    if (answer) state->flags |= kSheetChanged;
    return answer;
  }
  return Commit(page, record, state, code);
}

}  // namespace

// A nonzero `first` is the preparing pass. It activates the groups, among which the filling pass
// then chooses.
LONG_PTR TabInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first) {
  if (!first) return TabRefresh(page, record, state);
  HWND control = GetDlgItem(page, static_cast<int>(record->iCtrlId));
  if (control) SetUp(page, record, state, control, IsOwnTabControl(control));
  return 1;
}

// A nonzero answer to UIEV_QUERYFILL hands the filling to the host. Fill is then left out, so
// neither the tabs nor the stored value change here.
LONG_PTR TabRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  ApplyControlConditions(page, record, state);
  if (record->iEventId && SendHostEvent(page, state, record->iCtrlId, 0, record->iEventId,
                                        UIEV_QUERYFILL, record, nullptr)) {
    SendHostEvent(page, state, record->iCtrlId, 0, record->iEventId, UIEV_FILL, record, nullptr);
    return 1;
  }
  return Fill(page, record, state);
}

LONG_PTR TabCommand(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR,
                    LONG_PTR code, LONG_PTR) {
  HWND control = GetDlgItem(page, static_cast<int>(record->iCtrlId));
  // TabNotify turns away the own control and this handler every other one, so a change cannot be
  // committed through both.
  if (!IsOwnTabControl(control)) return 0;
  return Changed(page, record, state, code);
}

LONG_PTR TabNotify(HWND page, const UIControlRecord* record, UISheetState* state, NMHDR* header) {
  if (!header || IsOwnTabControl(header->hwndFrom)) return 0;
  return Changed(page, record, state, static_cast<LONG_PTR>(static_cast<int>(header->code)));
}

LONG_PTR TabApply(HWND page, const UIControlRecord* record, UISheetState* state) {
  if (record->iEventId)
    SendHostEvent(page, state, record->iCtrlId, 0, record->iEventId, UIEV_APPLY, record, nullptr);
  return 1;
}

// Resetting is left to the host: without an event id, or outside phase 1, the answer is 0 and the
// stored value stays as it is.
LONG_PTR TabResetToDefault(HWND page, const UIControlRecord* record, UISheetState* state,
                           LONG_PTR phase, const CompleteDevmode*) {
  if (phase != 1 || !record->iEventId) return 0;
  SendHostEvent(page, state, record->iCtrlId, 0, record->iEventId, UIEV_DEFAULT, record, nullptr);
  return 1;
}

LONG_PTR TabDestroy(HWND page, const UIControlRecord* record, UISheetState* state) {
  HWND control = GetDlgItem(page, static_cast<int>(record->iCtrlId));
  if (control) {
    if (HANDLE old = GetPropW(control, kOldTabProcProperty)) {
      // The old procedure goes back before the property is removed; in the other order, a message
      // in between would find nothing to be passed on to.
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
      RemovePropW(control, kOldTabProcProperty);
    }
  }
  if (record->iEventId)
    SendHostEvent(page, state, record->iCtrlId, 0, record->iEventId, UIEV_DESTROY, record, nullptr);
  return 1;
}

// `window` must be the page, because Fill looks the control up in it by id.
LONG_PTR TabToControl(HWND window, const UIControlRecord* record, UISheetState* state, LONG_PTR) {
  return Fill(window, record, state);
}

// `value` carries the notification code, not a tab number; Commit asks the control which tab is
// selected.
LONG_PTR TabFromControl(HWND window, const UIControlRecord* record, UISheetState* state,
                        LONG_PTR value, void*, LONG_PTR) {
  return Commit(window, record, state, value);
}
