// The graphics engine's interface to drivers. This part declares the engine's printer services,
// which reach the spooler's printer store and the printer's current job, and the image and module
// loading that the graphics DLL and its cores use; the engine's other services and objects are
// declared with the graphics engine.
#ifndef VELMAR_WINDDI_H
#define VELMAR_WINDDI_H

#include <windows.h>

#ifndef ENGAPI
#define ENGAPI
#endif

#ifndef RC_INVOKED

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

// Images (code): loaded and attached like a DLL, looked up by export name.
ENGAPI HANDLE APIENTRY EngLoadImage(LPWSTR pwszDriver);
ENGAPI PVOID APIENTRY EngFindImageProcAddress(HANDLE hModule, LPSTR lpProcName);
ENGAPI VOID APIENTRY EngUnloadImage(HANDLE hModule);

// Modules (data): any readable file mapped for reading; no code runs.
ENGAPI HANDLE APIENTRY EngLoadModule(LPWSTR pwsz);
ENGAPI VOID APIENTRY EngFreeModule(HANDLE h);
ENGAPI PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize);

#ifdef __cplusplus
}
#endif

#endif  // RC_INVOKED

#endif
