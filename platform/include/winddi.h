// The graphics engine's interface to drivers. This part declares the engine's printer services,
// which reach the spooler's printer store and the printer's current job; the engine's other
// services and objects are declared with the graphics engine.
#ifndef VELMAR_WINDDI_H
#define VELMAR_WINDDI_H

#include <windows.h>

#ifndef ENGAPI
#define ENGAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

// A printer's information record of the level asked for, as GetPrinterW gives it.
ENGAPI BOOL APIENTRY EngGetPrinter(HANDLE hPrinter, DWORD dwLevel, LPBYTE pPrinter, DWORD cbBuf,
                                   LPDWORD pcbNeeded);
// Printer data, as GetPrinterDataW and SetPrinterDataW: the error is the result.
ENGAPI DWORD APIENTRY EngGetPrinterData(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType,
                                        LPBYTE pData, DWORD cbBuf, LPDWORD pcbNeeded);
ENGAPI DWORD APIENTRY EngSetPrinterData(HANDLE hPrinter, LPWSTR pValueName, DWORD dwType,
                                        LPBYTE lpbPrinterData, DWORD cbPrinterData);

#ifdef __cplusplus
}
#endif

#endif
