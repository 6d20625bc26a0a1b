// What the printer tests of GDI and the common dialogs share: a printer of one of the engine's
// fixture graphics DLLs, with the GDI fixture's interface DLL, on a file port in the test's root.
#ifndef VELMAR_PLATFORM_TESTING_FIXTURE_PRINTER_H
#define VELMAR_PLATFORM_TESTING_FIXTURE_PRINTER_H

#include <windows.h>

#include <string>

// Adds the port `port` writing to `portFile` in the root, the driver `model` of `driverFile`,
// and the printer.
void AddFixturePrinter(const char16_t* printer, const char16_t* model, const char16_t* driverFile,
                       const char16_t* port, const std::string& portFile);

#endif
