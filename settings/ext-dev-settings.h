// VelmarU's side of the outside extended-device-settings module: the description file through
// which the driver describes itself to that module, and the application of a settings file as a
// printer's stored defaults.
#ifndef VELMAR_SETTINGS_EXT_DEV_SETTINGS_H
#define VELMAR_SETTINGS_EXT_DEV_SETTINGS_H

#include <windows.h>

#include "shared/driver-instance.h"

// Hands the settings file at `settingsFilePath` to the extended-device-settings module for the
// printer `printerName` and checks that the printer's stored defaults load afterwards: 0, or a
// negative code naming the step that failed.
LONG ApplyExtDevSettingsFile(DriverInstance* instance, LPCWSTR settingsFilePath,
                             LPCWSTR printerName);

#endif
