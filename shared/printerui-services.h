// The services of VelmarU's property-sheet half that the driver instance calls: the driver
// callback table, the loading of a printer's settings, the entries of item and host events and the
// import of the hand-off file. The property-sheet half fills one constant record of them and
// hands it to the instance cache at the module's start, so that the instance, the floor of the
// module, needs nothing from above it.
#ifndef VELMAR_SHARED_PRINTERUI_SERVICES_H
#define VELMAR_SHARED_PRINTERUI_SERVICES_H

#include <windows.h>

#include "shared/complete-devmode.h"
#include "shared/driver-callback-table.h"
#include "shared/driver-instance.h"
#include "shared/ui-page.h"

struct PrinterUIServices {
  // The static callback table shared by every instance and session.
  const DriverCallbackTable* (*getDriverCallbackTable)();
  // Writes the table's host services into the instance's UI table; 1.
  LONG_PTR (*fillUICoreCallbacks)(DriverInstance* instance);
  // The instance's defaults with the printer's stored settings and DEVMODE; the handle goes into
  // the record's `hPrinter`.
  BOOL (*readPrinterSettings)(DriverInstance* instance, HANDLE printer, CompleteDevmode* settings);
  // The printer's settings by its name, its stored defaults allowed.
  BOOL(*loadPrinterSettingsByName)
  (DriverInstance* instance, LPCWSTR printerName, CompleteDevmode* settings, ULONG_PTR size,
   LONG_PTR ignored);
  // The macro page's share of the item events; `handled` tells whether the event was the page's.
  LONG_PTR(*macroPageDispatch)
  (int eventId, UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings,
   BOOL* handled);
  // The model's item handlers: the result of the handler that took the event, else 0.
  LONG_PTR(*modelUIEventHook)
  (LONG_PTR context, UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
  // The instance's host-event slot.
  ModelHostEventService handleModelHostEvent;
  // The printer-initialisation step's import of the settings file and the hand-off file.
  LONG(*importHandOffSettings)
  (DriverInstance* instance, LPCWSTR settingsFilePath, BOOL filePresent, LPCWSTR printerName);
};

#endif
