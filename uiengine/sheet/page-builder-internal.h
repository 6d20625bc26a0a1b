// Building a sheet's pages from the host's page list and appended pages: the page filter, the
// page records, and either the pages handed to the common printer UI or a property sheet of the
// UI core's own (UI slots 9, 10, 11 and 21).
#ifndef VELMAR_UIENGINE_SHEET_PAGE_BUILDER_INTERNAL_H
#define VELMAR_UIENGINE_SHEET_PAGE_BUILDER_INTERNAL_H

#include <windows.h>
#include <prsht.h>

#include "shared/ui-page.h"

// A page definition's flags.
constexpr LONG_PTR kShowModeMask = 0xF;
constexpr LONG_PTR kShowAlways = 0;
constexpr LONG_PTR kShowDeviceOnly = 1;
constexpr LONG_PTR kShowNotOnDevice = 2;
constexpr LONG_PTR kShowDocumentOnly = 3;
constexpr LONG_PTR kShowNotOnDocument = 4;
constexpr LONG_PTR kShowModeDialog = 5;
constexpr LONG_PTR kPageNotDeviceSheet = 0x10;  // shown only when host slot 96 answers nonzero
constexpr LONG_PTR kPageAlternateSet = 0x20;    // shown only in the alternate page set
constexpr LONG_PTR kPageNeverMain = 0x40;       // never built as a main page
// A condition that holds without asking the host.
constexpr LONG_PTR kConditionAlways = -1;

// Page ids: the page number (or a running number) plus these.
constexpr LONG_PTR kListPageIdBase = 1000;
constexpr LONG_PTR kAppendedPageIdBase = 2000;
// An own sheet holds at most this many pages.
constexpr size_t kMostOwnSheetPages = 100;
constexpr size_t kSheetCaptionChars = 512;

// The common printer UI's functions through host slot 57.
constexpr LONG kComPropAddPage = 0;    // add a page handle
constexpr LONG kComPropSetResult = 9;  // the sheet's result

// Whether a page passes the filter: list pages are main pages with the entry's condition;
// appended pages are not main and have none.
bool PagePassesFilter(UISheetState* host, const UIPageDefinition* page, bool main,
                      LONG_PTR condition);

// The page record of an entry: 40 bytes without an activation context, 52 with one (the sizes
// of this build's first and third page forms).
struct PageRecordOptions {
  bool commonUi;             // the allow-all callback unless the entry has its own
  HANDLE activationContext;  // null or INVALID_HANDLE_VALUE: none
  bool hasHelpFile;
  bool readingOrderFlag;  // PSP_RTLREADING
};
PROPSHEETPAGEW MakePageRecord(const UIPageEntry* entry, const DLGTEMPLATE* copy,
                              LPCWSTR templateCaption, const PageRecordOptions& options);

// UI slots 9, 10, 11 and 21.
LONG_PTR AddPageDescriptors(const DriverCallbackTable* hostTable, SheetSession* session,
                            const void* pageList, LONG_PTR addOnValue, LONG_PTR driverModule,
                            LONG_PTR languageModule, LONG_PTR dialogProc, LONG_PTR pageCallback,
                            LONG_PTR settings, LONG_PTR defaults);
LONG_PTR CreatePropertyPages(const DriverCallbackTable* hostTable, SheetSession* session);
LONG_PTR GetPageControls(HWND page, void* controls);
LONG_PTR IsPopupSheet(const DriverCallbackTable* hostTable, LPCWSTR printerName);

// What GetPageControls fills per control.
struct PageControlInfo {
  LONG_PTR eventId;
  HWND window;
};

#endif
