// Text edits and file names kept as wide strings in the working copy, the file name's browse
// through the common file dialogs, the paper size range fields and the file dialogs' hook.
#include "uiengine/controls/control-text-internal.h"

#include <commdlg.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "uiengine/controls/control-number-private.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/core/look-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/core/text-lookup-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// Moves wide strings between edit controls and the sheet's working values, and shows paper size
// limits in pairs of number fields. Text goes out through Fill and WriteText and comes back
// through TextCommand, TextFromControl and ReadText to StoreText, which writes the value and marks
// the sheet if it differs. kSheetUpdating is raised while the code sets an edit's text, so that
// the text is not read back as typing. File names add a browse button under the next control id.
// The size ranges just display the host's limits, and FileDialogHookProc works from a property on
// its own dialog.
constexpr LONG_PTR kNoValue = -1;
constexpr LONG_PTR kFileNameType = 10;
constexpr LONG_PTR kWidthRangeType = 32;
// A file name shown while its control is hidden or disabled keeps a full path's room.
constexpr WPARAM kHiddenFileNameLimit = 259;
constexpr size_t kFileBufferChars = 256;
constexpr DWORD kBrowseFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_SHOWHELP |
                               OFN_PATHMUSTEXIST;
// Entry 0 is the length limit read by TextCapacity; Browse takes the dialog text, the extensions
// and the filter from entries 1 to 3.
constexpr int kBrowseEntryCount = 4;

// An offset of 1 reaches the second control of a pair: the browse button or the maximum field.
HWND ControlOf(HWND page, const UIControlRecord* record, LONG_PTR offset = 0) {
  return GetDlgItem(page, static_cast<int>(record->iCtrlId + offset));
}

const UIListEntry* EntriesOf(const UIControlRecord* record) {
  return static_cast<const UIListEntry*>(record->pEntries);
}

bool HasHostEvents(const UIControlRecord* record) { return record->iEventId > 0; }

LONG_PTR SendControlEvent(HWND control, const UIControlRecord* record, UISheetState* state,
                          LONG_PTR code, LONG_PTR value = 0, void* extra = nullptr) {
  if (!HasHostEvents(record)) return 0;
  return SendHostEvent(control, state, record->iCtrlId, value, record->iEventId, code, record,
                       extra);
}

// The characters the value holds, its terminator included: iLength x 2, cut by the limit string
// of the first entry. A record without a value, or with room for less than one character,
// stores nothing (0).
size_t TextCapacity(UISheetState* state, const UIControlRecord* record) {
  if (record->iValueOffset == kNoValue || record->iLength <= 0) return 0;
  size_t capacity = static_cast<size_t>(record->iLength) * 2;
  if (const UIListEntry* entries = EntriesOf(record); entries && record->nEntries > 0) {
    LPCWSTR limit =
        LoadSheetString(state, state->driverModule, static_cast<ULONG_PTR>(entries[0].stringId), 0);
    if (limit) {
      // An iLength of 32 gives 64 characters; a limit of "20" gives 21 with the terminator, and
      // the smaller number counts. A limit of "0" leaves 1, which has no room beside the
      // terminator and so ends as 0.
      auto limited = static_cast<size_t>(static_cast<ULONG>(ParseNumber(&limit, u';'))) + 1;
      if (limited < capacity) capacity = limited;
    }
  }
  return capacity < 2 ? 0 : capacity;
}

// The value's characters in a block, read up to the capacity, terminated or not.
std::u16string StoredText(UISheetState* state, CompleteDevmode* block,
                          const UIControlRecord* record, size_t capacity) {
  auto* text = reinterpret_cast<const WCHAR*>(
      ValueBytes(state, block, record->iValueOffset, capacity * sizeof(WCHAR)));
  std::u16string stored;
  // Stops one short of the capacity, so an unterminated value yields at most capacity - 1
  // characters. With capacity 0 nothing is read, whatever ValueBytes answered.
  for (size_t i = 0; text && i + 1 < capacity && text[i]; ++i) stored.push_back(text[i]);
  return stored;
}

// Zero-fills the value's capacity and copies the text in, cut to the capacity - 1 characters;
// true when the stored text changed (the sheet is then marked changed).
bool StoreText(UISheetState* state, const UIControlRecord* record, size_t capacity,
               std::u16string text) {
  if (capacity == 0) return false;
  // Cut before comparing: otherwise an overlong text would differ from its own shortened copy each
  // time and mark the sheet changed again.
  if (text.size() > capacity - 1) text.resize(capacity - 1);
  if (StoredText(state, WorkingValues(state), record, capacity) == text) return false;
  auto* value = reinterpret_cast<WCHAR*>(
      ValueBytes(state, WorkingValues(state), record->iValueOffset, capacity * sizeof(WCHAR)));
  if (!value) return false;
  // The zeros wipe the rest of a longer old text and supply the terminator, since the new text
  // takes at most capacity - 1 characters.
  memset(value, 0, capacity * sizeof(WCHAR));
  memcpy(value, text.data(), text.size() * sizeof(WCHAR));
  state->flags |= kSheetChanged;
  return true;
}

std::u16string WindowText(HWND window, size_t most) {
  // The extra character is for the terminator GetWindowTextW writes. With `most` 0 the result is
  // the empty string.
  std::u16string text(most + 1, u'\0');
  int length = GetWindowTextW(window, text.data(), static_cast<int>(most + 1));
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text;
}

void SelectFromFirstBackslash(HWND edit, const std::u16string& text) {
  // In "C:\Docs" the backslash is at 2, so "\Docs" becomes selected. Text without a backslash
  // keeps its selection.
  size_t backslash = text.find(u'\\');
  if (backslash != std::u16string::npos)
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(backslash), -1);
}

// Writes the stored string into the edit while the sheet says it is updating.
void WriteText(HWND page, const UIControlRecord* record, UISheetState* state) {
  HWND edit = ControlOf(page, record);
  size_t capacity = TextCapacity(state, record);
  // SetWindowTextW can make the edit send EN_UPDATE before it returns; ReadText ignores the
  // notification while this flag is up.
  state->flags |= kSheetUpdating;
  if (capacity >= 2) SendMessageW(edit, EM_LIMITTEXT, capacity - 1, 0);
  std::u16string stored = StoredText(state, WorkingValues(state), record, capacity);
  // Setting the same text again would put the caret back to the start while the user is typing.
  if (WindowText(edit, kLongestText) != stored) {
    SetWindowTextW(edit, stored.c_str());
    if (record->iType != kFileNameType) SelectFromFirstBackslash(edit, stored);
  }
  state->flags &= ~kSheetUpdating;
}

// The edit's text into the value, for EN_UPDATE of an edit the user modified.
LONG_PTR ReadText(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR code,
                  LONG_PTR result) {
  if (code != EN_UPDATE || (state->flags & kSheetUpdating)) return result;
  HWND edit = ControlOf(page, record);
  // Typing raises the modify flag and WM_SETTEXT clears it, so this too keeps out text that the
  // code has set. The flag is lowered below, and further input raises it again.
  if (!SendMessageW(edit, EM_GETMODIFY, 0, 0)) return result;
  size_t capacity = TextCapacity(state, record);
  std::u16string text = WindowText(edit, capacity ? capacity - 1 : 0);
  SendMessageW(edit, EM_SETMODIFY, FALSE, 0);
  // `result` is the caller's answer for the case that nothing changed; an edit whose record has no
  // capacity ends there as well.
  return StoreText(state, record, capacity, text) ? 1 : result;
}

// The host fills the edit if it answers UIEV_QUERYFILL with nonzero. Otherwise, and for records
// without events, the stored text is written.
void Fill(HWND page, const UIControlRecord* record, UISheetState* state) {
  HWND edit = ControlOf(page, record);
  if (HasHostEvents(record) && SendControlEvent(edit, record, state, UIEV_QUERYFILL))
    SendControlEvent(edit, record, state, UIEV_FILL);
  else
    WriteText(page, record, state);
}

// ---- File names ----

void ShowFileName(HWND page, const UIControlRecord* record, UISheetState* state, bool show) {
  HWND edit = ControlOf(page, record);
  // The style bit is the edit's own state. IsWindowVisible would also say no while the page around
  // it is hidden.
  bool visible = (GetWindowLongW(edit, GWL_STYLE) & WS_VISIBLE) != 0;
  if (visible == show) return;
  if (!show) SendMessageW(edit, EM_LIMITTEXT, kHiddenFileNameLimit, 0);
  ShowControlWindow(state, edit, show);
  // The browse button is not checked by itself: it follows the edit, so the two must not be shown
  // or hidden separately.
  ShowControlWindow(state, ControlOf(page, record, 1), show);
}

void EnableFileName(HWND page, const UIControlRecord* record, bool enable) {
  HWND edit = ControlOf(page, record);
  if ((IsWindowEnabled(edit) != FALSE) == enable) return;
  if (!enable) SendMessageW(edit, EM_LIMITTEXT, kHiddenFileNameLimit, 0);
  EnableWindow(edit, enable);
  EnableWindow(ControlOf(page, record, 1), enable);
}

// Conditions with their events on every refresh.
void RefreshFileName(HWND page, const UIControlRecord* record, UISheetState* state) {
  HWND edit = ControlOf(page, record);
  // A condition number of 0 means that there is no condition, and the control is shown.
  bool hide = record->iHideCond != 0 && EvaluateCondition(record->iHideCond, state);
  SendControlEvent(edit, record, state, hide ? UIEV_HIDDEN : UIEV_SHOWN);
  ShowFileName(page, record, state, !hide);
  // A lock comes before the disable condition, which is not evaluated then; both controls are
  // disabled whatever their present state.
  if (IsControlLocked(state, record->iCtrlId)) {
    SendControlEvent(edit, record, state, UIEV_DISABLED);
    EnableWindow(edit, FALSE);
    EnableWindow(ControlOf(page, record, 1), FALSE);
  } else {
    bool disable = record->iDisableCond != 0 && EvaluateCondition(record->iDisableCond, state);
    SendControlEvent(edit, record, state, disable ? UIEV_DISABLED : UIEV_ENABLED);
    EnableFileName(page, record, !disable);
  }
  // Filling is not tied to the state set above, so a hidden or disabled edit is up to date when it
  // comes back.
  Fill(page, record, state);
  state->flags &= ~kSheetUpdating;
}

// Replaces every occurrence of the text's last character by a zero: the separated lists of the
// common dialogs.
std::u16string SeparatedList(LPCWSTR text) {
  std::u16string list = text ? text : u"";
  if (list.empty()) return list;
  // The list brings its own separator: "Text|*.txt|" becomes "Text", a zero, "*.txt" and a zero.
  // The string has to end with it, because "txt" would lose both its t's and read as empty.
  WCHAR separator = list.back();
  for (WCHAR& c : list)
    if (c == separator) c = 0;
  return list;
}

std::u16string EntryText(UISheetState* state, const UIListEntry& entry) {
  LPCWSTR text = LoadUIString(state, state->driverModule, state->languageModule,
                              static_cast<ULONG_PTR>(entry.stringId), kMessageTextSlot);
  return text ? text : u"";
}

// The file dialog of entries 2-4; the chosen path goes into the edit and the value.
LONG_PTR Browse(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR result) {
  const UIListEntry* entries = EntriesOf(record);
  if (!entries || record->nEntries < kBrowseEntryCount) return result;
  HWND edit = ControlOf(page, record);
  std::u16string dialogText = EntryText(state, entries[1]);
  std::u16string extension = SeparatedList(EntryText(state, entries[2]).c_str());
  std::u16string filter = SeparatedList(EntryText(state, entries[3]).c_str());
  // The dialog's filter list ends in two zeros: one from the last separator and this one.
  filter.push_back(0);

  WCHAR file[kFileBufferChars] = {};
  std::u16string initial = WindowText(edit, kFileBufferChars - 1);
  if (initial.empty() && uiCoreProcess.own3DLook) {
    // An empty edit can start the dialog with a pattern made from the first extension, as c_str()
    // ends at the first zero of the list: "PRN|TXT|" gives "*.prn".
    initial = u"*." + std::u16string(extension.c_str());
    initial.resize(initial.size() < kFileBufferChars - 1 ? initial.size() : kFileBufferChars - 1);
    for (WCHAR& c : initial)
      if (c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c - u'A' + u'a');
  }
  // At most 255 characters go into 256 zeros, so the buffer stays terminated.
  memcpy(file, initial.data(), initial.size() * sizeof(WCHAR));

  // "kind,help context,title"
  LPCWSTR cursor = dialogText.c_str();
  // "1,1200,Save a copy" gives kind 1, help context 1200 and the title "Save a copy". The title is
  // cut at the second comma and may contain further ones; without a second comma it is empty.
  LONG kind = ParseNumber(&cursor, u',');
  LONG helpContext = ParseNumber(&cursor, u',');
  size_t firstComma = dialogText.find(u',');
  size_t secondComma = firstComma == std::u16string::npos ? firstComma
                                                          : dialogText.find(u',', firstComma + 1);
  std::u16string title = secondComma == std::u16string::npos ? std::u16string()
                                                             : dialogText.substr(secondComma + 1);

  size_t capacity = TextCapacity(state, record);
  OPENFILENAMEW dialog{};
  // This is the structure's size without pvReserved, dwReserved and FlagsEx, so the dialog does
  // not look at those members.
  dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
  // A dialog's owner has to be a top-level window, so a page that is a child window gives its
  // parent.
  dialog.hwndOwner = (GetWindowLongW(page, GWL_STYLE) & WS_CHILD) ? GetParent(page) : page;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  // Both numbers include the terminator. Taking the smaller one means that a chosen path fits the
  // buffer and the value uncut.
  dialog.nMaxFile = static_cast<DWORD>(capacity < kFileBufferChars ? capacity : kFileBufferChars);
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = extension.c_str();
  dialog.Flags = kBrowseFlags;

  // The dialog is modal, and its Help button reports to the owner while this call is still
  // running, so the context waits in the state. It is cleared before the outcome is examined, so
  // cancelling clears it too.
  state->fileDialogHelpContext = helpContext;
  BOOL chosen;
  {
    LookScope look;
    // Kind 1 saves; any other number opens.
    chosen = kind == 1 ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  }
  state->fileDialogHelpContext = 0;
  // Cancelling and a failing dialog both end here, with the edit and the value as they were.
  if (!chosen) return result;
  file[kFileBufferChars - 1] = 0;
  std::u16string path = file;
  state->flags |= kSheetUpdating;
  SetWindowTextW(edit, file);
  SelectFromFirstBackslash(edit, path);
  state->flags &= ~kSheetUpdating;
  // Setting the text clears the edit's modify flag: the path is stored here.
  return StoreText(state, record, capacity, path) ? 1 : result;
}

// ---- Paper size ranges ----

// The fields and their labels: the minimum field, the windows before and after it, the maximum
// field and the window after it.
struct RangeWindows {
  HWND minimum;
  HWND maximum;
  HWND neighbours[3];
};

// The neighbours are found by window order, which in a dialog is the order of its template. Moving
// a control there changes which windows are shown, hidden and enabled along with the fields. A
// missing field leaves nulls, which the users of this structure test for.
RangeWindows RangeWindowsOf(HWND page, const UIControlRecord* record) {
  HWND minimum = ControlOf(page, record);
  HWND maximum = ControlOf(page, record, 1);
  return {minimum,
          maximum,
          {minimum ? GetWindow(minimum, GW_HWNDPREV) : nullptr,
           minimum ? GetWindow(minimum, GW_HWNDNEXT) : nullptr,
           maximum ? GetWindow(maximum, GW_HWNDNEXT) : nullptr}};
}

void EnableRange(const RangeWindows& windows, bool enable) {
  for (HWND window : {windows.minimum, windows.maximum, windows.neighbours[0],
                      windows.neighbours[1], windows.neighbours[2]})
    if (window) EnableWindow(window, enable);
}

// A limit in the model's unit as hundredths of an inch or tenths of a millimetre.
// One conversion, as the paper width and height fields show their range.
UINT ShownLimit(LONG value, LONG unit, bool inches) {
  return static_cast<UINT>(PaperToDisplay(value, unit, inches));
}

void ShowLimit(HWND page, LONG_PTR id, UINT shown) {
  BOOL read = FALSE;
  // An empty or non-numeric field reads as 0 with `read` FALSE; without that test a limit of 0
  // would seem to be shown already.
  UINT current = GetDlgItemInt(page, static_cast<int>(id), &read, FALSE);
  if (!read || current != shown) SetDlgItemInt(page, static_cast<int>(id), shown, FALSE);
}

// Writes the limits first and then sees to visibility and enabling. The minimum field stands for
// the whole group: its state is compared, and the other windows follow it. The limits and the unit
// are asked for anew on each call, and nothing is written to the working values here.
void RefreshSizeRange(HWND page, const UIControlRecord* record, UISheetState* state) {
  CompleteDevmode* values = WorkingValues(state);
  bool width = record->iType == kWidthRangeType;
  LONG minimum = width ? HostGetMinCustomPaperWidth(state, values)
                       : HostGetMinCustomPaperHeight(state, values);
  LONG maximum = width ? HostGetMaxCustomPaperWidth(state, values)
                       : HostGetMaxCustomPaperHeight(state, values);
  LONG unit = PaperUnitOf(state);
  bool inches = HostGetPaperUnits(state, values) != 0;
  ShowLimit(page, record->iCtrlId, ShownLimit(minimum, unit, inches));
  ShowLimit(page, record->iCtrlId + 1, ShownLimit(maximum, unit, inches));

  RangeWindows windows = RangeWindowsOf(page, record);
  if (!windows.minimum) return;
  bool hide = record->iHideCond != 0 && EvaluateCondition(record->iHideCond, state);
  bool visible = (GetWindowLongW(windows.minimum, GWL_STYLE) & WS_VISIBLE) != 0;
  // Equal means out of step: the field is to be hidden but is visible, or is to be shown but is
  // not.
  if (hide == visible) {
    ShowControlWindow(state, windows.minimum, !hide);
    if (windows.maximum) ShowControlWindow(state, windows.maximum, !hide);
    for (HWND neighbour : windows.neighbours)
      if (neighbour) ShowWindow(neighbour, hide ? SW_HIDE : SW_SHOWNORMAL);
  }
  // As with file names, the lock wins and the disable condition is not evaluated.
  if (IsControlLocked(state, record->iCtrlId)) {
    EnableRange(windows, false);
    return;
  }
  bool enable = !(record->iDisableCond != 0 && EvaluateCondition(record->iDisableCond, state));
  // Without a disable condition the group is enabled. The windows are touched just when the
  // minimum field's state differs.
  if ((IsWindowEnabled(windows.minimum) != FALSE) != enable) EnableRange(windows, enable);
}

}  // namespace

// ---- Text edit and file name ----

LONG_PTR TextInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first) {
  // The first pass has nothing to prepare; the later one applies the conditions and fills the
  // edit.
  if (first) return 0;
  ApplyControlConditions(page, record, state);
  Fill(page, record, state);
  return 0;
}

LONG_PTR TextRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  return TextInit(page, record, state, 0);
}

// The control id travels in `extra`, so that TextFromControl can tell the edit from the browse
// button. A record with host events sends the code and the id to the host instead; nothing is
// stored here then, and a nonzero answer marks the sheet changed.
LONG_PTR TextCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                     LONG_PTR controlId, LONG_PTR code, LONG_PTR) {
  HWND control = GetDlgItem(page, static_cast<int>(controlId));
  void* extra = reinterpret_cast<void*>(controlId);
  if (!HasHostEvents(record)) return TextFromControl(control, record, state, code, extra, 0);
  LONG_PTR result = SendControlEvent(control, record, state, UIEV_CHANGED, code, extra);
  if (result) state->flags |= kSheetChanged;
  return result;
}

// Phase 1 answers without doing anything. In other phases the default text comes from `source`, or
// from the host's defaults if that is null, and StoreText cuts it and marks the sheet if it
// differs. The edit is not touched here and shows the default after the next fill.
LONG_PTR TextResetToDefault(HWND, const UIControlRecord* record, UISheetState* state,
                            LONG_PTR phase, const CompleteDevmode* source) {
  if (phase == 1) return 1;
  if (record->iValueOffset == kNoValue || !record->fHasValue) return 0;
  auto* defaults = const_cast<CompleteDevmode*>(source);
  if (!defaults) defaults = HostGetSheetDefaultSettings(state);
  size_t capacity = TextCapacity(state, record);
  return StoreText(state, record, capacity, StoredText(state, defaults, record, capacity)) ? 1 : 0;
}

// The strings are compared up to their terminators, so characters left behind them do not count. A
// record without a value compares two empty strings; it is changed just when its dependents are.
LONG_PTR TextIsChanged(const UIControlRecord* record, UISheetState* state) {
  if (DependentsChanged(record, state)) return 1;
  size_t capacity = TextCapacity(state, record);
  return StoredText(state, ReferenceValues(state), record, capacity) !=
         StoredText(state, WorkingValues(state), record, capacity);
}

// `control` must be a direct child of the page: the page is taken as its parent, and WriteText
// then finds the edit by the record's id.
LONG_PTR TextToControl(HWND control, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR result) {
  WriteText(GetParent(control), record, state);
  return result;
}

// `value` is the notification code and `extra` the id of the control that sent it. `result` goes
// back untouched when nothing was stored, so an earlier answer survives.
LONG_PTR TextFromControl(HWND control, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR value, void* extra, LONG_PTR result) {
  HWND page = GetParent(control);
  // For a file name with iCtrlId 1040, a click on 1041 opens the dialog; its other notifications
  // are dropped and do not reach ReadText.
  if (record->iType == kFileNameType && reinterpret_cast<LONG_PTR>(extra) == record->iCtrlId + 1) {
    if (value != BN_CLICKED || (state->flags & kSheetUpdating)) return result;
    return Browse(page, record, state, result);
  }
  return ReadText(page, record, state, value, result);
}

LONG_PTR FileNameInit(HWND page, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR first) {
  if (!first) RefreshFileName(page, record, state);
  return 0;
}

LONG_PTR FileNameRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  RefreshFileName(page, record, state);
  return 0;
}

// Disables both controls without telling the host or asking a condition. The next refresh enables
// them again unless a lock or the disable condition holds.
LONG_PTR FileNameDisable(HWND page, const UIControlRecord* record, UISheetState*) {
  EnableWindow(ControlOf(page, record), FALSE);
  EnableWindow(ControlOf(page, record, 1), FALSE);
  return 1;
}

// The template must number the pair in sequence, because ControlOf reaches the second control as
// iCtrlId + 1.
LONG_PTR OwnsControlPair(const UIControlRecord* record, LONG_PTR controlId) {
  return controlId == record->iCtrlId || controlId == record->iCtrlId + 1;
}

// ---- Paper size ranges ----

LONG_PTR SizeRangeInit(HWND page, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR first) {
  if (!first) RefreshSizeRange(page, record, state);
  return 0;
}

LONG_PTR SizeRangeRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  RefreshSizeRange(page, record, state);
  return 0;
}

// Takes the neighbouring windows along, so the labels are disabled with their fields.
LONG_PTR SizeRangeDisable(HWND page, const UIControlRecord* record, UISheetState*) {
  EnableRange(RangeWindowsOf(page, record), false);
  return 1;
}

// ---- The file dialogs' hook ----

UINT_PTR CALLBACK FileDialogHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // lParam is the dialog's OPENFILENAMEW. The pointer is kept, not a copy, so the change made
      // under WM_COMMAND lands in the caller's structure.
      SetPropW(dialog, kFileDialogProperty, reinterpret_cast<HANDLE>(lParam));
      return 1;
    case WM_DESTROY:
      // A window's properties have to be removed before the window is gone.
      RemovePropW(dialog, kFileDialogProperty);
      return 0;
    case WM_COMMAND: {
      // Answering 0 lets the dialog handle the message itself as well.
      if (LOWORD(wParam) != kFileTypeComboId || HIWORD(wParam) != CBN_SELCHANGE) return 0;
      auto* file = static_cast<OPENFILENAMEW*>(GetPropW(dialog, kFileDialogProperty));
      if (!file || !file->lpstrDefExt || !file->lpstrFilter) return 0;
      HWND combo = reinterpret_cast<HWND>(lParam);
      if (!combo) combo = GetDlgItem(dialog, kFileTypeComboId);
      LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
      // CB_GETCURSEL answers -1 when nothing is selected.
      if (selected < 0) return 0;
      // The pattern of pair `selected`: every second string of the double-zero list.
      LPCWSTR at = file->lpstrFilter;
      // Labels and patterns alternate, so for `selected` 1 three strings are skipped: the first
      // label, its pattern and the second label. The test on *at stops at the empty string that
      // ends the list, should the index lie beyond the pairs.
      for (LRESULT skip = 2 * selected + 1; skip > 0 && *at; --skip) at += lstrlenW(at) + 1;
      if (!*at) return 0;
      // "*.txt" passes, "*.*" and "readme" do not. The tests run from left to right and stop at
      // the first mismatch, so no character behind the terminator is read.
      bool extension = at[0] == u'*' && at[1] == u'.' && !(at[2] == u'*' && at[3] == 0);
      // The extension points into the filter, "txt" inside "*.txt", so the filter must stay alive
      // as long as the structure is in use.
      file->lpstrDefExt = extension ? at + 2 : nullptr;
      return 0;
    }
    default:
      return 0;
  }
}
