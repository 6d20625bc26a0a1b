// The dialog procedure of every property page: creation, the sheet's notifications, commands and
// notifications of the controls with the change confirmation and the refresh loop, restore
// defaults, drawing and colour messages, help, and destruction.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstring>

#include "shared/ui-picture-classes.h"
#include "uiengine/core/look-internal.h"
#include "uiengine/sheet/about-box-internal.h"
#include "uiengine/controls/control-html-view-internal.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/core/core-heap-internal.h"
#include "uiengine/sheet/dialog-template-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/page-builder-internal.h"
#include "uiengine/sheet/page-groups-internal.h"
#include "uiengine/sheet/page-procedure-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"
#include "uiengine/sheet/sheet-frame-internal.h"
#include "uiengine/sheet/sheet-messages-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

constexpr LONG_PTR kIconType = 2;
constexpr LONG_PTR kTabType = 36;
constexpr LONG_PTR kTrackbarType = 39;
// WM_USER is 1024, so this is the message 1025 that PageDialogProc passes to InvalidateIcons.
constexpr UINT kInvalidateIconsMessage = WM_USER + 1;
// Controls a read-only sheet never locks.
constexpr LONG_PTR kOptionListType = 35;
constexpr LONG_PTR kNumericTypes[] = {9, 31, 33};
// A numeric record with control id 100 has its up-down partner at id 102.
constexpr LONG_PTR kUpDownPartnerOffset = 2;

// The return value of a dialog procedure only says whether it handled a notification. The answer
// itself travels in DWLP_MSGRESULT, so callers set it here and then return TRUE.
void SetResult(HWND window, LRESULT result) { SetWindowLongPtrW(window, DWLP_MSGRESULT, result); }

LONG_PTR RecordCount(HWND page, UISheetState* state, const UIPageDefinition* definition) {
  const UIControlRecord* records = nullptr;
  return GetPageControlRecords(page, state, definition, &records);
}

// In a read-only sheet every control the host does not keep enabled is disabled and locked.
void KeepEnabledPass(HWND page, UISheetState* state, const UIPageDefinition* definition) {
  ForEachRecord(page, state, definition, [&](const UIControlRecord* record) {
    if (record->iType == kOptionListType || record->iType == kTabType ||
        record->iCtrlId == kAboutButtonId || record->iCtrlId == kHelpButtonId)
      return;
    // A record without an event id is not asked about and is always disabled. With one, any
    // nonzero answer from the host keeps the control enabled.
    bool keep = record->iEventId && SendHostEvent(page, state, record->iCtrlId, 0, record->iEventId,
                                                  UIEV_KEEPENABLED, record, nullptr) != 0;
    if (keep) return;
    ControlDisable(page, record, state);
    AddLockedControl(state, record->iCtrlId);
  });
}

bool IsNumericType(LONG_PTR type) {
  for (LONG_PTR numeric : kNumericTypes)
    if (type == numeric) return true;
  return false;
}

// The record a notification belongs to: its control's owner, or the numeric record whose up-down
// partner (id + 2) sent it unless the next record has that id.
const UIControlRecord* NotifyRecord(HWND page, UISheetState* state,
                                    const UIPageDefinition* definition, LONG_PTR controlId) {
  const UIControlRecord* records = nullptr;
  LONG_PTR count = GetPageControlRecords(page, state, definition, &records);
  for (LONG_PTR i = 0; i < count; ++i) {
    const UIControlRecord& record = records[i];
    // For a numeric record 100, a notification from 102 gives record 100. If the record right
    // after it has id 102 itself, this test fails and the loop goes on to let that record claim
    // the notification.
    if (IsNumericType(record.iType) && record.iCtrlId + kUpDownPartnerOffset == controlId &&
        !(i + 1 < count && records[i + 1].iCtrlId == controlId))
      return &record;
    if (ControlOwnsControl(&record, state, controlId)) return &record;
  }
  return nullptr;
}

}  // namespace

HWND SheetOwner(UISheetState* state) { return state->ownerWindow; }

bool WorkingDiffersFromSession(UISheetState* state) {
  CompleteDevmode* session = HostGetSheetSettings(state);
  // The comparison is byte by byte over the whole value block, so a value changed and then changed
  // back counts as no difference. Without session settings the answer is false, and callers report
  // no change.
  return session && memcmp(WorkingValues(state), session, static_cast<size_t>(state->valueLength));
}

void HideTooltip(UISheetState* state) {
  HWND tooltip = state->tooltipWindow;
  // The handle may outlive its window, hence the IsWindow check before its visibility is asked.
  if (tooltip && IsWindow(tooltip) && IsWindowVisible(tooltip)) ShowWindow(tooltip, SW_HIDE);
}

// The open counter: a value the page's opening adds 1 to and its closing takes 1 from; offset 0
// (the device name's start) means the page has none.
void AdjustOpenCounter(UISheetState* state, const UIPageDefinition* definition, LONG by) {
  // Only the low word of openCounter is the offset.
  LONG_PTR offset = definition->openCounter & 0xFFFF;
  if (!offset) return;
  // The working and the reference copy move by the same amount, so opening or closing a page does
  // not by itself make the counter differ between them.
  WriteValue(state, offset, ReadValue(state, offset) + by);
  WriteReferenceValue(state, offset, ReadReferenceValue(state, offset) + by);
}

void InstallHelpHook(UISheetState* state) {
  // The hook is for the current thread only. The use count goes up even when the installation
  // fails, so each ReleaseHelpHook still has its match, and the next page to open tries again.
  if (!state->keyboardHook)
    state->keyboardHook =
        SetWindowsHookExW(WH_KEYBOARD, HelpKeyHookProc, nullptr, GetCurrentThreadId());
  ++state->keyboardHookUses;
}

void ReleaseHelpHook(UISheetState* state) {
  // The count drops only while it is positive, and the hook is removed by the release that brings
  // it to 0.
  if (state->keyboardHookUses > 0 && --state->keyboardHookUses == 0 && state->keyboardHook) {
    UnhookWindowsHookEx(state->keyboardHook);
    state->keyboardHook = nullptr;
  }
}

// ---- The walks ----

void InitControls(HWND page, UISheetState* state, const UIPageDefinition* definition,
                  LONG_PTR first, bool changedOnly) {
  ForEachRecord(page, state, definition, [&](const UIControlRecord* record) {
    // Page creation passes 1 for `first`; ReinitWalk passes 0 for controls that have already been
    // set up.
    if (!changedOnly || ControlIsChanged(record, state)) ControlInit(page, record, state, first);
  });
}

void ReinitWalk(HWND page, UISheetState* state, const UIPageDefinition* definition) {
  // The controls come first, so that companions are told about the values as the walk left them.
  // The changed flag is cleared last, after the commit, so that nothing set along the way counts
  // as a new change.
  InitControls(page, state, definition, 0, false);
  if (HWND frame = FindSheetFrame(page))
    NotifyCompanions(frame, kValuesChangedMessage, 0,
                     reinterpret_cast<LPARAM>(WorkingValues(state)));
  state->flags &= ~kSheetReinitPending;
  CommitValues(state);
  state->flags &= ~kSheetChanged;
}

void RefreshWalk(HWND page, UISheetState* state, const UIPageDefinition* definition) {
  // One pass over every control, changed or not, without a commit. It serves when values may have
  // moved outside this page's own change handling: on activation, and after a dependent dialog.
  ForEachRecord(page, state, definition,
                [&](const UIControlRecord* record) { ControlRefresh(page, record, state); });
  if (HWND frame = FindSheetFrame(page))
    NotifyCompanions(frame, kValuesChangedMessage, 1,
                     reinterpret_cast<LPARAM>(WorkingValues(state)));
}

// CommandDispatch calls this after a confirmed change. If refreshing one control writes another
// value and sets kSheetChanged, the next pass refreshes the control of that value; the loop ends
// at the first pass that leaves everything settled.
void RefreshLoop(HWND page, UISheetState* state, const UIPageDefinition* definition) {
  size_t length = static_cast<size_t>(state->valueLength);
  auto* snapshot = static_cast<BYTE*>(CoreAlloc(length));
  if (!snapshot) return;
  BYTE* working = reinterpret_cast<BYTE*>(WorkingValues(state));
  int count = static_cast<int>(RecordCount(page, state, definition));
  for (int pass = 0; pass < kRefreshPassLimit; ++pass) {
    // Cleared before each pass, so that afterwards the flag speaks for this pass alone. The
    // snapshot taken next serves the same purpose for the bytes.
    state->flags &= ~kSheetChanged;
    memcpy(snapshot, working, length);
    // The batch is kept in the state so that refreshing controls can add their moves to it, and
    // all of them take place together at the end of the pass. It is tested again before
    // EndDeferWindowPos because a deferred move can fail and leave it null.
    state->deferBatch = BeginDeferWindowPos(count > 0 ? count : 1);
    ForEachRecord(page, state, definition, [&](const UIControlRecord* record) {
      if (ControlIsChanged(record, state)) ControlRefresh(page, record, state);
    });
    if (state->deferBatch) EndDeferWindowPos(state->deferBatch);
    state->deferBatch = nullptr;
    if (!(state->flags & kSheetChanged)) break;
    // A request for another pass is taken once and skips the byte comparison below, so it works
    // even when no value changed. It still uses up one of the allowed passes.
    if (state->flags & kSheetRefreshAgain) {
      state->flags &= ~kSheetRefreshAgain;
      continue;
    }
    // The flag was set, but the bytes are the same as before the pass, so another pass would start
    // from the same values.
    if (!memcmp(working, snapshot, length)) break;
  }
  // Taken again so that the comparison after the dialog shows only what the dialog changed, not
  // what the loop did.
  memcpy(snapshot, working, length);
  if (HWND frame = FindSheetFrame(page))
    NotifyCompanions(frame, kValuesChangedMessage, 0, reinterpret_cast<LPARAM>(working));
  RunFirstDependentDialog(page, state);
  CommitValues(state);
  bool dialogChanged = memcmp(working, snapshot, length) != 0;
  CoreFree(snapshot);
  // Every control is refreshed here, since the dialog may have changed values that belong to any
  // of them.
  if (dialogChanged) RefreshWalk(page, state, definition);
}

// The defaults come from a copy the host reloads or, when it cannot reload, from the page entry.
// If neither source is available, or memory runs out, no control is touched and the result is 0.
int RestoreDefaults(HWND page, UISheetState* state, const UIPageDefinition* definition) {
  size_t length = static_cast<size_t>(state->valueLength);
  CompleteDevmode* source = nullptr;
  BYTE* reloaded = nullptr;
  LONG* offsets = nullptr;
  if (HostCanReloadPrinterSettings(state)) {
    reloaded = static_cast<BYTE*>(CoreAlloc(length));
    // Room for every record's offset, every HTML view element's and the terminator.
    size_t room = 0;
    ForEachRecord(page, state, definition, [&](const UIControlRecord* record) {
      room += 1 + (record->iType == kHtmlViewType ? HtmlViewElementCount(record) : 0);
    });
    offsets = static_cast<LONG*>(CoreAlloc((room + 1) * sizeof(LONG)));
    if (reloaded && offsets) {
      // The copy starts as the working values, so whatever the host does not reload keeps its
      // present value.
      memcpy(reloaded, WorkingValues(state), length);
      size_t used = 0;
      ForEachRecord(page, state, definition, [&](const UIControlRecord* record) {
        // Records without a value and those with offset -1 are left out. Four plain records, one
        // of them without a value and the others at 40, 44 and 52, give room 4, a block of 5 LONGs
        // and the list 40, 44, 52, 0.
        if (record->fHasValue && record->iValueOffset != -1 && used < room)
          offsets[used++] = static_cast<LONG>(record->iValueOffset);
        if (record->iType == kHtmlViewType)
          used += HtmlViewDefaultOffsets(state, record, offsets + used, room - used);
      });
      offsets[used] = 0;
      HostReloadPrinterSettings(state, reinterpret_cast<CompleteDevmode*>(reloaded), offsets);
      source = reinterpret_cast<CompleteDevmode*>(reloaded);
    }
  } else if (state->pageEntry) {
    source = state->pageEntry->defaults;
  }
  int counted = 0;
  if (source) {
    ForEachRecord(page, state, definition, [&](const UIControlRecord* record) {
      // Each record counts at most once, and the short circuits decide which calls are made. After
      // a nonzero answer, the reset with 0 runs only if CopyRecordDefault gives false. After a
      // zero answer, a record with an event id counts at once, and only one without gets the reset
      // with 0.
      if (ControlResetToDefault(page, record, state, 1, source)) {
        if (CopyRecordDefault(state, record, source) ||
            ControlResetToDefault(page, record, state, 0, source))
          ++counted;
      } else if (record->iEventId || ControlResetToDefault(page, record, state, 0, source)) {
        ++counted;
      }
    });
  }
  CoreFree(reloaded);
  CoreFree(offsets);
  // The count alone does not prove a change, as a record with an event id can count without one.
  // The sheet is therefore told only when the bytes really differ from the session's.
  if (counted && !HostIsSheetAlternatePageSet(state) && WorkingDiffersFromSession(state))
    SendMessageW(SheetOwner(state), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  return counted;
}

// ---- Shared by pages and dependent dialogs ----

const UIPageDefinition* PageDefinitionOf(HWND window) {
  // Null before CreatePage sets the property and after DestroyPage removes it. PageDialogProc
  // relies on this to leave messages outside that span unanswered.
  return window ? static_cast<const UIPageDefinition*>(GetPropW(window, kPageDefinitionProperty))
                : nullptr;
}

LONG_PTR SendPageEvent(HWND window, UISheetState* state, LONG_PTR controlId, LONG_PTR eventId,
                       LONG_PTR code, LONG_PTR value, const UIPageDefinition* definition) {
  UIHostEvent event{};
  event.eventId = eventId;
  event.window = window;
  event.controlId = controlId;
  event.code = code;
  event.value = value;
  event.workingValues = WorkingValues(state);
  // Read-only is passed as -1, not 1. The record field carries the page's definition here, since a
  // page event belongs to no single control.
  event.readOnly = (state->flags & kSheetReadOnly) ? -1 : 0;
  event.controlRecord = definition;
  if (!HostCallSessionCallback(state, &event)) return 1;
  return event.result;
}

LONG_PTR DialogNotify(HWND window, UINT code, LONG_PTR) {
  // With the system look there is nothing to switch on or off. The result is 0 in every case.
  if (!uiCoreProcess.own3DLook || !window) return 0;
  if (code == kDialogNotifyInit)
    SwitchLookOn(window, (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) == 0);
  else if (code == kDialogNotifyDestroy)
    SwitchLookOff(window);
  return 0;
}

// Help for the focused control: its record's help context, else the page's.
void FocusedControlHelp(HWND page, UISheetState* state, const UIPageDefinition* definition) {
  LONG_PTR context = definition->helpContext;
  if (HWND focus = GetFocus()) {
    // If the focus is on a window whose id no record owns, or whose record has no help context,
    // the page's own context stays.
    const UIControlRecord* record = FindControlRecord(page, state, definition, GetDlgCtrlID(focus));
    if (record && record->iHelpContext) context = record->iHelpContext;
  }
  ShowHelp(state, page, HELP_CONTEXT, static_cast<ULONG_PTR>(context));
}

// The image list's notifications but its selection change, and every notification that comes
// while the sheet writes its controls (a tree's own selection and removals during its build),
// go to the control's type alone: no change handling, no refresh.
bool NotificationForTypeAlone(HWND page, UISheetState* state, const UIPageDefinition* definition,
                              NMHDR* header) {
  if (!header) return false;
  bool updating = (state->flags & kSheetUpdating) != 0;
  // Outside an update, the image list's selection change is a real user change and takes the
  // normal route through CommandDispatch. During an update it goes to the type alone like the
  // rest, so that filling a control does not start a refresh loop in the middle of the work.
  if (header->code == IMGN_SELCHANGE && !updating) return false;
  const UIControlRecord* record =
      NotifyRecord(page, state, definition, static_cast<LONG_PTR>(header->idFrom));
  // While the sheet is not updating, only the image list's notifications are kept apart; those of
  // other types return false and are dispatched normally.
  if (!record || (record->iType != kImageListType && !updating)) return false;
  ControlNotify(page, record, state, header);
  return true;
}

// A control's command: the change confirmed, the dependent controls refreshed, the sheet told.
LRESULT CommandDispatch(HWND page, UISheetState* state, const UIPageDefinition* definition,
                        LONG_PTR controlId, LONG_PTR code, LONG_PTR position, NMHDR* header) {
  // A header marks a notification, which may come from an up-down partner and so needs
  // NotifyRecord. Commands and scroll messages come with a null header and are looked up by
  // control id.
  const UIControlRecord* record = header ? NotifyRecord(page, state, definition, controlId)
                                         : FindControlRecord(page, state, definition, controlId);
  if (!record) return 0;
  LONG_PTR result = header ? ControlNotify(page, record, state, header)
                           : ControlCommand(page, record, state, controlId, code, position);
  if (result == kItemResultRefresh) ReinitWalk(page, state, definition);
  // The question comes after the control has handled the action, so a cancel has to put the values
  // back and initialise the controls again to show them. The caller then gets 0, as if nothing had
  // changed.
  if (result && MessageListsShown(page) &&
      AskMessageList(page, state, SheetMessageKind::Change, MessageForm::Page) == IDCANCEL) {
    RevertValues(state);
    state->flags &= ~kSheetChanged;
    ReinitWalk(page, state, definition);
    return 0;
  }
  if (result)
    state->flags |= kSheetChanged;
  else
    state->flags &= ~kSheetChanged;
  if (!result) return 0;
  // The loop may also change values or run a dependent dialog, so the comparison with the session
  // has to come after it. A change that ends at the session's values does not send PSM_CHANGED.
  RefreshLoop(page, state, definition);
  if (!(state->flags & kSheetReadOnly) && !HostIsSheetAlternatePageSet(state) &&
      WorkingDiffersFromSession(state))
    SendMessageW(SheetOwner(state), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  return result;
}

// The messages pages and dependent dialogs answer alike; false when the message is not one.
bool CommonMessage(HWND window, UISheetState* state, const UIPageDefinition* definition,
                   UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* answer) {
  *answer = 0;
  // The test for a nonzero message matters while no help message is registered: the stored id is
  // then 0, and WM_NULL, which is also 0, would match it.
  if (message && message == uiCoreProcess.commonDialogHelpMessage) {
    // The file dialog's Help button: the context the file-name control stored as it opened it.
    ShowHelp(state, window, HELP_CONTEXT, static_cast<ULONG_PTR>(state->fileDialogHelpContext));
    *answer = TRUE;
    return true;
  }
  switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL: {
      HWND bar = reinterpret_cast<HWND>(lParam);
      // The low word is the scroll code and the high word the position: wParam 0x00460005 is
      // SB_THUMBTRACK (5) at position 70. A window's own scroll bar has no control handle, so id 0
      // is looked up.
      CommandDispatch(window, state, definition, bar ? GetDlgCtrlID(bar) : 0, LOWORD(wParam),
                      HIWORD(wParam), nullptr);
      *answer = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (const UIControlRecord* record =
              FindControlRecord(window, state, definition, static_cast<LONG_PTR>(wParam)))
        *answer = ControlDrawItem(window, record, state, static_cast<LONG_PTR>(wParam), draw);
      // The message counts as dealt with even when no record owns the id; the answer is then 0.
      return true;
    }
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (const UIControlRecord* record =
              FindControlRecord(window, state, definition, static_cast<LONG_PTR>(wParam)))
        *answer = ControlMeasureItem(window, record, state, static_cast<LONG_PTR>(wParam), measure);
      return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
      HWND control = reinterpret_cast<HWND>(lParam);
      // The colour messages are among those whose answer is the dialog procedure's return value
      // itself, so the brush goes back through `answer` and not through SetResult. With 0, the
      // default colours are used.
      if (const UIControlRecord* record =
              FindControlRecord(window, state, definition, control ? GetDlgCtrlID(control) : 0))
        *answer = ControlCtlColor(window, record, state, reinterpret_cast<HDC>(wParam), message);
      return true;
    }
    case WM_SYSCOMMAND:
      HideTooltip(state);
      // Returning false lets the default handling carry on with the move, size or close command.
      return false;
    case WM_HELP: {
      auto* info = reinterpret_cast<HELPINFO*>(lParam);
      // With the system look, the help map gives the topic for the control that was asked about.
      // With the own look, the topic is that of the control with the focus.
      if (!uiCoreProcess.own3DLook && info)
        ShowHelp(state, static_cast<HWND>(info->hItemHandle), HELP_WM_HELP,
                 reinterpret_cast<ULONG_PTR>(definition->helpMap));
      else
        FocusedControlHelp(window, state, definition);
      *answer = TRUE;
      return true;
    }
    case WM_CONTEXTMENU:
      if (!uiCoreProcess.own3DLook)
        ShowHelp(state, reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU,
                 reinterpret_cast<ULONG_PTR>(definition->helpMap));
      else
        FocusedControlHelp(window, state, definition);
      *answer = TRUE;
      return true;
    case WM_KEYDOWN:
      // F1 as the keyboard hook sends it. The hook swallows the key, so the system-look mode
      // answers it too: otherwise F1 would do nothing there.
      if (wParam == VK_F1) {
        FocusedControlHelp(window, state, definition);
        *answer = TRUE;
      }
      // Other keys end here as well, with the answer 0.
      return true;
    default:
      return false;
  }
}

// ---- Pages ----

namespace {

// Handles WM_INITDIALOG. The order matters: state and counters, then the definition property, the
// controls, the host's page event, the groups, the first values and last the read-only pass.
// DestroyPage undoes the counters, the hook and the property.
void CreatePage(HWND page, const PROPSHEETPAGEW* record) {
  auto* entry = reinterpret_cast<const UIPageEntry*>(record->lParam);
  if (!entry || !entry->definition) return;
  const UIPageDefinition* definition = entry->definition;
  HWND frame = GetParent(page);
  if (SheetFrameData* data = GetSheetFrameData(frame, entry)) {
    ++data->openPageCount;
    ReleaseSheetFrameData(frame);
  }
  LockedSheet sheet(page);
  // When LockedSheet finds no state, the one from GetSheetState is used instead, and this function
  // has to release it itself at its end; `created` remembers that.
  UISheetState* state = sheet.get() ? sheet.get() : GetSheetState(page, entry);
  if (!state) return;
  bool created = !sheet.get();
  ++state->openPageCount;
  InstallHelpHook(state);

  if ((record->dwFlags & PSP_USETITLE) && record->pszTitle) {
    // A title can be a string or a resource id in its place. An id is loaded from the page's
    // module, cut to 255 characters by the buffer.
    if (IS_INTRESOURCE(record->pszTitle)) {
      WCHAR title[256] = {};
      LoadStringW(record->hInstance,
                  static_cast<UINT>(reinterpret_cast<ULONG_PTR>(record->pszTitle)), title, 256);
      SetWindowTextW(page, title);
    } else {
      SetWindowTextW(page, record->pszTitle);
    }
  }
  // Set before the controls are created, because without it PageDialogProc answers FALSE to every
  // message that creating them sends to the page.
  SetPropW(page, kPageDefinitionProperty, const_cast<HANDLE>(static_cast<const void*>(definition)));
  AdjustOpenCounter(state, definition, 1);
  if ((definition->flags & kPageAlternateSet) && GetCapture()) ReleaseCapture();
  {
    ScopedRightToLeft rightToLeft(page);
    MirrorSheetPage(page, rightToLeft.get());
  }
  CreateTemplateControls(page, MAKEINTRESOURCEW(definition->templateId & 0xFFFF),
                         entry->languageModule, 0, state, definition);
  // Sent before any control is initialised, so that changes the host makes to the working values
  // are in place when the controls first show them.
  if (definition->pageEventId > 0)
    SendPageEvent(page, state, 0, definition->pageEventId, UIEV_INIT, 0, definition);
  // The array must exist before the controls are initialised: a switching control that marks its
  // groups during InitControls would otherwise find no entry, and its marks would be lost.
  CreatePageGroups(page, state);
  InitControls(page, state, definition, 1, false);
  // Runs after the controls are initialised, so that their setup cannot enable again what this
  // pass has disabled.
  if (state->flags & kSheetReadOnly) KeepEnabledPass(page, state, definition);
  DialogNotify(page, kDialogNotifyInit, 0);
  // Posted, not sent, so that it arrives after creation has finished and clears any changed mark
  // the page got on the way.
  PostMessageW(SheetOwner(state), PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
  if (created) ReleaseSheetState(page);
}

void DestroyPage(HWND page, const UIPageDefinition* definition) {
  HWND frame = GetParent(page);
  if (SheetFrameData* data = GetSheetFrameData(frame, nullptr)) {
    // The result is kept in a local because the data must be released before it can be destroyed,
    // and is not to be read after that. The sheet state below follows the same order.
    bool last = --data->openPageCount <= 0;
    ReleaseSheetFrameData(frame);
    if (last) DestroySheetFrameData(frame);
  }
  UISheetState* state = GetSheetState(page, nullptr);
  if (!state) return;
  HideTooltip(state);
  DialogNotify(page, kDialogNotifyDestroy, 0);
  // This walk has to come before DestroyPageGroups: it still finds the records of the shown groups
  // through the page's property, while the groups' own cleanup covers only the hidden ones.
  ForEachRecord(page, state, definition,
                [&](const UIControlRecord* record) { ControlDestroy(page, record, state); });
  DestroyPageGroups(page, state);
  AdjustOpenCounter(state, definition, -1);
  if (definition->pageEventId > 0)
    SendPageEvent(page, state, 0, definition->pageEventId, UIEV_DESTROY, 0, definition);
  ShowHelp(state, page, HELP_QUIT, 0);
  ReleaseHelpHook(state);
  RemovePropW(page, kPageDefinitionProperty);
  bool last = --state->openPageCount <= 0;
  ReleaseSheetState(page);
  if (last) DestroySheetState(page);
}

}  // namespace

void ApplySheetValues(HWND page, UISheetState* state) {
  CompleteDevmode* session = HostGetSheetSettings(state);
  size_t length = static_cast<size_t>(state->valueLength);
  if (state->session && HostHasComPropSheet(state)) {
    // A true answer also means that the session's settings exist, so the copy needs no null check
    // of its own. When nothing differs, neither the host nor the common printer UI is called.
    if (WorkingDiffersFromSession(state)) {
      memcpy(session, WorkingValues(state), length);
      HostSetSheetResult(state, 1);
      HostEndSheetSessionCall(state, reinterpret_cast<LONG_PTR>(session), 0);
      if (HostIsDocumentSheet(state))
        HostCallComPropSheet(state, HostGetSheetComPropHandle(state), kComPropSetResult, 0, 1);
    }
  } else if (state->session && session) {
    // Without the common printer UI there is no comparison: the values are copied and the result
    // is set on every apply.
    memcpy(session, WorkingValues(state), length);
    HostSetSheetResult(state, 1);
  }
  // Values already applied cannot be cancelled, so the sheet's Cancel button becomes Close.
  if (uiCoreProcess.own3DLook && !HostIsSheetAlternatePageSet(state))
    SendMessageW(SheetOwner(state), PSM_CANCELTOCLOSE, 0, 0);
  CommitValues(state);
  SendMessageW(SheetOwner(state), PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
}

namespace {

// PSN_APPLY: the apply list may refuse; otherwise the controls apply and the working copy goes
// back to the session.
LRESULT ApplyPage(HWND page, UISheetState* state, const UIPageDefinition* definition) {
  bool ask = MessageListsShown(page);
  // The answer 1 refuses the apply. The page is marked as the active one again, and the returned
  // code keeps the sheet open.
  if (ask && AskMessageList(page, state, SheetMessageKind::Apply, MessageForm::Page) == 1) {
    state->activePage = page;
    return PSNRET_INVALID_NOCHANGEPAGE;
  }
  // The controls go first, so that anything they write into the working values while applying is
  // still part of what is handed to the session.
  ForEachRecord(page, state, definition,
                [&](const UIControlRecord* record) { ControlApply(page, record, state); });
  ApplySheetValues(page, state);
  return PSNRET_NOERROR;
}

// The sheet's notifications to a page.
bool PageNotification(HWND page, UISheetState* state, const UIPageDefinition* definition,
                      NMHDR* header, INT_PTR* answer) {
  HideTooltip(state);
  switch (header->code) {
    case PSN_SETACTIVE:
      state->currentPage = definition;
      state->activePage = page;
      // All open pages work on the same values, so another page may have changed some since this
      // one was last in front.
      RefreshWalk(page, state, definition);
      SetResult(page, 0);
      *answer = TRUE;
      return true;
    case PSN_KILLACTIVE: {
      // The page recorded by the last PSN_SETACTIVE is walked; the notified page's own definition
      // serves only when none is recorded.
      const UIPageDefinition* current = state->currentPage ? state->currentPage : definition;
      ForEachRecord(page, state, current,
                    [&](const UIControlRecord* record) { ControlKillActive(page, record, state); });
      bool stay = MessageListsShown(page) &&
                  AskMessageList(page, state, SheetMessageKind::Leave, MessageForm::Page) == 1;
      // When the user has to stay, activePage is kept and the result TRUE stops the sheet from
      // leaving the page.
      if (!stay) state->activePage = nullptr;
      SetResult(page, stay ? TRUE : FALSE);
      *answer = TRUE;
      return true;
    }
    case PSN_APPLY:
      SetResult(page, ApplyPage(page, state, definition));
      *answer = TRUE;
      return true;
    case PSN_RESET:
    case PSN_QUERYCANCEL:
      // FALSE lets the sheet go on with the cancel.
      SetResult(page, FALSE);
      *answer = TRUE;
      return true;
    case PSN_HELP:
      ShowHelp(state, uiCoreProcess.own3DLook ? page : header->hwndFrom, HELP_CONTEXT,
               static_cast<ULONG_PTR>(definition->helpContext));
      *answer = TRUE;
      return true;
    default:
      // Any other code is left to the control handling in PageDialogProc.
      return false;
  }
}

// Message 1025: icons and trackbars repainted when the page has a standard tab control.
void InvalidateIcons(HWND page, UISheetState* state, const UIPageDefinition* definition) {
  bool tabbed = false;
  ForEachRecord(page, state, definition, [&](const UIControlRecord* record) {
    if (record->iType != kTabType) return;
    HWND tab = GetDlgItem(page, static_cast<int>(record->iCtrlId));
    WCHAR name[32] = {};
    RECT client{};
    // The class name is checked because a record of the tab type may be shown by another window
    // class; only a standard tab control with a non-empty area makes the repaint necessary.
    if (tab && GetClassNameW(tab, name, 32) && !lstrcmpiW(name, WC_TABCONTROLW) &&
        GetClientRect(tab, &client) && !IsRectEmpty(&client))
      tabbed = true;
  });
  if (!tabbed) return;
  ForEachRecord(page, state, definition, [&](const UIControlRecord* record) {
    if (record->iType != kIconType && record->iType != kTrackbarType) return;
    HWND control = GetDlgItem(page, static_cast<int>(record->iCtrlId));
    RECT client{};
    if (control && IsWindowVisible(control) && GetClientRect(control, &client) &&
        !IsRectEmpty(&client))
      InvalidateRect(control, nullptr, TRUE);
  });
}

// Decides whether PageCommand passes OK, Cancel and Apply commands on to the frame. In other
// sheets those commands are taken and have no effect.
bool SingleTabSystemLook(UISheetState* state) {
  const PageList* pages = HostGetSheetPageList(state);
  return !uiCoreProcess.own3DLook && pages && pages->singleTab;
}

INT_PTR PageCommand(HWND page, UISheetState* state, const UIPageDefinition* definition, LONG_PTR id,
                    LONG_PTR code) {
  HWND frame = GetParent(page);
  switch (id) {
    case IDOK:
    case IDCANCEL:
      // The button press is posted, so this command has returned before the sheet acts on it and
      // possibly destroys the page.
      if (SingleTabSystemLook(state))
        PostMessageW(frame, PSM_PRESSBUTTON, id == IDOK ? PSBTN_OK : PSBTN_CANCEL, 0);
      return TRUE;
    case kApplyButtonId:
      if (SingleTabSystemLook(state)) PostMessageW(frame, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0);
      return TRUE;
    case kDefaultsButtonId: {
      // The controls are written again only when at least one record counted as reset.
      if (RestoreDefaults(page, state, definition)) ReinitWalk(page, state, definition);
      HWND focus = GetFocus();
      // Restoring defaults can disable or hide the control that had the focus. The keyboard would
      // then have no usable target, so the focus moves to the defaults button.
      if (!focus || !IsWindowEnabled(focus) || !IsWindowVisible(focus))
        SetFocus(GetDlgItem(page, static_cast<int>(kDefaultsButtonId)));
      return TRUE;
    }
    case kAboutButtonId:
      OpenAboutBox(state);
      return TRUE;
    case kHelpButtonId:
      FocusedControlHelp(page, state, definition);
      return TRUE;
    default:
      CommandDispatch(page, state, definition, id, code, 0, nullptr);
      return TRUE;
  }
}

}  // namespace

// After creation, a message is offered in turn to the sheet's notifications, the handling by type
// alone, the change handling and the common messages. FALSE leaves it to the default dialog
// handling.
INT_PTR CALLBACK PageDialogProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    CreatePage(page, reinterpret_cast<const PROPSHEETPAGEW*>(lParam));
    return TRUE;
  }
  const UIPageDefinition* definition = PageDefinitionOf(page);
  if (!definition) return FALSE;
  // Handled before the lock below is taken, because DestroyPage may destroy the sheet state when
  // the last page goes.
  if (message == WM_DESTROY) {
    DestroyPage(page, definition);
    return FALSE;
  }
  LockedSheet sheet(page);
  UISheetState* state = sheet.get();
  if (!state) return FALSE;
  INT_PTR answer = 0;
  switch (message) {
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // A window shown as a dialog has no sheet around it, so its notifications go straight to the
      // controls.
      if ((definition->flags & kShowModeMask) != kShowModeDialog &&
          PageNotification(page, state, definition, header, &answer))
        return answer;
      if (NotificationForTypeAlone(page, state, definition, header)) return 0;
      HideTooltip(state);
      CommandDispatch(page, state, definition, static_cast<LONG_PTR>(header->idFrom), header->code,
                      0, header);
      return TRUE;
    }
    case WM_COMMAND:
      return PageCommand(page, state, definition, LOWORD(wParam), HIWORD(wParam));
    case kInvalidateIconsMessage:
      InvalidateIcons(page, state, definition);
      return TRUE;
    default:
      break;
  }
  if (CommonMessage(page, state, definition, message, wParam, lParam, &answer)) return answer;
  return FALSE;
}
