// The extended-device-settings module's description file and the application of settings files.
#include "settings/ext-dev-settings.h"

LONG ApplyExtDevSettingsFile(DriverInstance* instance, LPCWSTR settingsFilePath,
                             LPCWSTR printerName) {
  // placeholder: the description file and the call of the extended-device-settings module.
  return -1;
}
