// The spooler's side of the settings: the driver's default DEVMODE and the conversion of a
// DEVMODE into the driver's current form, the once-per-printer printer-initialisation step, and
// the acceptance of held jobs.
#ifndef VELMAR_SETTINGS_CONVERT_DEVMODE_H
#define VELMAR_SETTINGS_CONVERT_DEVMODE_H

#include <windows.h>
#include <winddiui.h>

#include "shared/driver-instance.h"

// The printer-data value of the printer-initialisation flags and its bits: the settings file has
// been processed by a default request (1), or by another request (2).
inline constexpr WCHAR kPrinterInitValue[] = u"EDSPrinterInit";
constexpr DWORD kPrinterInitByDefaultRequest = 1;
constexpr DWORD kPrinterInitByOtherRequest = 2;
// The request kind of a default request.
constexpr int kDefaultRequest = 3;

// The printer interface DLL's exports. DrvConvertDevMode: CDM_DRIVER_DEFAULT with *pcbNeeded 0
// asks only for the size (FALSE, ERROR_INSUFFICIENT_BUFFER, the size in *pcbNeeded); another mode
// than CDM_CONVERT, CDM_CONVERT351 and CDM_DRIVER_DEFAULT is refused without a last error.
BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut,
                              PLONG pcbNeeded, DWORD fMode);
// TRUE when the query carries a DEVMODE and its printer (or, without one, its DEVMODE) is one of
// the driver's models; the error text is never written.
BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo);

// The DEVMODE size the driver produces: model 0's DEVMODE region and the document part of every
// add-on module that loads now.
LONG GetFullDevmodeSize();

// The worker of the three modes: a record of the instance's defaults with the printer's settings
// and the given DEVMODE merged, copied into `devmodeOut` as far as `*byteCount` allows but never
// past the DEVMODE region; a count below the region's size gets only the public DEVMODE, with
// dmDriverExtra 0.
BOOL ConvertSettings(DriverInstance* instance, LPCWSTR printerName, const DEVMODEW* devmodeIn,
                     DEVMODEW* devmodeOut, LONG* byteCount, DWORD mode);

// The once-per-printer printer-initialisation step for a request kind (kDefaultRequest or
// another): runs the hand-off import with the settings file of the driver directory, marks the
// printer in "EDSPrinterInit" and sets the file's times to 2000-01-01. The import's result, or 0
// when the printer had been marked already.
LONG ApplyPrinterInitFile(DriverInstance* instance, LPCWSTR printerName, int requestKind);

// The settings file's path: `directory` followed by `fileName` into `path` (MAX_PATH characters).
// FALSE, with an empty path, when the whole path would reach MAX_PATH characters.
BOOL BuildPrinterInitFilePath(LPCWSTR directory, LPCWSTR fileName, LPWSTR path);

#endif
