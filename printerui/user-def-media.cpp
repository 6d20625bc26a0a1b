// The printer's tray media for the user-defined pages.
#include <windows.h>

#include "printerui/printerui-private.h"

LONG_PTR ReadUserDefMediaFromPrinter(UIHostEvent* event, DriverInstance* instance,
                                     CompleteDevmode* settings) {
  // placeholder: ReadUserDefMediaFromPrinter (the printer information module's installed-media
  // query); until then the lists keep their media.
  return 0;
}
