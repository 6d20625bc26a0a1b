// The export file of the document settings: a fixed block that the settings page's save button
// writes and its load button reads back (settings-export.cpp).
#ifndef VELMAR_PRINTERUI_SETTINGS_EXPORT_PRIVATE_H
#define VELMAR_PRINTERUI_SETTINGS_EXPORT_PRIVATE_H

#include <windows.h>

#include <cstddef>

#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"

constexpr size_t kSettingsExportSize = 1928;

// The file's block of `settings` into `bytes` (kSettingsExportSize bytes).
void BuildSettingsExport(const DriverInstance* instance, const CompleteDevmode* settings,
                         void* bytes);

enum class ExportLoadResult {
  Loaded,
  NotSettings,         // too short, another header, an unended text or malformed page lists
  OtherConfiguration,  // saved with other printer options, or for another model
};
// Loads a file's first kSettingsExportSize bytes (`size` the bytes there are) into `settings`;
// anything but Loaded leaves `settings` unchanged.
ExportLoadResult ApplySettingsExport(const DriverInstance* instance, CompleteDevmode* settings,
                                     const void* bytes, size_t size);

#endif
