// The UI core's function table: what VelmarC's GetUIFuncTable returns. Slots 0-8 are the host's
// services, which VelmarU writes into the table while it builds its driver instance (before any
// other slot is used); the other slots are the UI core's own services.
//
// An in-memory table: 56 pointer-sized slots in this order, in writable data of VelmarC, valid
// while VelmarC stays loaded. A "which copy" argument is 1 for the sheet's reference copy and any
// other value for its working copy.
#ifndef VELMAR_SHARED_UI_FUNC_TABLE_H
#define VELMAR_SHARED_UI_FUNC_TABLE_H

#include <windows.h>

#include <cstddef>

#include "shared/driver-callback-table.h"

// The window procedure shapes of the UI core's slots.
using UIWindowQuery = LONG_PTR (*)(HWND window);
using UIDrawBackground = LONG_PTR (*)(HWND window, HDC dc, const RECT* rect);
// String overrides of a sheet.
using UIStringOverrideService = LONG_PTR (*)(HWND window, UINT stringId, LPCWSTR text);
// Run-time list edits of a page's controls; `pageKey` names the page.
using UIListEntryService = LONG_PTR (*)(HWND window, LONG_PTR pageKey, LONG controlId, LONG subList,
                                        LONG position, const void* entry);
using UIConditionService = LONG_PTR (*)(HWND window, LONG_PTR pageKey, LONG controlId,
                                        LONG_PTR ignored, const ModelRuleStream* condition);
// The add-on support: `state` is an add-on's private area.
using UICreateAddOnStateService = void* (*)(const DriverCallbackTable* hostTable, HWND window,
                                            LONG_PTR privateSize, HMODULE addOnModule,
                                            HMODULE languageModule);
using UIAddOnStateSettings = CompleteDevmode* (*)(void* state);
using UIControlTypeService = LONG_PTR (*)(const UIControlType* controlType, HMODULE module,
                                          LPCWSTR classPrefix);

struct UIFuncTable {
  HostServices hostServices;  // 0-8: the host's services
  // Sheets and pages.
  LONG_PTR(*addPageDescriptors)
  (const DriverCallbackTable* hostTable, SheetSession* session, const void* pageList, LONG_PTR a,
   LONG_PTR b, LONG_PTR c, LONG_PTR d, LONG_PTR e, LONG_PTR f, LONG_PTR g);  // 9
  LONG_PTR(*createPropertyPages)
  (const DriverCallbackTable* hostTable,
   SheetSession* session);  // 10
  // With an array, fills one {host event id, window} pair per control.
  LONG_PTR (*getPageControls)(HWND page, void* controls);              // 11
  LONG_PTR (*dialogNotify)(HWND window, UINT code, LONG_PTR ignored);  // 12
  LONG_PTR (*defaultControlEvent)(UIHostEvent* event);                 // 13
  UINT_PTR (*fileDialogHookProc)(HWND dialog, UINT message, WPARAM wParam,
                                 LPARAM lParam);  // 14
  // The value store.
  LONG (*getControlValue)(HWND window, LONG offset, LONG which);              // 15
  LONG (*setControlValue)(HWND window, LONG offset, LONG value, LONG which);  // 16
  void* (*getControlString)(HWND window, LONG offset, LONG which);            // 17
  void* (*setControlData)(HWND window, LONG offset, const void* source, LONG byteCount,
                          LONG which);                                                  // 18
  SheetSession* (*getHostContext)(HWND window);                                         // 19
  UIWindowQuery runDependentDialog;                                                     // 20
  LONG_PTR (*isPopupSheet)(const DriverCallbackTable* hostTable, LPCWSTR printerName);  // 21
  // Run-time string overrides and list edits.
  UIStringOverrideService addStringOverride;                     // 22
  UIStringOverrideService setStringOverride;                     // 23
  LONG_PTR (*removeStringOverride)(HWND window, UINT stringId);  // 24
  UIListEntryService insertControlListEntry;                     // 25
  UIListEntryService replaceControlListEntry;                    // 26
  LONG_PTR(*deleteControlListEntry)
  (HWND window, LONG_PTR pageKey, LONG controlId, LONG subList, LONG position);      // 27
  UIConditionService setControlHideCondition;                                        // 28
  UIConditionService setControlDisableCondition;                                     // 29
  LONG_PTR (*hideAndDisableControl)(HWND window, LONG_PTR pageKey, LONG controlId);  // 30
  // Add-on pages and dialogs.
  UICreateAddOnStateService createAddOnPageState;                        // 31
  UICreateAddOnStateService createAddOnDialogState;                      // 32
  void (*destroyAddOnState)(void* state);                                // 33
  SheetSession* (*getAddOnHostContext)(void* state);                     // 34
  LONG_PTR (*isAddOnAttached)(void* state);                              // 35
  UIAddOnStateSettings getAddOnSettings;                                 // 36
  void (*hideAddOnWindow)(void* state);                                  // 37
  LONG_PTR (*enableAddOnWindow)(void* state, HWND window, BOOL enable);  // 38
  INT_PTR(*runAddOnDialog)
  (const DriverCallbackTable* ignored, HMODULE module, LONG_PTR templateId, HWND owner,
   DLGPROC dialogProc,
   const void* definition);                                  // 39
  const UIPageDefinition* (*getAddOnTemplate)(void* state);  // 40
  UIControlTypeService registerControlType;                  // 41
  UIControlTypeService unregisterControlType;                // 42
  UIAddOnStateSettings getSavedValues;                       // 43
  UIAddOnStateSettings getWorkingValues;                     // 44
  // The multi-select lists' scratch block of the window's sheet: 1, or 0 without a sheet.
  LONG_PTR (*allocMultiSelectBuffer)(HWND window);  // 45
  LONG_PTR (*freeMultiSelectBuffer)(HWND window);   // 46
  // Look and reading order.
  UIWindowQuery isPageThemed;                                                      // 47
  UIDrawBackground drawPageThemeBackground;                                        // 48
  int (*sheetMessageBox)(HWND window, LPCWSTR text, LPCWSTR caption, UINT style);  // 49
  UIWindowQuery isRightToLeft;                                                     // 50
  UIWindowQuery hasNativeMirroring;                                                // 51
  UIWindowQuery isAddOnThemed;                                                     // 52
  UIDrawBackground drawAddOnThemeBackground;                                       // 53
  UIWindowQuery isAddOnRightToLeft;                                                // 54
  UIWindowQuery addOnHasNativeMirroring;                                           // 55
};

constexpr size_t kUIFuncTableSlotCount = 56;
static_assert(sizeof(UIFuncTable) == kUIFuncTableSlotCount * sizeof(void*));
static_assert(offsetof(UIFuncTable, addPageDescriptors) == 9 * sizeof(void*));
static_assert(offsetof(UIFuncTable, defaultControlEvent) == 13 * sizeof(void*));
static_assert(offsetof(UIFuncTable, createAddOnPageState) == 31 * sizeof(void*));
static_assert(offsetof(UIFuncTable, registerControlType) == 41 * sizeof(void*));
static_assert(offsetof(UIFuncTable, sheetMessageBox) == 49 * sizeof(void*));
static_assert(offsetof(UIFuncTable, addOnHasNativeMirroring) == 55 * sizeof(void*));

// VelmarC's export.
using GetUIFuncTableEntry = UIFuncTable* (*)();

#endif
