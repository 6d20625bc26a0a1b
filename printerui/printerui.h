// The property-sheet half of VelmarU as other folders reach it: the services it gives the driver
// instance at the module's start, and the table and entries that the instance's slots hold.
#ifndef VELMAR_PRINTERUI_PRINTERUI_H
#define VELMAR_PRINTERUI_PRINTERUI_H

#include <windows.h>

#include "shared/complete-devmode.h"
#include "shared/driver-callback-table.h"
#include "shared/driver-instance.h"
#include "shared/printerui-services.h"

// The services as the driver instance calls them, given to it at the module's start.
extern const PrinterUIServices kPrinterUIServices;

// The static 119-slot table shared by every instance and session.
const DriverCallbackTable* GetDriverCallbackTable();
// Callback slot 0: fills `settings` with the printer's settings (ReadPrinterSettings), opening
// the printer by name for the call when no handle is given; merges a given DEVMODE (instance
// slot 31) and derives the private fields (slot 32). 1.
LONG_PTR LoadPrinterSettings(DriverInstance* instance, HANDLE printer, CompleteDevmode* settings,
                             LPCWSTR printerName, const DEVMODEW* devmode);
// Instance slot 52: 1 for host event code 21 (an extended job record), else 0.
LONG_PTR HandleModelHostEvent(DriverInstance* instance, void* device, LONG_PTR value, void* data,
                              int code, const ExtendedJobRecord* record);

#endif
