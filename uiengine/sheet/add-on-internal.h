// Add-on pages and dialogs: pages that add-on modules append to a sheet and dialogs they run,
// each with a dialog procedure of the add-on's own that the UI core wraps, and the small state
// (an AddOnState) an add-on makes for such a window to reach the sheet's values.
#ifndef VELMAR_UIENGINE_SHEET_ADD_ON_INTERNAL_H
#define VELMAR_UIENGINE_SHEET_ADD_ON_INTERNAL_H

#include <windows.h>

#include <cstddef>

#include "shared/driver-callback-table.h"
#include "shared/ui-page.h"
#include "uiengine/sheet/sheet-state-internal.h"

struct ThemeApi;
struct RightToLeftHelper;

constexpr WCHAR kAddOnPageProperty[] = u"KR_UI_ADDONPAGEPS";
constexpr WCHAR kAddOnDialogProperty[] = u"KR_UI_ADDONDIALOGPS";

// An add-on page's data, from its WM_INITDIALOG to its WM_DESTROY.
struct AddOnPageData {
  const UIPageEntry* entry;
  ThemeApi* theme;
  RightToLeftHelper* rightToLeft;
  DriverInstance* instance;  // the page's lParam points here for the add-on's procedure
  BOOL holdsSheetState;      // the page made the sheet's state, being its first page shown
};

// An add-on dialog's data, likewise.
struct AddOnDialogData {
  DLGPROC dialogProc;
  const PageDescriptor* definition;
  ThemeApi* theme;
  RightToLeftHelper* rightToLeft;
  DriverInstance* instance;  // the add-on's WM_INITDIALOG gets its address
};

// An add-on's state: a sheet-state header that holds no values, the driver instance, then the
// add-on's private area, whose address every slot takes.
struct AddOnStateBlock {
  UISheetState header;  // the add-on window is its active page, the window's parent its owner
  DriverInstance* instance;
};
constexpr size_t kAddOnPrivateOffset = sizeof(AddOnStateBlock);
// Add-ons read the instance from the pointer-sized field that ends where their area starts.
static_assert(offsetof(AddOnStateBlock, instance) + sizeof(DriverInstance*) == kAddOnPrivateOffset);

// The page procedure of every page AddPageDescriptors appends.
INT_PTR CALLBACK AddOnPageDialogProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The dialog procedure of the dialogs RunAddOnDialog runs.
INT_PTR CALLBACK AddOnDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// UI slots 31-40, 43 and 44.
void* CreateAddOnPageState(const DriverCallbackTable* hostTable, HWND window, LONG_PTR privateSize,
                           HMODULE addOnModule, HMODULE languageModule);
void* CreateAddOnDialogState(const DriverCallbackTable* hostTable, HWND window,
                             LONG_PTR privateSize, HMODULE addOnModule, HMODULE languageModule);
void DestroyAddOnState(void* state);
SheetSession* GetAddOnHostContext(void* state);
LONG_PTR IsAddOnAttached(void* state);
CompleteDevmode* GetAddOnSettings(void* state);
void HideAddOnWindow(void* state);
LONG_PTR EnableAddOnWindow(void* state, HWND window, BOOL enable);
INT_PTR RunAddOnDialog(const DriverCallbackTable* ignored, HMODULE module, LONG_PTR templateId,
                       HWND owner, DLGPROC dialogProc, const void* definition);
const UIPageDefinition* GetAddOnTemplate(void* state);
CompleteDevmode* GetSavedValues(void* stateHeader);
CompleteDevmode* GetWorkingValues(void* stateHeader);

// UI slots 52-55, for a child of an add-on page or dialog; 0 without add-on data above it.
LONG_PTR IsAddOnThemed(HWND child);
LONG_PTR DrawAddOnThemeBackground(HWND child, HDC dc, const RECT* rect);
LONG_PTR IsAddOnRightToLeft(HWND child);
LONG_PTR AddOnHasNativeMirroring(HWND child);

#endif
