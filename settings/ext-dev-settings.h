// VelmarU's side of the outside extended-device-settings module: the description file through
// which the driver describes itself to that module, and the application of a settings file as a
// printer's stored defaults.
//
// The description file (little-endian, packed, texts ANSI in the system code page): u16 driver
// version, counted source text (the settings file's path), counted model text (the writing
// instance's model name), u16 model count 3 and the three model names as counted texts, the
// counted file name of the language module, u16 dialog count and per dialog u16 flags, u16 dialog
// id, u16 control count and per control u16 control type and u16 control id. A counted text is a
// u32 byte count and the bytes without terminator; an absent text is the u32 0 alone. All model
// data comes from the first model, whichever instance writes the file.
#ifndef VELMAR_SETTINGS_EXT_DEV_SETTINGS_H
#define VELMAR_SETTINGS_EXT_DEV_SETTINGS_H

#include <windows.h>

#include <vector>

#include "shared/driver-instance.h"
#include "shared/model-descriptor.h"

// The module's entry point "KrelSetExDevSettings32": applies the settings file that the
// description file names to the printer's stored defaults; 0 on success.
using KrelSetExDevSettings32Entry = int (*)(LPCWSTR descriptionFilePath, LPCWSTR printerName);

// Results of ApplyExtDevSettingsFile.
enum ExtDevSettingsResult : LONG {
  kExtDevApplied = 0,
  kExtDevNoInstance = -1,
  kExtDevMissingArgument = -2,
  kExtDevCannotOpenSettings = -3,
  kExtDevEmptySettings = -4,
  kExtDevCannotWriteDescription = -6,
  kExtDevNoTempDirectory = -9,
  kExtDevNoTempFileName = -10,
  kExtDevNoModule = -11,
  kExtDevModuleFailed = -12,
  kExtDevDefaultsDoNotLoad = -13,
  kExtDevNoMemory = -14,
};

// The description file's bytes with the model data of `model` (the model table's names always).
std::vector<BYTE> DescribeDriver(const ModelDescriptor* model, LPCWSTR sourceText,
                                 LPCWSTR modelText);

// Creates the description file of the first model at `path` (always new, write access, no
// sharing, temporary attribute); a null source or model text is written as absent. 1, or 0 when
// the file cannot be created or written whole (a half-written file is deleted).
int WriteExtDevSettingsFile(LPCWSTR path, LPCWSTR sourceText, LPCWSTR modelText);

// VelmarU's export: the description file at an ANSI `path`, without source or model text. 1, or
// 0 when the path cannot be converted or the file cannot be written.
int KrelCreateExDevSettings(LPCSTR path);

// Hands the settings file at `settingsFilePath` to the extended-device-settings module for the
// printer `printerName` and checks that the printer's stored defaults load afterwards: 0, or a
// negative code naming the step that failed. The temporary description file ("EXD" in the
// temporary directory) is deleted again whatever the outcome.
LONG ApplyExtDevSettingsFile(DriverInstance* instance, LPCWSTR settingsFilePath,
                             LPCWSTR printerName);

#endif
