// The paper page's controls of the user-defined page lists and the chapter pages: the page-list
// box with its tray and medium boxes, page text and set and reset buttons, the main tray's
// medium, and the chapter box with its add, modify, delete and delete-all buttons; the messages
// their results show and the duplex lock that the user-defined pages' media impose.
//
// Every user error ends in one message and leaves the stored lists as they were; an internal
// inconsistency shows a diagnostic box and changes nothing.
#include <windows.h>

#include <cstring>

#include "settings/instance.h"
#include "settings/model/model-data.h"
#include "settings/model/page-lists-private.h"
#include "settings/model/sheet-items.h"

namespace {

constexpr LONG_PTR kSelectionChanged = 1;  // LBN_SELCHANGE and CBN_SELCHANGE
constexpr LONG_PTR kClicked = 0;
// Compared with iPaperMode, while the equal value of kBypassSource is compared with a paper
// source; the two are not interchangeable.
constexpr LONG kUserDefinedPages = 9;
constexpr LONG kBypassSource = 9;
constexpr LONG kJobTypeFilebay = 8;
// The list record must have exactly this many entries, because UserDefListUI uses the tray row as
// an index into them.
constexpr int kUserDefListEntries = 8;

// The controls beside the page-list box L and the chapter box.
constexpr int kResetButton = 1;
// These values are distances from the control id of the list box. A button handler subtracts its
// own distance to get the list's id and adds another to reach a neighbour: with a list at id 100,
// the set button is 115 and finds the page text box at 100 + 13 = 113.
constexpr int kResetAllButton = 2;
constexpr int kTrayBox = 6;
constexpr int kMediumBox = 9;
constexpr int kPageTextBox = 13;
constexpr int kSetButton = 15;
constexpr int kChapterTrayBox = 6;
constexpr int kChapterPageBox = 10;
constexpr int kChapterModeButtons = 13;  // the first of the four print-mode buttons

// Characters of the page-list edit field (the runtime part's `UserDefPageEditBox`).
constexpr int kPageTextChars = kPageListTextCapacity;

// ---- Diagnostics ----

void ShowInternalError(LPCWSTR text, LPCWSTR caption) {
  // There is no owner window, so MB_TASKMODAL is what disables the thread's other top-level
  // windows until the box is closed.
  MessageBoxW(nullptr, text, caption, MB_OK | MB_TASKMODAL);
}

constexpr char16_t kCaughtBug[] =
    u"You have caught a bug inside the driver...!\nReport it to Quenlor!";

// ---- The editing fields ----

LPWSTR PageText(RuntimeSettings* runtime) {
  return reinterpret_cast<LPWSTR>(&runtime->UserDefPageEditBox);
}

// The whole field is cleared first, and at most kPageTextChars - 1 characters are copied, so the
// text is terminated however long the source is. A null text empties the field.
void SetPageText(RuntimeSettings* runtime, LPCWSTR text) {
  LPWSTR field = PageText(runtime);
  memset(field, 0, kPageTextChars * sizeof(WCHAR));
  for (int i = 0; text && text[i] && i + 1 < kPageTextChars; ++i) field[i] = text[i];
}

HWND PageOf(const UIHostEvent* event) { return event->window ? GetParent(event->window) : nullptr; }

// Offset 0 gives the list box itself, which ClearAllUserDefTrays relies on. The result is null
// when the event has no window or the page lacks the control, so callers test it.
HWND Beside(const UIHostEvent* event, int listId, int offset) {
  HWND page = PageOf(event);
  return page ? GetDlgItem(page, listId + offset) : nullptr;
}

// A tray row's page list, null without the add-on's part or for a row without a list.
UdpList* RowList(const DriverInstance* instance, CompleteDevmode* settings, int row) {
  if (row < 0 || row >= kUdpTrayCount || UdpTrayTable[row].listIndex == kNoTableIndex)
    return nullptr;
  return GetUdpList(FindPageListPart(instance, settings),
                    static_cast<int>(UdpTrayTable[row].listIndex));
}

// The formatted list, empty for an empty list or none.
void FormatRowList(const UdpList* list, LPWSTR text) {
  text[0] = 0;
  if (list && CountUdpEntries(list) > 0) FormatPageList(list, text, kPageTextChars);
}

// A missing module or string gives an empty, terminated text, so callers append the result without
// testing it. At most chars - 1 characters are stored, and chars must be at least 1.
int LoadText(HMODULE module, UINT id, LPWSTR text, int chars) {
  text[0] = 0;
  int length = module ? LoadStringW(module, id, text, chars) : 0;
  if (length < 0) length = 0;
  text[length] = 0;
  return length;
}

void SelectComboText(HWND combo, LPCWSTR text) {
  if (!combo) return;
  // The combo boxes list the names without the list box's tab.
  WCHAR name[64] = {};
  int i = 0;
  for (; text[i] && text[i] != u'\t' && i < 63; ++i) name[i] = text[i];
  name[i] = 0;
  // The start index -1 makes the search cover the whole list. CB_SELECTSTRING compares beginnings
  // without regard to case, so the first line that starts with the name is selected; without a
  // match the selection stays.
  SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

// Selects the line whose item data is `value`: the lists leave out the choices a rule does not
// offer, so a line's index need not be its value.
void SelectComboItem(HWND combo, int value) {
  LRESULT lines = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT line = 0; line < lines; ++line) {
    LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(line), 0);
    // Only the low word of the item data carries the value, so the high word is masked off before
    // the comparison. CB_ERR is tested first, since its low word would otherwise read as 0xFFFF.
    if (data != CB_ERR && (data & 0xFFFF) == value) {
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(line), 0);
      return;
    }
  }
}

// The tray of a row into the editing fields and the boxes beside the page-list box `listId`.
void LoadUserDefTray(const UIHostEvent* event, const DriverInstance* instance,
                     CompleteDevmode* settings, int listId, int row) {
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  const UdpList* list = RowList(instance, settings, row);
  WCHAR text[kPageTextChars];
  FormatRowList(list, text);
  // The editing fields are set before any control, so they are right even when the page has none
  // of the boxes. PaperSource5 is the row that ApplyUserDefPages and ClearUserDefTray later act
  // on.
  runtime->PaperSource5 = row;
  runtime->MediaType5 = GetUdpListMedia(list);
  SetPageText(runtime, text);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so selecting the tray here does not run SelectUserDefTray
  // again.
  if (HWND trays = Beside(event, listId, kTrayBox)) SelectComboItem(trays, row);
  if (HWND box = Beside(event, listId, kPageTextBox)) SetWindowTextW(box, text);
  if (const UdpMediaRow* medium = FindUdpMediaRow(runtime->MediaType5)) {
    WCHAR name[64];
    LoadText(instance->languageModule, medium->nameId, name, 64);
    SelectComboText(Beside(event, listId, kMediumBox), name);
  }
}

// ---- The duplex lock of the user-defined pages ----

void SetUserDefDuplexLock(const DriverInstance* instance, CompleteDevmode* settings) {
  // The flag records that the user-defined pages ask for the lock, apart from the lock itself. It
  // is set even while the lock editor runs; that state is only passed on to SuspendDuplexLock.
  settings->DummyDisableDuplexUserdef = 1;
  SuspendDuplexLock(settings, IsLockEditorRunning(instance, settings));
}

void ClearUserDefDuplexLock(const DriverInstance* instance, CompleteDevmode* settings) {
  settings->DummyDisableDuplexUserdef = 0;
  // While the lock editor is running only the flag is cleared, and the duplex lock is left as it
  // stands.
  if (!IsLockEditorRunning(instance, settings)) RestoreDuplexLock(settings);
}

// Reasons for the lock that lie outside the page lists. Both places that would clear the lock ask
// this first, so a harmless medium or an emptied list cannot lift a lock that the bypass source or
// the filebay job still needs.
bool MainTrayKeepsLock(const CompleteDevmode* settings) {
  return settings->PaperSource5B == kBypassSource || settings->JobType == kJobTypeFilebay;
}

// ---- The chapter box ----

ChapterPageList* Chapters(const DriverInstance* instance, CompleteDevmode* settings) {
  // The result points into the page-list part, so edits through it change the stored list
  // directly. It is null when the part is not there.
  PageListPart* part = FindPageListPart(instance, settings);
  return part ? &part->chapters : nullptr;
}

void LoadChapterEntry(const DriverInstance* instance, CompleteDevmode* settings, int index) {
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  const ChapterPageList* list = Chapters(instance, settings);
  // An index outside the list leaves all the editing fields as they were.
  if (!list || index < 0 || index >= CountChapterEntries(list)) return;
  const ChapterEntry& entry = list->entries[index];
  runtime->ChapterList = index;
  runtime->ChapterPrintMode = ChapterEntryMode(entry);
  runtime->ChapterEditNum = entry.page;
  runtime->PaperSource6 = entry.tray;
  // The page number is kept twice: ChapterEditNum is the value the add and modify buttons read,
  // while this field remembers which entry was selected.
  runtime->ChapterListSelectedPageNum = entry.page;
}

// The entry's mode, page and tray into the boxes beside the chapter box `listId`.
void ShowChapterEntry(const UIHostEvent* event, const DriverInstance* instance,
                      const RuntimeSettings* runtime, int listId) {
  HWND page = PageOf(event);
  if (!page) return;
  // The button for a mode is its number added to the first button, so mode 1 checks listId + 14. A
  // mode outside the range leaves the buttons unchanged instead of checking some other control.
  if (runtime->ChapterPrintMode >= 0 && runtime->ChapterPrintMode <= kChapterLeadPage)
    CheckRadioButton(page, listId + kChapterModeButtons, listId + kChapterModeButtons + 3,
                     listId + kChapterModeButtons + runtime->ChapterPrintMode);
  WCHAR number[16];
  wsprintfW(number, u"%u", static_cast<unsigned>(runtime->ChapterEditNum));
  if (HWND box = GetDlgItem(page, listId + kChapterPageBox)) SetWindowTextW(box, number);
  if (const ChapterTrayRow* tray = FindChapterTrayRow(runtime->PaperSource6)) {
    WCHAR name[64];
    LoadText(instance->languageModule, tray->nameId, name, 64);
    SelectComboText(GetDlgItem(page, listId + kChapterTrayBox), name);
  }
}

// Rebuilds the lines from the stored list, then the tray-in-use fields, then the selection.
// Without a window the controls are skipped, but the settings and runtime fields are still brought
// up to date.
void RefreshChapterBox(UIHostEvent* event, const DriverInstance* instance,
                       CompleteDevmode* settings) {
  HWND box = event->window;
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  const ChapterPageList* list = Chapters(instance, settings);
  int count = CountChapterEntries(list);
  // The selection has to be read before LB_RESETCONTENT drops it; it is compared further down to
  // decide whether the editing fields need loading.
  LRESULT before = box ? SendMessageW(box, LB_GETCURSEL, 0, 0) : LB_ERR;
  if (box) {
    SendMessageW(box, LB_RESETCONTENT, 0, 0);
    int stops[2] = {44, 97};
    SendMessageW(box, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
  }
  for (int i = 0; i < count; ++i) {
    const ChapterEntry& entry = list->entries[i];
    // The longest line is a ten-digit page, a tab, 20 characters of mode label, a tab and 40
    // characters of tray name: 72 characters and the terminator, which fits in 96.
    WCHAR line[96];
    wsprintfW(line, u"%u\t", static_cast<unsigned>(entry.page));
    int mode = ChapterEntryMode(entry);
    if (mode <= kChapterLeadPage) {
      WCHAR label[21];
      // The mode labels have consecutive string ids, so mode 0 is 7471 and mode 2 is 7473; a new
      // mode needs its string at the matching place.
      LoadText(instance->languageModule, 7471 + mode, label, 21);
      lstrcatW(line, label);
    }
    lstrcatW(line, u"\t");
    // A lead page entry shows no tray, and a tray number beyond the table leaves the column blank
    // instead of reading past ChapterTrayTable.
    if (mode != kChapterLeadPage && entry.tray < kChapterTrayCount) {
      WCHAR tray[41];
      LoadText(instance->languageModule, ChapterTrayTable[entry.tray].nameId, tray, 41);
      lstrcatW(line, tray);
    }
    if (box) {
      LRESULT item = SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
      if (item >= 0) SendMessageW(box, LB_SETITEMDATA, static_cast<WPARAM>(item), i);
    }
  }
  LONG* inUse[] = {&settings->ChapterTray1InUse, &settings->ChapterTray2InUse,
                   &settings->ChapterTray3InUse, &settings->ChapterTray4InUse,
                   &settings->ChapterTray5InUse, &settings->ChapterTray6InUse,
                   &settings->ChapterTray7InUse};
  // All the fields are reset first, because the loop below only ever marks trays as used; a tray
  // whose last entry was deleted would otherwise stay marked.
  for (LONG* field : inUse) *field = kTrayNotInUse;
  if (list) {
    // The stored count is capped at the size of the slot array before it bounds the loop.
    DWORD slots = list->slotCount < kChapterSlotCount ? list->slotCount : kChapterSlotCount;
    for (DWORD s = 0; s < slots; ++s) {
      BYTE slot = list->slots[s];
      // The low four bits of a slot are the tray index, so a used slot with low bits 2 marks
      // ChapterTray3InUse. Four bits reach 15 but there are seven fields, hence the test against
      // 7.
      int tray = slot & 0x0F;
      if (slot >= kChapterSlotInUse && tray < 7) *inUse[tray] = 1;
    }
  }
  if (count > 0) {
    // An index of -1, left by UIEV_DEFAULT or by clearing the list, or one past the end becomes
    // the first entry.
    if (runtime->ChapterList < 0 || runtime->ChapterList >= count) runtime->ChapterList = 0;
    if (box) SendMessageW(box, LB_SETCURSEL, static_cast<WPARAM>(runtime->ChapterList), 0);
    // The editing fields are loaded only when the selection moved, so a refresh that keeps the
    // same line does not overwrite what is being edited. On the first fill the earlier selection
    // is LB_ERR, which is -1, and the entry is loaded.
    if (before != runtime->ChapterList) {
      LoadChapterEntry(instance, settings, runtime->ChapterList);
      ShowChapterEntry(event, instance, runtime, static_cast<int>(event->controlId));
    }
    runtime->ChapterListNoItem = 0;
  } else {
    runtime->ChapterListSelectedPageNum = -1;
    runtime->ChapterListNoItem = 1;
  }
}

bool AskYes(const DriverInstance* instance, const UIHostEvent* event, UINT question) {
  // Only a Yes counts; any other way of ending the box leaves the caller's lists untouched.
  return ShowItemMessage(instance, event, question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

// ---- The messages ----

void ShowUserDefWarningMsg(const DriverInstance* instance, const UIHostEvent* event, int code) {
  // Zero stands for no matching message. Codes that no user input explains, such as kUdpNoLists or
  // kUdpUndefinedIndex from ApplyUserDefPages, keep it and end in the diagnostic box.
  UINT text = 0;
  switch (code) {
    case kUdpNonDigit:
    case kUdpInvalidCharacter:
      text = 7865;
      break;
    case kUdpValueOverflow:
      text = 7864;
      break;
    case kUdpNoInput:
      text = 7863;
      break;
    case kUdpInvalidFormat:
      text = 7866;
      break;
    case kUdpOverlap:
      text = 7867;
      break;
  }
  if (text)
    ShowItemMessage(instance, event, text, MB_ICONINFORMATION);
  else
    ShowInternalError(kCaughtBug, u"ShowUserDefWarningMsg()");
}

void ShowChapterWarningMsg(const DriverInstance* instance, const UIHostEvent* event, int code) {
  // Codes without a case here end in the diagnostic box, as when ModifyChapterPage finds no list
  // and passes kChapterInvalidIndex.
  UINT text = 0;
  switch (code) {
    case kChapterListFull:
      text = 7959;
      break;
    case kChapterSlotsFull:
      text = 7960;
      break;
    case kChapterPageDefined:
      text = 7873;
      break;
  }
  if (text)
    ShowItemMessage(instance, event, text, MB_ICONINFORMATION);
  else
    ShowInternalError(kCaughtBug, u"ShowChapterWarningMsg()");
}

// Tells whether the entry at an index is offered under the current settings. A bad record or index
// is reported and counts as not offered.
BOOL EvaluateItemDep(DriverInstance* instance, CompleteDevmode* settings,
                     const UIControlRecord* record, LONG_PTR index) {
  LONG_PTR count = record ? record->nEntries : 0;
  if (!record || !record->pEntries || index < 0 || index >= count) {
    WCHAR text[160];
    wsprintfW(text,
              u"There is a bug inside the driver...The given index %d is out of the maximum range "
              u"(0-%d).\n",
              static_cast<int>(index), static_cast<int>(count - 1));
    ShowInternalError(text, u"EvaluateItemDep()");
    return FALSE;
  }
  LONG_PTR condition = static_cast<const UIListEntry*>(record->pEntries)[index].condition;
  // Here 0 and -1 both mean that the entry is offered without a rule, and any other value is the
  // address of a rule stream. In iDisableCond, read by UserDefMediaTypeUI, -1 means the opposite:
  // disabled at all times.
  if (condition == 0 || condition == -1) return TRUE;
  return EvaluateSettingExpression(instance, reinterpret_cast<const ModelRuleStream*>(condition),
                                   settings, settings, kCheckingPrivate) != 0
             ? TRUE
             : FALSE;
}

// ---- The page-list box and its buttons ----

LONG_PTR UserDefListUI(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  int listId = static_cast<int>(event->controlId);
  if (event->code == UIEV_QUERYFILL) {
    event->result = 1;
    return 1;
  }
  if (event->code == UIEV_CHANGED) {
    if (event->value != kSelectionChanged) return ForwardItemEvent(event, instance);
    LRESULT line = SendMessageW(event->window, LB_GETCURSEL, 0, 0);
    if (line >= 0) {
      runtime->UserDefList = static_cast<LONG>(line);
      int row = static_cast<int>(
          SendMessageW(event->window, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
      LoadUserDefTray(event, instance, settings, listId, row);
    }
    event->result = 1;
    return 1;
  }
  if (event->code != UIEV_FILL) return ForwardItemEvent(event, instance);
  event->result = 1;
  const auto* record = static_cast<const UIControlRecord*>(event->controlRecord);
  // The check comes before the box is emptied, so a record of the wrong size leaves the lines
  // already shown in place.
  if (!record || record->nEntries != kUserDefListEntries) {
    ShowInternalError(
        u"There is a bug inside the driver...The total items of [UserDefList] in "
        u"Driver.ini are not same as the ones in UserDef.h",
        u"UserDefListUI()");
    return 1;
  }
  HWND box = event->window;
  LRESULT before = box ? SendMessageW(box, LB_GETCURSEL, 0, 0) : LB_ERR;
  if (box) {
    SendMessageW(box, LB_RESETCONTENT, 0, 0);
    int stops[2] = {48, 95};
    SendMessageW(box, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
  }
  const auto* entries = static_cast<const UIListEntry*>(record->pEntries);
  int lines = 0;
  for (int row = 0; row < kUdpTrayCount; ++row) {
    if (!EvaluateItemDep(instance, settings, record, row)) {
      // A tray that is not offered gets no line, but it must still be marked as unused, or an
      // earlier mark would remain in the settings.
      SetUserDefTrayInUse(settings, row, kTrayNotInUse);
      continue;
    }
    const UdpList* list = RowList(instance, settings, row);
    if (UdpTrayTable[row].listIndex == kNoTableIndex) {
      WCHAR text[200];
      wsprintfW(text,
                u"There is a bug inside the driver...You forget to specify a UDP Rule Entry for "
                u"Tray item %d in UserDefInputTray[] structure in Userdef.h",
                row);
      ShowInternalError(text, u"UserDefListUI()");
      return 1;
    }
    // The entry names, as decimal text in the driver's own string table, the tray's label.
    WCHAR number[16];
    // For example, a string "7401" is turned digit by digit into the id 7401. Reading stops at the
    // first character that is not a digit, and a missing string gives id 0.
    LoadText(instance->ownModule, static_cast<UINT>(entries[row].stringId), number, 16);
    DWORD labelId = 0;
    for (int i = 0; number[i] >= u'0' && number[i] <= u'9'; ++i)
      labelId = labelId * 10 + (number[i] - u'0');
    // The label takes at most 13 characters, the short medium name 32 and the pages kPageTextChars
    // - 1, so with the terminator the line needs kPageTextChars + 45 of its kPageTextChars + 64
    // places. No tab is added between the parts; the column tabs have to come from the loaded
    // strings.
    WCHAR line[kPageTextChars + 64];
    LoadText(instance->languageModule, labelId, line, 14);
    BYTE medium = GetUdpListMedia(list);
    // Inside this block, row is the medium's table row and hides the tray row of the loop, which
    // is visible again after it.
    if (const UdpMediaRow* row = FindUdpMediaRow(medium)) {
      WCHAR shortName[33];
      LoadText(instance->languageModule, row->shortNameId, shortName, 33);
      lstrcatW(line, shortName);
    }
    bool empty = CountUdpEntries(list) == 0;
    WCHAR pages[kPageTextChars];
    if (empty)
      LoadText(instance->languageModule, 7396, pages, kPageTextChars);
    else
      FormatRowList(list, pages);
    lstrcatW(line, pages);
    // A tray with pages is marked with its medium and an empty one as unused, whether or not there
    // is a box to fill.
    SetUserDefTrayInUse(settings, row, empty ? kTrayNotInUse : medium);
    if (box) {
      LRESULT item = SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
      if (item >= 0) SendMessageW(box, LB_SETITEMDATA, static_cast<WPARAM>(item), row);
    }
    ++lines;
  }
  if (lines > 0) {
    // The limit is the number of lines shown, not the number of trays, because UserDefList is a
    // line number.
    if (runtime->UserDefList < 0 || runtime->UserDefList >= lines) runtime->UserDefList = 0;
    if (box) {
      SendMessageW(box, LB_SETCURSEL, static_cast<WPARAM>(runtime->UserDefList), 0);
      // As in the chapter box, an unchanged selection leaves the editing fields alone; a changed
      // one loads the tray behind the selected line.
      if (before != runtime->UserDefList) {
        int row = static_cast<int>(
            SendMessageW(box, LB_GETITEMDATA, static_cast<WPARAM>(runtime->UserDefList), 0));
        LoadUserDefTray(event, instance, settings, listId, row);
      }
    }
  }
  // The lock is decided after the loop, once each tray's use has been recorded. There are three
  // outcomes: a used bypass or a blocking tray sets the lock; nothing at all asking for it clears
  // it; if only the main tray's medium, source or job type stands in the way, it stays as it is.
  if (settings->iPaperMode == kUserDefinedPages) {
    if (settings->UDefBypassInUse != kTrayNotInUse || UserDefTraysBlockDuplex(settings))
      SetUserDefDuplexLock(instance, settings);
    else if (!UserDefMediumBlocksDuplex(settings->MediaType5B) && !MainTrayKeepsLock(settings))
      ClearUserDefDuplexLock(instance, settings);
  }
  return 1;
}

LONG_PTR SelectUserDefTray(UIHostEvent* event, DriverInstance* instance,
                           CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED || event->value != kSelectionChanged)
    return ForwardItemEvent(event, instance);
  LRESULT line = SendMessageW(event->window, CB_GETCURSEL, 0, 0);
  if (line >= 0) {
    LRESULT row = SendMessageW(event->window, CB_GETITEMDATA, static_cast<WPARAM>(line), 0);
    // The low word of the item data is the tray row, and the line number serves as the row only
    // when the data cannot be read. Subtracting kTrayBox turns this box's id into that of the
    // page-list box.
    LoadUserDefTray(event, instance, settings, static_cast<int>(event->controlId) - kTrayBox,
                    static_cast<int>(row == CB_ERR ? line : row & 0xFFFF));
  }
  event->result = 1;
  return 1;
}

LONG_PTR UserDefMediaTypeUI(UIHostEvent* event, DriverInstance* instance,
                            CompleteDevmode* settings) {
  if (event->code == UIEV_QUERYFILL) {
    const auto* record = static_cast<const UIControlRecord*>(event->controlRecord);
    LONG_PTR condition = record ? record->iDisableCond : 0;
    bool disabled =
        condition == -1 ||
        (condition != 0 &&
         EvaluateSettingExpression(instance, reinterpret_cast<const ModelRuleStream*>(condition),
                                   settings, settings, kCheckingPrivate) == 1);
    // When the medium control is disabled the user cannot choose, so the main tray's medium
    // follows the one stored with the page list of the tray in PaperSource5B.
    if (disabled)
      settings->MediaType5B = GetUdpListMedia(RowList(instance, settings, settings->PaperSource5B));
    event->result = 1;
    return 1;
  }
  if (event->code != UIEV_CHANGED || event->value != kSelectionChanged)
    return ForwardItemEvent(event, instance);
  LRESULT line = SendMessageW(event->window, CB_GETCURSEL, 0, 0);
  if (line >= 0) {
    LRESULT medium = SendMessageW(event->window, CB_GETITEMDATA, static_cast<WPARAM>(line), 0);
    settings->MediaType5B = static_cast<LONG>(medium == CB_ERR ? line : medium & 0xFFFF);
  }
  // The new medium can set the lock by itself, but clears it only when no tray list, bypass use,
  // main source or job type still needs it. In the remaining case the lock is left unchanged.
  if (UserDefMediumBlocksDuplex(settings->MediaType5B))
    SetUserDefDuplexLock(instance, settings);
  else if (!UserDefTraysBlockDuplex(settings) && settings->UDefBypassInUse == kTrayNotInUse &&
           !MainTrayKeepsLock(settings))
    ClearUserDefDuplexLock(instance, settings);
  event->result = 1;
  return 1;
}

LONG_PTR ApplyUserDefPages(UIHostEvent* event, DriverInstance* instance,
                           CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED || event->value != kClicked)
    return ForwardItemEvent(event, instance);
  // Set before the input is checked, so this button answers -1 for refused input as well, unlike
  // the chapter buttons, which answer 1 then.
  event->result = -1;
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  PageListPart* part = FindPageListPart(instance, settings);
  WCHAR text[kPageTextChars];
  // Parsing works on a local copy, so refused input stays in the field as typed. The last place is
  // forced to zero because the field may be full without a terminator.
  memcpy(text, PageText(runtime), sizeof text);
  text[kPageTextChars - 1] = 0;
  UdpList list{};
  int result = ParsePageList(&list, text);
  if (result != kUdpSuccess) {
    ShowUserDefWarningMsg(instance, event, result);
    return 1;
  }
  int row = runtime->PaperSource5;
  // A row outside the table or without a list becomes kNoUdpList, so the table is never indexed
  // with a bad row.
  WORD index = row >= 0 && row < kUdpTrayCount && UdpTrayTable[row].listIndex != kNoTableIndex
                   ? static_cast<WORD>(UdpTrayTable[row].listIndex)
                   : kNoUdpList;
  // Validation runs before the missing index is reported, so a fault in the pages themselves is
  // the one the user hears about first. A null part is ruled out here too, before StoreUdpList
  // gets it.
  result = part ? ValidateUdpList(part, &list, index) : kUdpNoLists;
  if (result == kUdpSuccess && index == kNoUdpList) result = kUdpUndefinedIndex;
  if (result != kUdpSuccess) {
    ShowUserDefWarningMsg(instance, event, result);
    return 1;
  }
  FormatPageList(&list, text, kPageTextChars);
  // The medium has to be put into the local list before the store, since that list is what
  // StoreUdpList is given.
  SetUdpListMedia(&list, static_cast<BYTE>(runtime->MediaType5));
  result = StoreUdpList(part, index, &list);
  if (result != kUdpSuccess) {
    ShowUserDefWarningMsg(instance, event, result);
    return 1;
  }
  // Only after the store has succeeded does the field take the text formatted from the parsed
  // list, replacing the user's own spelling of it.
  SetPageText(runtime, text);
  if (HWND box = Beside(event, static_cast<int>(event->controlId) - kSetButton, kPageTextBox))
    SetWindowTextW(box, text);
  return 1;
}

LONG_PTR ClearUserDefTray(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED || event->value != kClicked)
    return ForwardItemEvent(event, instance);
  event->result = 1;
  if (!AskYes(instance, event, 7869)) return 1;
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  // Without a list for the row there is nothing to clear in the store, but the text and medium
  // being edited are reset all the same.
  if (UdpList* list = RowList(instance, settings, runtime->PaperSource5)) {
    ClearUdpList(list);
    SetUdpListMedia(list, 0);
  }
  SetPageText(runtime, u"");
  if (HWND box = Beside(event, static_cast<int>(event->controlId) - kResetButton, kPageTextBox))
    SetWindowTextW(box, u"");
  runtime->MediaType5 = 0;
  event->result = -1;
  return 1;
}

LONG_PTR ClearAllUserDefTrays(UIHostEvent* event, DriverInstance* instance,
                              CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED || event->value != kClicked)
    return ForwardItemEvent(event, instance);
  event->result = 1;
  if (!AskYes(instance, event, 7870)) return 1;
  PageListPart* part = FindPageListPart(instance, settings);
  // Each list loses its pages and its medium, including lists of trays that the box does not show
  // at the moment.
  for (int i = 0; i < CountUdpLists(part); ++i) {
    ClearUdpList(&part->lists[i]);
    SetUdpListMedia(&part->lists[i], 0);
  }
  int listId = static_cast<int>(event->controlId) - kResetAllButton;
  RuntimePartOf(instance, settings)->UserDefList = 0;
  HWND box = Beside(event, listId, 0);
  LRESULT row = box ? SendMessageW(box, LB_GETITEMDATA, 0, 0) : LB_ERR;
  // The first line's item data tells which tray to load, as the first line need not be row 0. Rows
  // are never negative, so LB_ERR is unambiguous; without a box or a line, row 1 is loaded.
  LoadUserDefTray(event, instance, settings, listId, row == LB_ERR ? 1 : static_cast<int>(row));
  event->result = -1;
  return 1;
}

// ---- The chapter box and its buttons ----

LONG_PTR ChapterListUI(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  switch (event->code) {
    case UIEV_FILL:
      RefreshChapterBox(event, instance, settings);
      event->result = 1;
      return 1;
    case UIEV_CHANGED: {
      // Other notifications leave the switch here and reach ForwardItemEvent at the end.
      if (event->value != kSelectionChanged) break;
      LRESULT line = SendMessageW(event->window, LB_GETCURSEL, 0, 0);
      if (line >= 0) {
        LoadChapterEntry(instance, settings, static_cast<int>(line));
        ShowChapterEntry(event, instance, runtime, static_cast<int>(event->controlId));
      }
      event->result = 1;
      return 1;
    }
    case UIEV_DEFAULT:
      // With -1 stored, the next fill selects the first entry if there is one.
      runtime->ChapterList = -1;
      event->result = 1;
      return 1;
    case UIEV_QUERYFILL:
      event->result = 1;
      return 1;
  }
  return ForwardItemEvent(event, instance);
}

LONG_PTR AddChapterPage(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED || event->value != kClicked)
    return ForwardItemEvent(event, instance);
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  ChapterPageList* list = Chapters(instance, settings);
  int result = AddChapterEntry(list, runtime->ChapterEditNum, runtime->ChapterPrintMode,
                               runtime->PaperSource6);
  event->result = 1;
  if (result != kChapterOk) {
    ShowChapterWarningMsg(instance, event, result);
    return 1;
  }
  // The index is looked up by page number after the add, so nothing here depends on where
  // AddChapterEntry placed the entry. The next fill selects that line through ChapterList.
  runtime->ChapterList = FindChapterPage(list, runtime->ChapterEditNum);
  runtime->ChapterListSelectedPageNum = runtime->ChapterEditNum;
  event->result = -1;
  return 1;
}

LONG_PTR ModifyChapterPage(UIHostEvent* event, DriverInstance* instance,
                           CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED || event->value != kClicked)
    return ForwardItemEvent(event, instance);
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  ChapterPageList* list = Chapters(instance, settings);
  event->result = 1;
  if (!list) {
    ShowChapterWarningMsg(instance, event, kChapterInvalidIndex);
    return 1;
  }
  // The edit is made on a copy, stored only when both steps succeed: a failing add (list or
  // slots full) leaves the list as it was.
  ChapterPageList edited = *list;
  // The entry is found by the page number in the edit field, not by the selected line, and is
  // added again under the same number. The button thus changes an entry's mode and tray but cannot
  // renumber it.
  int result = RemoveChapterPage(&edited, runtime->ChapterEditNum);
  if (result == kChapterOk)
    result = AddChapterEntry(&edited, runtime->ChapterEditNum, runtime->ChapterPrintMode,
                             runtime->PaperSource6);
  if (result != kChapterOk) {
    ShowChapterWarningMsg(instance, event, result);
    return 1;
  }
  *list = edited;
  runtime->ChapterList = FindChapterPage(list, runtime->ChapterEditNum);
  runtime->ChapterListSelectedPageNum = runtime->ChapterEditNum;
  event->result = -1;
  return 1;
}

LONG_PTR DeleteChapterPage(UIHostEvent* event, DriverInstance* instance,
                           CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED || event->value != kClicked)
    return ForwardItemEvent(event, instance);
  event->result = 1;
  if (!AskYes(instance, event, 7876)) return 1;
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  ChapterPageList* list = Chapters(instance, settings);
  // Unlike the modify button, deletion goes by the selected index. With three entries, deleting
  // index 2 leaves a count of 2, so index 1 is loaded; deleting index 0 loads the new index 0.
  if (DeleteChapterEntry(list, runtime->ChapterList) == kChapterOk) {
    int count = CountChapterEntries(list);
    if (count == 0) {
      runtime->ChapterList = -1;
      runtime->ChapterListSelectedPageNum = -1;
    } else {
      // The entry that took its place, or the one before when the last was deleted.
      LoadChapterEntry(instance, settings,
                       runtime->ChapterList < count ? runtime->ChapterList : count - 1);
    }
  }
  event->result = -1;
  return 1;
}

LONG_PTR ClearChapterPages(UIHostEvent* event, DriverInstance* instance,
                           CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED || event->value != kClicked)
    return ForwardItemEvent(event, instance);
  event->result = 1;
  if (!AskYes(instance, event, 7877)) return 1;
  // Zeroing the whole structure clears the slots along with the entries, so the next
  // RefreshChapterBox finds a slot count of 0 and marks the seven chapter trays as unused.
  if (ChapterPageList* list = Chapters(instance, settings)) memset(list, 0, sizeof *list);
  RuntimePartOf(instance, settings)->ChapterList = -1;
  event->result = -1;
  return 1;
}
