// The property-sheet half of VelmarU as the driver instance and the settings services reach it:
// the driver callback table and its services shared with the UI core's table, the loading of a
// printer's settings, and the entries of the item events, host events and window classes.
#ifndef VELMAR_PRINTERUI_PRINTERUI_H
#define VELMAR_PRINTERUI_PRINTERUI_H

#include <windows.h>

#include "shared/complete-devmode.h"
#include "shared/driver-callback-table.h"
#include "shared/driver-instance.h"
#include "shared/printerui-services.h"
#include "shared/ui-page.h"

// The services below as the driver instance calls them, given to it at the module's start.
extern const PrinterUIServices kPrinterUIServices;

// The static 119-slot table shared by every instance and session.
const DriverCallbackTable* GetDriverCallbackTable();
// Writes the table's nine host services into slots 0-8 of the instance's UI table; 1.
LONG_PTR FillVelmarCCallbacks(DriverInstance* instance);

// Callback slot 0: fills `settings` with the printer's settings (ReadPrinterSettings), opening
// the printer by name for the call when no handle is given; merges a given DEVMODE (instance
// slot 31) and derives the private fields (slot 32). 1.
LONG_PTR LoadPrinterSettings(DriverInstance* instance, HANDLE printer, CompleteDevmode* settings,
                             LPCWSTR printerName, const DEVMODEW* devmode);
// The instance's defaults, the printer's stored printer part when it has the instance's size,
// and the printer's own DEVMODE when it is this driver's; the handle goes into `hPrinter`. 1.
BOOL ReadPrinterSettings(DriverInstance* instance, HANDLE printer, CompleteDevmode* settings);
// GetPrinterSettingsOrDefaults with the printer's stored defaults allowed.
BOOL LoadPrinterSettingsByName(DriverInstance* instance, LPCWSTR printerName,
                               CompleteDevmode* settings, ULONG_PTR size, LONG_PTR ignored);
// Copies the instance's default record into `buffer`; its size.
ULONG_PTR CopyDefaultSettings(DriverInstance* instance, CompleteDevmode* buffer);

// The printer-initialisation step's import: with `filePresent`, the settings file is applied as
// the printer's stored defaults (its result is the result) and `ShipRight` of the instance's
// default record becomes 1, else 0 (result 0); then the printer's section of the hand-off file
// is read into the instance's default record and emptied.
LONG ImportHandOffSettings(DriverInstance* instance, LPCWSTR settingsFilePath, BOOL filePresent,
                           LPCWSTR printerName);
// Reads the printer's section of the hand-off file "QPCL.ini" in the system directory into
// `settings` (laid out by `instance`) and the job-control values, then empties the section so
// that each value is taken once. With `keepMissing`, a missing or invalid value leaves its target
// as it is; without it, the target is cleared. 1 when the section was read and emptied.
LONG ReadHandOffFile(DriverInstance* instance, LPCWSTR printerName, CompleteDevmode* settings,
                     BOOL keepMissing);

// The job-control module's values of a printer.
constexpr DWORD kJobControlUserName = 9;
constexpr DWORD kJobControlNetworkKey = 11;
// Stores `text` as the printer's job-control value `valueId`.
void SetJobControlValue(LPCWSTR text, DWORD valueId, LPCWSTR printerName);

// Job-dialog entry check: a network key has at most 32 characters, each from 32 to 126.
BOOL IsValidNetworkKey(LPCWSTR text);

// The macro (overlay) page's share of the item events: `handled` tells whether the event was
// the page's.
LONG_PTR MacroPageDispatch(int eventId, UIHostEvent* event, DriverInstance* instance,
                           CompleteDevmode* settings, BOOL* handled);
// The model's item handlers: the result of the handler that took the event, else 0.
LONG_PTR ModelUIEventHook(LONG_PTR context, UIHostEvent* event, DriverInstance* instance,
                          CompleteDevmode* settings);
// Instance slot 52: 1 for host event code 21 (an extended job record), else 0.
LONG_PTR HandleModelHostEvent(DriverInstance* instance, void* device, LONG_PTR value, void* data,
                              int code, const ExtendedJobRecord* record);

// The driver's own window classes, registered at process attach and removed at detach.
BOOL RegisterDriverWindowClasses(HINSTANCE module);
void UnregisterDriverWindowClasses(HINSTANCE module);

#endif
