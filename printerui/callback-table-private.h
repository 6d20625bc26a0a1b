// The driver callback table's services that live beside the table in their own files: the
// property-sheet session's calls and fields, and the single printer-driver values. Used only
// inside VelmarU.
#ifndef VELMAR_PRINTERUI_CALLBACK_TABLE_PRIVATE_H
#define VELMAR_PRINTERUI_CALLBACK_TABLE_PRIVATE_H

#include <windows.h>

#include "shared/driver-callback-table.h"

// The session slots 56-96 and 111-114 (the fields are those of SheetSession).
LONG_PTR CallSessionCallback(SheetSession* session, LONG_PTR context, UIHostEvent* event);
LONG_PTR CallComPropSheet(SheetSession* session, HANDLE handle, LONG function, LPARAM lParam1,
                          LPARAM lParam2);
LONG EndSheetSessionCall(SheetSession* session, LONG_PTR a, LONG final);
// Copies of model fields 17 (page list), 22 (dialog list), 18, 19 and 20 (message lists).
const void* GetSheetPageList(SheetSession* session);
const void* GetSheetDialogList(SheetSession* session);
const void* GetSheetChangeMessages(SheetSession* session);
const void* GetSheetPageLeaveMessages(SheetSession* session);
const void* GetSheetApplyMessages(SheetSession* session);
const HtmlViewHostValues* GetSheetModelValue79(SheetSession* session);
DriverInstance* GetSheetInstance(SheetSession* session);
HMODULE GetSheetResourceModule(SheetSession* session);
HMODULE GetSheetDriverModule(SheetSession* session);
LPCWSTR GetSheetDeviceName(SheetSession* session);
LPCWSTR GetSheetTitle(SheetSession* session);
LPCWSTR GetSheetAboutTitle(SheetSession* session);
LONG_PTR GetSheetContextValue(SheetSession* session);
LONG_PTR GetSheetUserValue(SheetSession* session);
HANDLE GetSheetComPropHandle(SheetSession* session);
UIPageEntry* GetSheetPageEntries(SheetSession* session);
LONG GetSheetPageEntryCount(SheetSession* session);
LONG GetSheetDevmodeSize(SheetSession* session);
LONG GetSheetRuntimeOffset(SheetSession* session);
LONG GetSheetSettingsSize(SheetSession* session);
LONG GetSheetDevmodeSizeAtStart(SheetSession* session);
LONG GetSheetRuntimeOffsetAtStart(SheetSession* session);
CompleteDevmode* GetSheetSettings(SheetSession* session);
CompleteDevmode* GetSheetDefaultSettings(SheetSession* session);
SheetSession* SetSheetResult(SheetSession* session, LONG_PTR value);
void SetSheetUserValue(SheetSession* session, LONG_PTR value);
void AdjustSheetBusyCount(SheetSession* session, LONG_PTR flag);
void SetSheetPageEntries(SheetSession* session, UIPageEntry* entries);
void SetSheetPageEntryCount(SheetSession* session, LONG_PTR count);
LONG HasComPropSheet(SheetSession* session);
LONG HasSheetEndFunction(SheetSession* session);
LONG_PTR GetSheetResult(SheetSession* session);
LONG IsDocumentSheet(SheetSession* session);
LONG IsDeviceSheet(SheetSession* session);
LONG IsSheetBusy(SheetSession* session);
LONG IsSheetNoPermission(SheetSession* session);
LONG IsSheetAlternatePageSet(SheetSession* session);
LONG IsNotDeviceSheet(SheetSession* session);
LONG GetSheetOptionFlag(SheetSession* session);
LONG IsSheetRightToLeft(SheetSession* session);
LONG GetSheetCreatedPageCount(SheetSession* session);
void SetSheetCreatedPageCount(SheetSession* session, LONG_PTR count);

// Slot 48: the decimal number of the REG_SZ value `valueName` in the printer's driver-data key;
// `fallback` when the key or value is missing, not REG_SZ or longer than 7 characters.
LONG ReadPrinterDriverDataInt(LPCWSTR printerName, LPCWSTR valueName, LONG fallback);
// Slot 49: writes `number` as "%d" (REG_SZ with its terminator) as the printer's driver-data
// value through the spooler, on the printer opened for administration; 1, else 0.
LONG WritePrinterDriverDataInt(LPCWSTR printerName, LPCWSTR valueName, LONG number);
// The key name's printer part: each backslash of `printerName` replaced by a comma.
void ReplaceBackslashWithComma(LPWSTR text);
// The decimal digits of a field up to `separator` or the end, other characters skipped; the
// cursor is left behind the field (and its separator).
LONG ParseDecimalField(LPCWSTR* cursor, WCHAR separator);

#endif
