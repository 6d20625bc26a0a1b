// Inside an open page or dependent dialog: the dialog procedures, how a user's action becomes a
// confirmed value change that reaches the dependent controls, apply, cancel, restore defaults,
// help, and the dependent dialogs with their save points.
#ifndef VELMAR_UIENGINE_SHEET_PAGE_PROCEDURE_INTERNAL_H
#define VELMAR_UIENGINE_SHEET_PAGE_PROCEDURE_INTERNAL_H

#include <windows.h>

#include "shared/ui-page.h"
#include "uiengine/controls/control-record-internal.h"

// The property of a page or dialog that holds its definition.
constexpr WCHAR kPageDefinitionProperty[] = u"KR_UI_TB";

// A refresh loop ends after this many passes even when values still change, so that model rules
// that flip each other cannot hang the sheet.
constexpr int kRefreshPassLimit = 64;

// The commands of pages and dialogs that no control record takes.
constexpr LONG_PTR kApplyButtonId = 304;
constexpr LONG_PTR kDefaultsButtonId = 300;
constexpr LONG_PTR kAboutButtonId = 302;
constexpr LONG_PTR kHelpButtonId = 306;

// DialogNotify's codes.
constexpr UINT kDialogNotifyInit = 272;   // WM_INITDIALOG
constexpr UINT kDialogNotifyDestroy = 2;  // WM_DESTROY

// The save record of a dependent dialog: the state as it was when the dialog opened, followed by
// a copy of the working values then (or when button 304 moved the save point).
constexpr LONG_PTR kSaveRecordMagic = 256;
struct DependentDialogSave {
  LONG_PTR magic;  // kSaveRecordMagic
  LONG_PTR size;   // sizeof(DependentDialogSave)
  const UIPageDefinition* previousDialog;
  HWND previousActiveWindow;
  HWND previousOwnerWindow;
  DependentDialogSave* previous;
};

const UIPageDefinition* PageDefinitionOf(HWND window);

INT_PTR CALLBACK PageDialogProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ModalDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// UI slot 20: the first dependent dialog whose condition holds; 0 when the window has no sheet.
LONG_PTR RunDependentDialog(HWND window);
// Runs the first dependent dialog of the host's dialog list whose condition is set and holds;
// true when one ran.
bool RunFirstDependentDialog(HWND window, UISheetState* state);
// UI slot 12.
LONG_PTR DialogNotify(HWND window, UINT code, LONG_PTR ignored);

// A page event to the host: its result, or 1 when the host did not handle it.
LONG_PTR SendPageEvent(HWND window, UISheetState* state, LONG_PTR controlId, LONG_PTR eventId,
                       LONG_PTR code, LONG_PTR value, const UIPageDefinition* definition);

// The keyboard hook of a sheet: F1 becomes WM_KEYDOWN to the sheet's active page or dialog.
LRESULT CALLBACK HelpKeyHookProc(int code, WPARAM wParam, LPARAM lParam);

// The walks over a page's controls.
// `Init` of every control (or of the changed ones only).
void InitControls(HWND page, UISheetState* state, const UIPageDefinition* definition,
                  LONG_PTR first, bool changedOnly);
// `Init` with first = 0 of every control, the companions told, committed, flags cleared.
void ReinitWalk(HWND page, UISheetState* state, const UIPageDefinition* definition);
// Every control refreshed, then the companions told (message 2027, wParam 1).
void RefreshWalk(HWND page, UISheetState* state, const UIPageDefinition* definition);
// After a change: the changed controls refreshed until nothing changes (at most
// kRefreshPassLimit passes), a dependent dialog run, committed.
void RefreshLoop(HWND page, UISheetState* state, const UIPageDefinition* definition);
// Every control back to its default; the number of controls that changed.
int RestoreDefaults(HWND page, UISheetState* state, const UIPageDefinition* definition);

// What pages and dependent dialogs share.
HWND SheetOwner(UISheetState* state);
bool WorkingDiffersFromSession(UISheetState* state);
// An apply's end: the working copy handed back to the session (its result set, its end call and
// the common printer UI told), the reference copy refreshed and the page marked unchanged.
void ApplySheetValues(HWND page, UISheetState* state);
void HideTooltip(UISheetState* state);
void AdjustOpenCounter(UISheetState* state, const UIPageDefinition* definition, LONG by);
// The keyboard hook of the state: installed by its first page or dialog, removed with its last.
void InstallHelpHook(UISheetState* state);
void ReleaseHelpHook(UISheetState* state);
void FocusedControlHelp(HWND page, UISheetState* state, const UIPageDefinition* definition);
// A control's command (or, with a header, notification): the change confirmed, the dependent
// controls refreshed, the sheet told. The control's answer, 0 when no record owns the id.
LRESULT CommandDispatch(HWND page, UISheetState* state, const UIPageDefinition* definition,
                        LONG_PTR controlId, LONG_PTR code, LONG_PTR position, NMHDR* header);
// The image list's notifications other than its selection change (asking before a selection,
// hovering, painting, help) go to its type alone, outside the change handling, and are answered
// 0; true when the notification was one of them.
constexpr LONG_PTR kImageListType = 12;
constexpr LONG_PTR kHtmlViewType = 45;
bool NotificationForTypeAlone(HWND page, UISheetState* state, const UIPageDefinition* definition,
                              NMHDR* header);
// Scroll, drawing, colour and help messages; false when the message is none of them.
bool CommonMessage(HWND window, UISheetState* state, const UIPageDefinition* definition,
                   UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* answer);

template <class Visit>
void ForEachRecord(UISheetState* state, const UIPageDefinition* definition, Visit visit) {
  const UIControlRecord* records = nullptr;
  LONG_PTR count = GetPageControlRecords(state, definition, &records);
  for (LONG_PTR i = 0; i < count; ++i) visit(&records[i]);
}

#endif
