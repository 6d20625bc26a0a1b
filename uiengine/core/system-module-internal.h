// The system modules the UI core loads on demand (the common printer UI or the common controls,
// the HTML Help control): always by their full path in the system directory, so that a file of the
// same name beside the driver, or earlier in a search order, is never taken.
#ifndef VELMAR_UIENGINE_CORE_SYSTEM_MODULE_INTERNAL_H
#define VELMAR_UIENGINE_CORE_SYSTEM_MODULE_INTERNAL_H

#include <windows.h>

// The module `name` of the system directory; null when it cannot be loaded.
HMODULE LoadSystemModule(LPCWSTR name);

#endif
