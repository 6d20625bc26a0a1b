// The system modules the UI core loads on demand (the common printer UI or the common controls,
// the HTML Help control): always by their full path in the system directory, so that a file of the
// same name beside the driver, or earlier in a search order, is never taken.
#ifndef VELMAR_UIENGINE_CORE_SYSTEM_MODULE_INTERNAL_H
#define VELMAR_UIENGINE_CORE_SYSTEM_MODULE_INTERNAL_H

#include <windows.h>

// The module `name` of the system directory; null when it cannot be loaded.
HMODULE LoadSystemModule(LPCWSTR name);

// The common printer UI module's resources (its icons from id 64000 on): the module loaded as a
// data file at the first use and kept in the handle cache until VelmarC leaves the process, so
// that an icon taken from it never outlives it; null when it cannot be loaded.
HMODULE PrinterUiResources();

#endif
