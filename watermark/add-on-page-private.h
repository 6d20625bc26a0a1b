// The add-on page framework under the watermark page and its dialogs: the window's private state
// (made and freed by the UI core's add-on support through the driver callback table), window
// messages and property-sheet notifications turned into numbered events of a handler table,
// context help from {control, context} tables, and the page's own apply when no host sheet
// applies for it.
#ifndef VELMAR_WATERMARK_ADD_ON_PAGE_PRIVATE_H
#define VELMAR_WATERMARK_ADD_ON_PAGE_PRIVATE_H

#include <windows.h>

#include <cstddef>

#include "shared/driver-callback-table.h"
#include "shared/driver-instance.h"
#include "watermark/page-state-private.h"
#include "watermark/watermark-settings-private.h"

// The window property that holds the private area.
constexpr WCHAR kWatermarkStateProperty[] = u"WATERMRK";

// The events of a handler table.
enum PageEvent : ULONG {
  kEventInitDialog = 0,   // WM_INITDIALOG: (window, focus, init parameter)
  kEventDrawItem = 1,     // WM_DRAWITEM: (window, wParam, lParam)
  kEventMeasureItem = 2,  // WM_MEASUREITEM
  kEventCommand = 3,      // WM_COMMAND: (window, wParam, control window)
  kEventPaint = 4,        // WM_PAINT
  kEventEraseBackground = 5,
  kEventSetActive = 6,   // PSN_SETACTIVE: (window, 0, the notification)
  kEventKillActive = 7,  // PSN_KILLACTIVE and PSN_QUERYCANCEL: 0 keeps the page
  kEventApply = 8,       // PSN_APPLY: 0 refuses
  kEventUnused9 = 9,
  kEventReset = 10,    // PSN_RESET
  kEventDestroy = 11,  // WM_DESTROY
};

using PageEventHandler = INT_PTR (*)(HWND window, WPARAM wParam, LPARAM lParam);
struct PageEventEntry {
  ULONG event;
  PageEventHandler handler;
};

// A help table: {control id, help context} pairs ended by {0, 0}; the first pair names the
// window itself and gives its default context. WinHelpW reads it as it stands.
struct HelpPair {
  DWORD controlId;
  DWORD context;
};

// The private area of a window, or null.
WatermarkPageState* GetWatermarkState(HWND window);
// The driver instance the UI core keeps in the pointer-sized field before the private area.
DriverInstance* InstanceOfState(const WatermarkPageState* state);
// The host's callback table of a state's instance, or null.
const DriverCallbackTable* CallbacksOf(const WatermarkPageState* state);

// Makes the window's private area at WM_INITDIALOG: a page's instance is the first field of the
// record its PROPSHEETPAGE's lParam points at, a dialog's that of the record the init parameter
// points at. The area is zeroed and set as the window's property; null when the host made none.
WatermarkPageState* CreateWatermarkState(HWND window, LPARAM initParameter, bool dialog);
// Hands the private area back to the host and removes the property.
void ReleaseWatermarkState(HWND window);

// The window procedure's work for every message but the scroll bars'.
INT_PTR DispatchPageMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                            size_t tableLength, const PageEventEntry* table);
PageEventHandler FindEventHandler(const PageEventEntry* table, size_t length, ULONG event);
// The context of a control: its pair's, else the table's default; 0 without a table.
DWORD FindHelpContext(const HelpPair* table, DWORD controlId);
// The help table of the window: the page's, or the edit or add dialog's.
const HelpPair* WindowHelpTable(const WatermarkPageState* state);
// The help file: VelmarWU's own path with its file name replaced by string 19050; empty when
// that does not fit in 260 characters.
LPCWSTR WatermarkHelpFile();
// Help for a control (0: the window's default context) through HELP_CONTEXT; TRUE when shown.
BOOL ShowWatermarkHelp(HWND window, DWORD controlId);

// PSM_CHANGED (changed) or PSM_UNCHANGED to the sheet, for the window.
void NotifySheetChanged(HWND window, bool changed);
// Commits the sheet's settings when the page is not part of a host sheet that applies for it.
BOOL ApplyAddOnPage(WatermarkPageState* state);

// The working settings the page edits and the watermark part in them (null when the host has
// no values or the instance no watermark module).
struct AddOnParts {
  CompleteDevmode* settings = nullptr;
  WatermarkSettings* document = nullptr;
};
AddOnParts FindAddOnParts(const WatermarkPageState* state);

#endif
