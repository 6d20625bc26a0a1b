// Dependent dialogs: modal dialogs of the host's dialog list that open over a sheet when their
// condition holds, with a save point of the working values that Cancel goes back to; and the
// sheet's keyboard hook that turns F1 into help for the focused control.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstring>

#include "uiengine/sheet/about-box-internal.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/core/core-heap-internal.h"
#include "uiengine/sheet/dialog-template-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/page-groups-internal.h"
#include "uiengine/sheet/page-procedure-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"
#include "uiengine/sheet/sheet-frame-internal.h"
#include "uiengine/sheet/sheet-messages-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// The host's question whether a dependent dialog may close (value 1 OK, 2 Cancel).
constexpr LONG_PTR kCloseQueryCode = 7;

// Opens the first dialog of the host's list whose condition holds, runs it modally and undoes its
// setup when it closes. OpenDialog pushes a save record that holds the working values and the
// state fields the dialog takes over, and EndDependentDialog pops it. Dialogs opened over dialogs
// thus form a stack, the innermost on top. ModalDialogProc reaches the state through the dialog's
// owner and gives it back after each message. The F1 hook finds a sheet or dialog by the state
// property on its window.
BYTE* SavedValues(DependentDialogSave* save) { return reinterpret_cast<BYTE*>(save + 1); }

DependentDialogSave* TopSave(UISheetState* state) {
  return static_cast<DependentDialogSave*>(state->dependentDialogStack);
}

// Record and values are one allocation, the values starting right after the record. The old fields
// are stored before they are overwritten, and when memory is short the state stays untouched.
bool PushSave(HWND dialog, UISheetState* state, const UIPageDefinition* definition) {
  size_t length = static_cast<size_t>(state->valueLength);
  auto* save = static_cast<DependentDialogSave*>(CoreAlloc(sizeof(DependentDialogSave) + length));
  if (!save) return false;
  save->magic = kSaveRecordMagic;
  save->size = sizeof(DependentDialogSave);
  save->previousDialog = state->dependentDialog;
  save->previousActiveWindow = state->activePage;
  save->previousOwnerWindow = state->ownerWindow;
  save->previous = TopSave(state);
  memcpy(SavedValues(save), WorkingValues(state), length);
  state->dependentDialogStack = save;
  state->dependentDialog = definition;
  state->activePage = dialog;
  state->ownerWindow = dialog;
  return true;
}

// Puts back the fields the dialog took over. The saved values are dropped here, not restored; on
// Cancel, CloseRequest has copied them back already.
void PopSave(UISheetState* state) {
  DependentDialogSave* save = TopSave(state);
  if (!save || save->magic != kSaveRecordMagic) return;
  state->dependentDialog = save->previousDialog;
  state->activePage = save->previousActiveWindow;
  state->ownerWindow = save->previousOwnerWindow;
  state->dependentDialogStack = save->previous;
  CoreFree(save);
}

// The sheet state of a dependent dialog: always through its owner, which holds the sheet's.
UISheetState* OwnerState(HWND dialog) { return GetSheetState(GetParent(dialog), nullptr); }
// Pairs with a successful OwnerState; both go by the dialog's parent, so the dialog window must
// still exist.
void ReleaseOwnerState(HWND dialog) { ReleaseSheetState(GetParent(dialog)); }

void OpenDialog(HWND dialog, const PageDescriptor* entry) {
  HWND owner = SheetOwnerWindow(GetParent(dialog));
  UISheetState* state = owner ? GetSheetState(owner, nullptr) : nullptr;
  if (!state) return;
  const UIPageDefinition* definition = &entry->page;
  // The dialog borrows the owner's handle and does not own the memory. HoldsSheetState looks for
  // this property when F1 is pressed.
  SetPropW(dialog, kSheetStateProperty, GetPropW(owner, kSheetStateProperty));
  SetPropW(dialog, kPageDefinitionProperty,
           const_cast<HANDLE>(static_cast<const void*>(definition)));
  InstallHelpHook(state);
  // The save point is taken before the init event and InitControls, so Cancel also takes back
  // value changes those make.
  PushSave(dialog, state, definition);
  AdjustOpenCounter(state, definition, 1);
  ReplaceHashText(dialog, state);
  if (HWND help = GetDlgItem(dialog, static_cast<int>(kHelpButtonId))) ReplaceHashText(help, state);
  {
    ScopedRightToLeft rightToLeft(owner);
    MirrorDialog(dialog, rightToLeft.get());
  }
  // The window has only its frame until now; the page groups and InitControls below work on the
  // controls made here.
  CreateTemplateControls(dialog, MAKEINTRESOURCEW(definition->templateId & 0xFFFF),
                         state->languageModule, 0, state, definition);
  if (definition->pageEventId > 0)
    SendPageEvent(dialog, state, 0, definition->pageEventId, UIEV_INIT, 0, definition);
  CreatePageGroups(dialog, state);
  InitControls(dialog, state, definition, 1, false);
  RefreshWalk(dialog, state, definition);
  DialogNotify(dialog, kDialogNotifyInit, 0);
  ReleaseSheetState(owner);
}

// Undoes OpenDialog. Controls and groups go, and the host gets its destroy event, while the state
// still names this dialog; PopSave then hands the state back to whatever was below.
void EndDependentDialog(HWND dialog, UISheetState* state, const UIPageDefinition* definition,
                        bool ok) {
  HideTooltip(state);
  ForEachRecord(dialog, state, definition,
                [&](const UIControlRecord* record) { ControlDestroy(dialog, record, state); });
  DestroyPageGroups(dialog, state);
  AdjustOpenCounter(state, definition, -1);
  if (definition->pageEventId > 0)
    SendPageEvent(dialog, state, 0, definition->pageEventId, UIEV_DESTROY, ok ? 1 : 2, definition);
  ReleaseHelpHook(state);
  PopSave(state);
  RemovePropW(dialog, kSheetStateProperty);
  RemovePropW(dialog, kPageDefinitionProperty);
  // EndDialog only marks the dialog to end, so its window and parent are still there when
  // ModalDialogProc releases the owner's state afterwards.
  EndDialog(dialog, ok ? 1 : 0);
}

// OK and Cancel: the host may keep the dialog open; OK also asks the apply list.
void CloseRequest(HWND dialog, UISheetState* state, const UIPageDefinition* definition, bool ok) {
  // A 0 from the host keeps the dialog open with its values unchanged. Dialogs without an event id
  // are not asked.
  if (definition->pageEventId > 0 && !SendPageEvent(dialog, state, 0, definition->pageEventId,
                                                    kCloseQueryCode, ok ? 1 : 2, definition))
    return;
  if (ok) {
    if (AskMessageList(dialog, state, SheetMessageKind::Apply, MessageForm::Dialog) != 1) return;
  } else if (DependentDialogSave* save = TopSave(state)) {
    // Dialogs opened over this one have popped their records, so the top one is its own. If a
    // value was 1 at opening, 2 when button 304 was pressed and 3 now, Cancel brings back 2.
    memcpy(WorkingValues(state), SavedValues(save), static_cast<size_t>(state->valueLength));
  }
  // The values are final by now, so after a Cancel the destroy event comes with the saved values
  // already back in place.
  EndDependentDialog(dialog, state, definition, ok);
}

// Button 304 moves the save point to the values now, when the apply list agrees as OK's does.
void MoveSavePoint(HWND dialog, UISheetState* state) {
  if (AskMessageList(dialog, state, SheetMessageKind::Apply, MessageForm::Dialog) != 1) return;
  if (DependentDialogSave* save = TopSave(state))
    memcpy(SavedValues(save), WorkingValues(state), static_cast<size_t>(state->valueLength));
}

INT_PTR DialogCommand(HWND dialog, UISheetState* state, const UIPageDefinition* definition,
                      LONG_PTR id, LONG_PTR code) {
  switch (id) {
    case IDOK:
    case IDCANCEL:
      CloseRequest(dialog, state, definition, id == IDOK);
      return TRUE;
    case kApplyButtonId:
      MoveSavePoint(dialog, state);
      return TRUE;
    case kDefaultsButtonId: {
      if (RestoreDefaults(dialog, state, definition)) ReinitWalk(dialog, state, definition);
      HWND focus = GetFocus();
      // Setting the controls up again may disable or hide the focused one. The focus then moves to
      // the Defaults button, so that the keyboard keeps working in the dialog.
      if (!focus || !IsWindowEnabled(focus) || !IsWindowVisible(focus))
        SetFocus(GetDlgItem(dialog, static_cast<int>(kDefaultsButtonId)));
      return TRUE;
    }
    case kAboutButtonId:
      OpenAboutBox(state);
      return TRUE;
    case kHelpButtonId:
      FocusedControlHelp(dialog, state, definition);
      return TRUE;
    default:
      CommandDispatch(dialog, state, definition, id, code, 0, nullptr);
      return TRUE;
  }
}

// Looks at the innermost dialog, then at those below it. When A has opened B, the state names B
// and B's record names A, so both count as open.
bool IsOpen(UISheetState* state, const UIPageDefinition* definition) {
  if (state->dependentDialog == definition) return true;
  for (DependentDialogSave* save = TopSave(state); save; save = save->previous)
    if (save->previousDialog == definition) return true;
  return false;
}

// Whether a window holds a sheet state that can be proven: its "KR_UI_PS" property.
bool HoldsSheetState(HWND window) {
  auto memory = static_cast<HGLOBAL>(window ? GetPropW(window, kSheetStateProperty) : nullptr);
  auto* state = memory ? static_cast<UISheetState*>(GlobalLock(memory)) : nullptr;
  // Covers a null window, a window without the property and memory that cannot be locked.
  if (!state) return false;
  bool valid = state->magic == kSheetStateMagic;
  GlobalUnlock(memory);
  return valid;
}

}  // namespace

// Opens at most one dialog per call, the first match in list order, and returns after it has
// closed. True means an entry matched, even when its template could not be read.
bool RunFirstDependentDialog(HWND window, UISheetState* state) {
  const DialogList* dialogs = HostGetSheetDialogList(state);
  if (!dialogs || !dialogs->dialogs) return false;
  for (ULONG_PTR i = 0; i < dialogs->count; ++i) {
    const PageDescriptor& entry = dialogs->dialogs[i];
    // A dialog already open is not opened again over itself by its own changes.
    if (!entry.condition || IsOpen(state, &entry.page) ||
        !EvaluateCondition(entry.condition, state))
      continue;
    CommitValues(state);
    TemplateCopy copy;
    // Only the low 16 bits of the id name the template: 0x10065 loads template 0x65, which is 101.
    LoadTemplateCopy(&copy, state->languageModule, MAKEINTRESOURCEW(entry.page.templateId & 0xFFFF),
                     false);
    if (copy.copy)
      DialogBoxIndirectParamW(state->languageModule, copy.copy, SheetOwner(state), ModalDialogProc,
                              reinterpret_cast<LPARAM>(&entry));
    FreeTemplateCopy(&copy);
    (void)window;
    return true;
  }
  return false;
}

// 1 says that the window has a sheet, not that a dialog was opened.
LONG_PTR RunDependentDialog(HWND window) {
  LockedSheet sheet(window);
  if (!sheet.get()) return 0;
  RunFirstDependentDialog(window, sheet.get());
  return 1;
}

INT_PTR CALLBACK ModalDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Tests that the state can be reached through the parent and lets go at once, since OpenDialog
    // takes its own hold.
    if (!GetSheetState(GetParent(dialog), nullptr)) return FALSE;
    ReleaseOwnerState(dialog);
    OpenDialog(dialog, reinterpret_cast<const PageDescriptor*>(lParam));
    return TRUE;
  }
  if (message == WM_CLOSE) {
    // Takes the Cancel path in CloseRequest, where the host is asked and the values go back.
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    RemovePropW(dialog, kSheetStateProperty);
    return TRUE;
  }
  const UIPageDefinition* definition = PageDefinitionOf(dialog);
  if (!definition) return FALSE;
  // Held until the release after the switch, so the cases below must break and not return.
  UISheetState* state = OwnerState(dialog);
  if (!state) return FALSE;
  INT_PTR answer = FALSE;
  switch (message) {
    case WM_COMMAND:
      answer = DialogCommand(dialog, state, definition, LOWORD(wParam), HIWORD(wParam));
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // When this returns true, the answer stays FALSE and the tooltip is left alone.
      if (NotificationForTypeAlone(dialog, state, definition, header)) break;
      HideTooltip(state);
      CommandDispatch(dialog, state, definition, static_cast<LONG_PTR>(header->idFrom),
                      header->code, 0, header);
      answer = TRUE;
      break;
    }
    default:
      CommonMessage(dialog, state, definition, message, wParam, lParam, &answer);
      break;
  }
  ReleaseOwnerState(dialog);
  return answer;
}

LRESULT CALLBACK HelpKeyHookProc(int code, WPARAM wParam, LPARAM lParam) {
  // Bit 31 of lParam is set when the key goes up and bit 29 while Alt is down. Pressing F1 alone
  // gives, say, 0x003B0001, with both bits clear; its release gives 0xC03B0001.
  bool keyDown = !(lParam & 0x80000000);
  bool alt = (lParam & 0x20000000) != 0;
  // HC_ACTION leaves out messages that were merely peeked at and stay in the queue, so one key
  // press does not bring help twice.
  if (code == HC_ACTION && wParam == VK_F1 && keyDown && !alt &&
      !(GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_SHIFT) & 0x8000)) {
    HWND active = GetActiveWindow();
    if (HoldsSheetState(active)) {
      HWND target = active;
      // In a property sheet the active window is the frame, so the key goes to the current page; a
      // dependent dialog gets it itself.
      if (GetPropW(active, kSheetFrameProperty))
        if (auto page = reinterpret_cast<HWND>(SendMessageW(active, PSM_GETCURRENTPAGEHWND, 0, 0)))
          target = page;
      // The other hooks see the key before help is shown, as the 1 returned below keeps the key
      // from the focused window.
      CallNextHookEx(nullptr, code, wParam, lParam);
      SendMessageW(target, WM_KEYDOWN, VK_F1, lParam);
      return 1;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
