// The user-code hand-off file: values an installer leaves for a printer in the system directory,
// taken into the driver's default settings once and then removed from the file.
#include "printerui/printerui.h"

LONG ImportHandOffSettings(DriverInstance* instance, LPCWSTR settingsFilePath, BOOL filePresent,
                           LPCWSTR printerName) {
  // placeholder: applying the settings file and reading the printer's hand-off section.
  return 0;
}
